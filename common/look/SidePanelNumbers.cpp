/*
 * Creates the side panel's caption and number labels at fixed positions, each black, centred and
 * transparent, and a black square for the next-piece preview.
 */
#include "common/look/SidePanelNumbers.h"
#include "common/look/FormLook.h"

#include <QLabel>
#include <QWidget>

namespace {

QLabel* panelLabel(QWidget* panel, const char* name, QRect bounds, int px, bool bold = false)
{
    QLabel* label = look::makeLabel(panel, name, bounds, px, 0x000000, Qt::AlignCenter, bold);
    // Its own style sheet: a window's style sheet must not recolour it.
    label->setStyleSheet("color: #000000; background: transparent;");
    return label;
}

} // namespace

// Members are built in declaration order from the panel; of the labels, only Label2 gets its text
// here, and the number labels are filled by their users.
SidePanelNumbers::SidePanelNumbers(QWidget* panel)
    : Label3(panelLabel(panel, "Label3", {4, 10, 92, 20}, 15)),
      ScoreLabel(panelLabel(panel, "ScoreLabel", {4, 30, 92, 26}, 20, true)),
      Label2(panelLabel(panel, "Label2", {10, 72, 80, 20}, 15)),
      LevelLabel(panelLabel(panel, "LevelLabel", {10, 94, 80, 28}, 22)),
      Label4(panelLabel(panel, "Label4", {4, 140, 92, 20}, 15)),
      LinesLabel(panelLabel(panel, "LinesLabel", {4, 160, 92, 26}, 20, true)),
      Image1(new QLabel(panel))
{
    Label2->setText("Level ");
    Image1->setObjectName("Image1");
    // A 60-by-60 square at (20, 206), below the rows number that ends at y 186.
    Image1->setGeometry(20, 206, 60, 60);
    Image1->setStyleSheet("background: black;");
    Image1->setAlignment(Qt::AlignCenter);
}
