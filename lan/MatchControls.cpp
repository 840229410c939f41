/*
 * Builds a match window's panels, labels, buttons and status images, then keeps them in step with
 * a MatchSide. The side's OnChanged calls Sync, which copies MatchScreen and MatchWell values into
 * the widgets, and OnRepaint repaints the form. Widgets remembers the last preview shown, the
 * status label's placement and two counters, so Sync changes images, stacking and button hover
 * only when those change. The constructor installs the side's callbacks and the destructor clears
 * them; the click handlers are std::function members that do nothing while empty.
 */
#include "lan/MatchControls.h"
#include "common/look/FormLook.h"
#include "common/look/LabelButton.h"
#include "common/look/SidePanelNumbers.h"
#include "common/game/Session.h"
#include "core/engine/WellLayout.h"
#include "core/wellview/WellView.h"
#include "lan/match/MatchSide.h"
#include "platform/Application.h"
#include "platform/core/Guard.h"
#include "platform/Resources.h"
#include "platform/core/Text1252.h"

#include <QLabel>
#include <algorithm>
#include <QMouseEvent>
#include <QWidget>

namespace {

constexpr QRgb PanelColor = 0xF0F0F0;
constexpr QRgb Maroon = 0x800000;
constexpr QRgb ChatBarColor = 0x202020;

// An image that acts on a click.
class ClickImage : public QLabel {
public:
    ClickImage(QWidget* parent, const char* name, QRect bounds, const char* hint) : QLabel(parent)
    {
        setObjectName(name);
        setGeometry(bounds);
        setToolTip(hint);
        setCursor(Qt::PointingHandCursor);
    }
    std::function<void()> OnClick;
    // The name cache means repeated Syncs with the same state load no pixmap.
    void show(const std::string& bitmap)
    {
        if (bitmap == shown_)
            return;
        shown_ = bitmap;
        setPixmap(platform::bitmapResource(bitmap));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        // The click fires only when the left button is released inside the image, so pressing and
        // then dragging off cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick) {
            // The copy keeps the callable alive even if this label and its OnClick are destroyed
            // during the call.
            auto handler = OnClick; // the click may release the window
            platform::guarded(handler);
        }
    }

private:
    std::string shown_;
};

// The object-name selector keeps the colour from cascading to child widgets; each panel starts
// hidden until Sync applies PanelsVisible.
QWidget* panel(QWidget* parent, const char* name, QRect bounds, QRgb color)
{
    auto* p = new QWidget(parent);
    p->setObjectName(name);
    p->setGeometry(bounds);
    p->setAttribute(Qt::WA_StyledBackground);
    // Worked example: name "Panel2" with Maroon gives "QWidget#Panel2 { background-color: #800000;
    // }".
    p->setStyleSheet(QString("QWidget#%1 { background-color: %2; }").arg(name, QColor::fromRgb(color).name()));
    p->hide();
    return p;
}

void setColor(QLabel* label, QRgb color)
{
    // The sheet is compared first, so an unchanged colour does not make Qt re-polish the label.
    const QString sheet = QString("color: %1; background: transparent;").arg(QColor::fromRgb(color).name());
    if (label->styleSheet() != sheet)
        label->setStyleSheet(sheet);
}

} // namespace

struct MatchControls::Widgets {
    explicit Widgets(QWidget& form) : well(form) {}
    QWidget *panel1 = nullptr, *panel2 = nullptr, *panel3 = nullptr, *gegnerHeight = nullptr;
    std::unique_ptr<SidePanelNumbers> numbers;
    QLabel *chatLabel = nullptr, *statusLabel = nullptr, *chatRecieve = nullptr;
    LabelButton *menuButton = nullptr, *exitButton = nullptr;
    ClickImage *statusImage1 = nullptr, *statusImage2 = nullptr;
    WellView well;
    // −1 stands for no preview, so the first Sync with a preview type of 0 or more loads its
    // image.
    int previewShown = -1;
    // Both counters are compared with the screen's values; any change, in either direction,
    // triggers one raise or one hover reset.
    unsigned chatToFront = 0;
    unsigned buttonsLeft = 0;
    bool statusOverWell = false;
};

