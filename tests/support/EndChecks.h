#pragma once
// What a match window's end leaves of the well before its wait, checked
// alike for the local and the online match: their looks and end cases name
// the same parts.
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <gtest/gtest.h>

namespace support {

// Where the end's text stands and what of the well shows around it: its
// place, size, whether it is in front of every cell and lose image, and the
// side panel.
template <class Look>
void lookAtTheEndText(const QWidget& window, const QLabel& label, Look& l)
{
    l.place = label.geometry();
    l.pixels = label.font().pixelSize();
    l.labelShown = label.isVisible();
    const QObjectList& children = window.children();
    const auto labelAt = std::find(children.begin(), children.end(), &label);
    l.inFront = std::none_of(labelAt, children.end(), [](QObject* o) {
        return o->objectName().startsWith("StomraObjekt") || o->objectName().startsWith("LooseObjekt");
    });
    l.panels = window.findChild<QWidget*>("Panel1")->isVisible();
}

template <class Look, class EndCase>
void expectTheWellAsTheEndLeavesIt(const Look& look, const EndCase& c, bool ownLoss)
{
    EXPECT_EQ(look.panels, c.panels);
    EXPECT_EQ(look.cells > 0, c.cellsStay);
    if (!c.cellsStay) {
        EXPECT_FALSE(look.piece);
    }
    EXPECT_EQ(look.loose, ownLoss ? 200 : 0) << "the lose fill covers the well";
    if (c.buttons >= 0) {
        EXPECT_EQ(look.buttons, c.buttons == 1);
    }
    if (c.gegnerHeight >= 0) {
        EXPECT_EQ(look.gegnerHeight, c.gegnerHeight);
    }
}

} // namespace support
