/*
 * Builds the lobby's controls as children of the online window, at fixed places, and shows or
 * hides them as a group. The constructor makes the news box, the heading, nine frames that each
 * hold a level label and a waiting label, the player count and four label buttons, then hides
 * everything. ShowSearch colours the frames from the searched flags, and SearchedLevel reads those
 * colours back, so the frame fill is where the searched level is held.
 */
#include "online/OnlineLobby.h"

#include "common/look/FormLook.h"
#include "common/look/LabelButton.h"
#include "online/LevelLabel.h"
#include "online/NewsBox.h"

#include <QLabel>

namespace {

constexpr QRgb kNewsBackground = 0x3A3A3A;

// Left and top of the frames of levels 1 to 9: five in the upper row, four below.
constexpr std::array<QPoint, OnlineLobby::Levels> kFramePlaces = {
    QPoint(32, 312), QPoint(104, 312), QPoint(176, 312), QPoint(248, 312), QPoint(320, 312),
    QPoint(72, 376), QPoint(144, 376), QPoint(216, 376), QPoint(288, 376),
};

} // namespace

OnlineLobby::OnlineLobby(QWidget* form)
{
    Label1 = look::makeLabel(form, "Label1", {8, 8, 73, 25}, 19, look::White, Qt::AlignLeft | Qt::AlignTop, true);
    Label1->setText("News:");
    RichEdit1 = new NewsBox(form, "RichEdit1", kNewsBackground, 16);
    RichEdit1->setGeometry(8, 32, 345, 193);
    RichEdit1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label5 = look::makeLabel(form, "Label5", {32, 280, 361, 25}, 24, look::White, Qt::AlignHCenter | Qt::AlignTop);

    for (int n = 1; n <= Levels; ++n) {
        // Level n uses index n - 1 and the names Shape(n+6), Button n and Waiting n; level 1, for
        // example, gives Shape7, Button1 and Waiting1.
        const QPoint place = kFramePlaces[size_t(n - 1)];
        const size_t i = size_t(n - 1);
        Shapes[i] = new LevelFrame(form, QString("Shape%1").arg(n + 6), QRect(place, QSize(65, 57)));
        LevelButtons[i] = new LevelLabel(form, QString("Button%1").arg(n), QRect(place, QSize(65, 33)), 16, true, false);
        LevelButtons[i]->setText(QString("Level %1").arg(n));
        // The two labels stack inside the 57-pixel frame: the level label covers 0 to 33 and the
        // waiting label 24 to 57.
        Waiting[i] = new LevelLabel(form, QString("Waiting%1").arg(n), QRect(place + QPoint(0, 24), QSize(65, 33)), 11,
                                    false, true);
        for (LevelLabel* label : {LevelButtons[i], Waiting[i]})
            label->OnClick = [this, n] {
                if (OnLevelClick)
                    OnLevelClick(n);
            };
    }

    PlayerOnline = look::makeLabel(form, "PlayerOnline", {24, 448, 153, 81}, 16, look::White, Qt::AlignCenter);
    PlayerOnline->setWordWrap(true);
    Button10 = new LabelButton(form, "Button10", "Image4", {200, 448, 169, 49}, 27);
    Button15 = new LabelButton(form, "Button15", "Image9", {72, 520, 57, 25}, 16);
    Button12 = new LabelButton(form, "Button12", "Image6", {8, 556, 169, 49}, 16);
    Button12->setWordWrap(true);
    Button11 = new LabelButton(form, "Button11", "Image5", {240, 556, 169, 49}, 27);
    // The lobby starts hidden; the online window shows it when its session's screen asks for it.
    Hide();
}

void OnlineLobby::Show()
{
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(RichEdit1),
                       static_cast<QWidget*>(Label5), static_cast<QWidget*>(PlayerOnline)})
        w->show();
    for (int i = 0; i < Levels; ++i) {
        Shapes[size_t(i)]->show();
        LevelButtons[size_t(i)]->show();
        Waiting[size_t(i)]->show();
    }
    for (LabelButton* b : {Button11, Button12, Button15})
        b->setShown(true);
    // Cancel stays hidden in the lobby's default state, so it shows only where the screen's
    // CancelShown sets it.
    Button10->setShown(false);
}

void OnlineLobby::Hide()
{
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(RichEdit1),
                       static_cast<QWidget*>(Label5), static_cast<QWidget*>(PlayerOnline)})
        w->hide();
    for (int i = 0; i < Levels; ++i) {
        Shapes[size_t(i)]->hide();
        LevelButtons[size_t(i)]->hide();
        Waiting[size_t(i)]->hide();
    }
    for (LabelButton* b : {Button10, Button11, Button12, Button15})
        b->setShown(false);
}

bool OnlineLobby::Shown() const
{
    // Label5 stands for the whole group, since Show and Hide switch it together with the rest.
    return !Label5->isHidden();
}

void OnlineLobby::ShowSearch(const std::array<bool, Levels>& searched, bool labelsEnabled)
{
    for (size_t i = 0; i < Shapes.size(); ++i) {
        // searched[i] holds the flag for level i + 1.
        const QRgb fill = searched[i] ? LevelFrame::Red : LevelFrame::White;
        if (Shapes[i]->fill() != fill)
            Shapes[i]->setFill(fill);
    }
    setLevelLabelsEnabled(labelsEnabled);
}

int OnlineLobby::SearchedLevel() const
{
    // The first red frame wins: with levels 3 and 5 both red, 3 is returned.
    for (int n = 1; n <= Levels; ++n)
        if (Shapes[size_t(n - 1)]->fill() == LevelFrame::Red)
            return n;
    return 0;
}

void OnlineLobby::setLevelLabelsEnabled(bool enabled)
{
    for (int i = 0; i < Levels; ++i)
        for (LevelLabel* label : {LevelButtons[size_t(i)], Waiting[size_t(i)]})
            if (label->isEnabled() != enabled)
                label->setEnabled(enabled);
}