MatchControls::MatchControls(QWidget& form, MatchSide& side, QPoint chatAt, bool statusLabel)
    : form_(form), side_(side), w_(std::make_unique<Widgets>(form))
{
    Widgets& w = *w_;
    // The bar and the side panel are as tall as the well, and the chat bar starts just below it.
    constexpr int wellHeight = MatchLayout::WellBottom;

    w.panel2 = panel(&form, "Panel2", {0, 0, MatchLayout::BarWidth, wellHeight}, Maroon);
    w.gegnerHeight = new QWidget(w.panel2);
    w.gegnerHeight->setObjectName("GegnerHeight");
    w.gegnerHeight->setAttribute(Qt::WA_StyledBackground);
    w.gegnerHeight->setStyleSheet("background-color: #000000;");
    // The cover hangs from the bar's top; Sync only changes its height.
    w.gegnerHeight->setGeometry(0, 0, MatchLayout::BarWidth, wellHeight);

    w.panel1 = panel(&form, "Panel1",
                     {MatchLayout::ClientWidth - MatchLayout::PanelWidth, 0, MatchLayout::PanelWidth, wellHeight},
                     PanelColor);
    w.numbers = std::make_unique<SidePanelNumbers>(w.panel1);
    w.menuButton = new LabelButton(w.panel1, "MenuButton", "Image2", QRect(4, 488, 92, 33), 16);
    w.exitButton = new LabelButton(w.panel1, "ExitButton", "Image3", QRect(4, 532, 92, 33), 16);
    for (LabelButton* b : {w.menuButton, w.exitButton})
        b->loadBitmap();
    // Each button click tests the window's handler, so the window may assign handlers after
    // construction.
    w.menuButton->OnClick = [this] {
        if (OnMenuClick)
            OnMenuClick();
    };
    w.exitButton->OnClick = [this] {
        if (OnExitClick)
            OnExitClick();
    };
    w.statusImage1 = new ClickImage(w.panel1, "StatusImage1", {8, 574, 40, 20},
                                    "Enable/disable chat (alternatively press F8)");
    w.statusImage2 = new ClickImage(w.panel1, "StatusImage2", {52, 574, 40, 20},
                                    "Enable/disable drop when you press space (alternatively press F9)");
    w.statusImage1->OnClick = [this] {
        if (OnStatusImageClick)
            OnStatusImageClick(1);
    };
    w.statusImage2->OnClick = [this] {
        if (OnStatusImageClick)
            OnStatusImageClick(2);
    };

    w.panel3 = panel(&form, "Panel3", {0, wellHeight, MatchLayout::ClientWidth, MatchLayout::ChatBarHeight}, ChatBarColor);
    w.chatLabel = look::makeLabel(w.panel3, "ChatLabel",
                                  {4, 0, MatchLayout::ClientWidth - 8, MatchLayout::ChatBarHeight}, 13, look::White,
                                  Qt::AlignLeft | Qt::AlignVCenter);

    if (statusLabel) {
        // This is the default place beside the well; Sync may move the label over the well.
        w.statusLabel = look::makeLabel(&form, "StatusLabel", {8, 168, 401, 225}, 40, look::White, Qt::AlignCenter);
        w.statusLabel->setWordWrap(true);
        w.statusLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The label lies on the form rather than a panel, so it can sit over the well; it is raised
    // whenever ChatToFront changes.
    w.chatRecieve = look::makeLabel(&form, "ChatRecieve", {chatAt.x(), chatAt.y(), 273, 81}, 16, look::White);
    w.chatRecieve->setWordWrap(true);
    w.chatRecieve->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The callbacks are installed before the first Sync, so later side changes redraw at once.
    side_.OnChanged = [this] { Sync(); };
    side_.OnRepaint = [this] { form_.repaint(); };
    Sync();
}

MatchControls::~MatchControls()
{
    // The side can outlive the controls (in TNetworkGame, Match is declared before Controls_), so
    // its callbacks must not point here afterwards.
    side_.OnChanged = nullptr;
    side_.OnRepaint = nullptr;
}

LabelButton* MatchControls::MenuButton() const
{
    return w_->menuButton;
}

LabelButton* MatchControls::ExitButton() const
{
    return w_->exitButton;
}

void MatchControls::Captions()
{
    Widgets& w = *w_;
    w.numbers->Label3->setText(platform::toQString(LangText("Score")));
    w.numbers->Label4->setText(platform::toQString(LangText("Lines")));
    w.menuButton->setCaption(LangText("Menu"));
    w.exitButton->setCaption(LangText("ExitGame"));
}

void MatchControls::Sync()
{
    Widgets& w = *w_;
    const MatchScreen& s = side_.Screen;
    const MatchWell& well = side_.Well;
    const int cs = well.CellSize;

    w.well.Sync(well);

    for (QWidget* p : {w.panel1, w.panel2, w.panel3})
        p->setVisible(s.PanelsVisible);
    // The clamp keeps the cover between 0 and the bar's height: a negative value gives 0 and hides
    // it, and a larger one fills the bar.
    const int cover = std::clamp(s.GegnerHeight, 0, w.panel2->height());
    if (w.gegnerHeight->height() != cover)
        w.gegnerHeight->resize(MatchLayout::BarWidth, cover);
    w.gegnerHeight->setVisible(cover > 0);

    w.numbers->ScoreLabel->setText(QString::number(well.Score));
    w.numbers->LevelLabel->setText(QString::number(well.Level));
    w.numbers->LinesLabel->setText(QString::number(well.Lines));
    if (well.PreviewType != w.previewShown) {
        w.previewShown = well.PreviewType;
        // Worked example: type 3 loads "Stein3"; a negative type clears the image.
        w.numbers->Image1->setPixmap(w.previewShown >= 0 ? platform::bitmapResource("Stein" + std::to_string(w.previewShown))
                                                : QPixmap());
    }
    // Any change of the counter resets the hover look of both buttons once.
    if (s.ButtonsLeft != w.buttonsLeft) {
        w.buttonsLeft = s.ButtonsLeft;
        for (LabelButton* b : {w.menuButton, w.exitButton})
            b->ButtonsMouseLeave();
    }
    // Changing the enabled state also resets hover, so a disabled button does not keep a
    // highlight.
    for (LabelButton* b : {w.menuButton, w.exitButton})
        if (b->isEnabled() != s.ButtonsEnabled) {
            b->setEnabled(s.ButtonsEnabled);
            b->ButtonsMouseLeave();
        }
    w.statusImage1->show(side_.ChatOn ? "StatusChatOn" : "StatusChatOff");
    w.statusImage2->show(side_.SpaceDropOn ? "StatusDropOn" : "StatusDropOff");

    w.chatLabel->setText(platform::toQString(s.ChatLine));

    if (w.statusLabel) {
        w.statusLabel->setText(platform::toQString(s.StatusText));
        setColor(w.statusLabel, s.StatusColor);
        // Over the well, the label starts at the bar's right edge and is as wide as the well's
        // column count times the cell size.
        const QRect statusPlace = s.StatusOverWell ? QRect(MatchLayout::BarWidth, 168, WellEngine::Columns * cs, 225)
                                                   : QRect(8, 168, 401, 225);
        if (w.statusLabel->geometry() != statusPlace)
            w.statusLabel->setGeometry(statusPlace);
        // The label is shown and raised only when it appears or switches place, not on every Sync;
        // it is raised only over the well, so it sits above the cell images.
        if (s.StatusVisible && (!w.statusLabel->isVisible() || s.StatusOverWell != w.statusOverWell)) {
            w.statusLabel->show();
            if (s.StatusOverWell)
                w.statusLabel->raise();
        } else if (!s.StatusVisible) {
            w.statusLabel->hide();
        }
        // The placement is remembered even while the label is hidden, so a later show compares
        // against the last known place.
        w.statusOverWell = s.StatusOverWell;
    }

    w.chatRecieve->setText(platform::toQString(s.ChatRecieve));
    if (s.ChatToFront != w.chatToFront) {
        w.chatToFront = s.ChatToFront;
        w.chatRecieve->raise();
    }
}
