/*
 * Owns the single-player widgets on the main window and redraws them from the game's state
 * whenever the game reports a change. The constructor builds the side panel, its frame, its
 * buttons and the level-up label, then hooks the game's OnChanged to Sync and OnRepaint to an
 * immediate repaint of the form. Sync copies numbers, colours and visibility from the game's
 * Screen. Widgets keeps the last preview type, font-reset count and menu state it showed, so the
 * picture, the buttons' look and the menu callback change only when the game's value moves. The
 * destructor unhooks the game before it frees the widgets.
 */
#include "core/SinglePlayerView.h"
#include "core/engine/WellLayout.h"
#include "core/wellview/WellView.h"
#include "common/look/LabelButton.h"
#include "common/look/SidePanelNumbers.h"
#include "common/game/Session.h"
#include "platform/Application.h"
#include "platform/Resources.h"
#include "platform/core/Text1252.h"

#include <QLabel>
#include <QPainter>
#include <QWidget>

namespace {

constexpr QRgb PanelColor = 0xF0F0F0;

// The rounded frame around the level display.
class FrameShape : public QWidget {
public:
    explicit FrameShape(QWidget* parent) : QWidget(parent)
    {
        setObjectName("Shape4");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setStyleSheet("background: transparent;");
    }
    void setPen(QRgb color, int width)
    {
        // Repaints only on a real change, because Sync sets the pen each time the game changes.
        if (color == color_ && width == width_)
            return;
        color_ = color;
        width_ = width;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor::fromRgb(color_), width_));
        p.setBrush(Qt::NoBrush);
        // An inset of half the pen width keeps the whole stroke inside the widget: with width 2,
        // each side moves in by 1.
        const qreal inset = width_ / 2.0;
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 10, 10);
    }

private:
    QRgb color_ = SinglePlayerScreen::SkyBlue;
    int width_ = 2;
};

// Own style sheets: the main window's style sheet must not recolour the game.
void setTextColor(QLabel* label, QRgb color, bool bold = false)
{
    const QString sheet = QString("color: %1; background: transparent;").arg(QColor::fromRgb(color).name());
    // Compared first, so the frequent calls from Sync touch the label only when its colour or
    // weight has moved.
    if (label->styleSheet() != sheet)
        label->setStyleSheet(sheet);
    QFont font = label->font();
    if (font.bold() != bold) {
        font.setBold(bold);
        label->setFont(font);
    }
}

} // namespace

struct SinglePlayerView::Widgets {
    explicit Widgets(QWidget& form) : well(form) {}
    QWidget* panel = nullptr;
    QLabel *label3 = nullptr, *scoreLabel = nullptr, *label2 = nullptr, *levelLabel = nullptr;
    QLabel *label4 = nullptr, *linesLabel = nullptr, *image1 = nullptr, *levelupLabel = nullptr;
    FrameShape* shape4 = nullptr;
    LabelButton *pauseButton = nullptr, *restartButton = nullptr, *menuButton = nullptr, *exitButton = nullptr;
    WellView well;
    // -1 means no preview picture. menuShown starts true, so OnMenuVisible first fires when the
    // game's MenuVisible turns false.
    int previewShown = -1;
    bool menuShown = true;
    // The last PanelFontResets that Sync acted on. Each time the game raises its count, the
    // buttons are reset.
    unsigned fontResets = 0;
};

SinglePlayerView::SinglePlayerView(QWidget& form, SinglePlayerGame& game)
    : form_(form), game_(game), w_(new Widgets(form))
{
    Widgets& w = *w_;
    w.panel = new QWidget(&form);
    w.panel->setObjectName("Panel1");
    // The panel covers the right-hand SidePanelWidth pixels over the form's full height, and the
    // well has the rest.
    w.panel->setGeometry(form.width() - SidePanelWidth, 0, SidePanelWidth, form.height());
    w.panel->setAttribute(Qt::WA_StyledBackground);
    w.panel->setStyleSheet(QString("QWidget#Panel1 { background-color: %1; }").arg(QColor::fromRgb(PanelColor).name()));

    const SidePanelNumbers numbers(w.panel);
    w.label3 = numbers.Label3;
    w.scoreLabel = numbers.ScoreLabel;
    w.label2 = numbers.Label2;
    w.levelLabel = numbers.LevelLabel;
    w.label4 = numbers.Label4;
    w.linesLabel = numbers.LinesLabel;
    w.image1 = numbers.Image1;
    w.shape4 = new FrameShape(w.panel);
    w.shape4->setGeometry(6, 66, 88, 62);
    w.shape4->stackUnder(w.label2); // the frame lies under the level's caption and number

    auto button = [&](const char* name, const char* image, int top) {
        // Each button is 92 by 33 at x 4; the tops step by 44, which leaves 11 pixels between
        // buttons.
        auto* b = new LabelButton(w.panel, name, image, QRect(4, top, 92, 33), 16);
        b->loadBitmap();
        return b;
    };
    w.pauseButton = button("PauseButton", "Image5", 400);
    w.restartButton = button("RestartButton", "Image19", 444);
    w.menuButton = button("MenuButton", "Image6", 488);
    w.exitButton = button("ExitButton", "Image7", 532);
    w.pauseButton->OnClick = [this] { game_.PauseButtonClick(); };
    w.restartButton->OnClick = [this] { game_.RestartButtonClick(); };
    w.menuButton->OnClick = [this] { game_.MenuButtonClick(); };
    w.exitButton->OnClick = [this] { game_.ExitButtonClick(); };
    // Hidden until Sync finds the game's PanelVisible set.
    w.panel->hide();

    w.levelupLabel = new QLabel(&form);
    w.levelupLabel->setObjectName("LevelupLabel");
    // Spans the well's width only, so the text is centred over the cells and not under the panel.
    w.levelupLabel->setGeometry(0, 250, form.width() - SidePanelWidth, 70);
    w.levelupLabel->setFont(platform::appFont(40, true));
    w.levelupLabel->setAlignment(Qt::AlignCenter);
    w.levelupLabel->setTextFormat(Qt::PlainText);
    w.levelupLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextColor(w.levelupLabel, 0xFF0000, true);
    w.levelupLabel->hide();

    game_.OnChanged = [this] { Sync(); };
    // repaint() paints at once instead of queueing an update.
    game_.OnRepaint = [this] { form_.repaint(); };
    Sync();
}

SinglePlayerView::~SinglePlayerView()
{
    // Cleared before the widgets go, so later changes in the game no longer reach this view.
    game_.OnChanged = nullptr;
    game_.OnRepaint = nullptr;
    delete w_;
}

void SinglePlayerView::FormShowCaptions()
{
    Widgets& w = *w_;
    w.label3->setText(platform::toQString(LangText("Score")));
    w.label4->setText(platform::toQString(LangText("Lines")));
    w.pauseButton->setCaption(LangText("Pause"));
    w.pauseButton->setToolTip(platform::toQString(LangText("PauseHint")));
    w.restartButton->setCaption(LangText("Restart"));
    w.menuButton->setCaption(LangText("Menu"));
    w.exitButton->setCaption(LangText("ExitGame"));
}

void SinglePlayerView::Sync()
{
    Widgets& w = *w_;
    const SinglePlayerScreen& s = game_.Screen;

    // The cells, and the end fill above them.
    w.well.Sync(game_);

    // The side panel.
    w.panel->setVisible(s.PanelVisible);
    w.scoreLabel->setText(QString::number(game_.Score));
    w.levelLabel->setText(QString::number(game_.Level));
    w.linesLabel->setText(QString::number(game_.Lines));
    setTextColor(w.label2, s.Label2Color, s.LevelBold);
    setTextColor(w.levelLabel, s.LevelLabelColor, s.LevelBold);
    w.shape4->setPen(s.Shape4Color, s.Shape4Width);
    if (game_.PreviewType != w.previewShown) {
        // The picture is reloaded only when the type changes. A negative type clears it, and type
        // n loads the resource "Stein" followed by n.
        w.previewShown = game_.PreviewType;
        w.image1->setPixmap(w.previewShown >= 0 ? platform::bitmapResource("Stein" + std::to_string(w.previewShown))
                                                : QPixmap());
    }
    for (LabelButton* b : {w.pauseButton, w.restartButton, w.menuButton, w.exitButton})
        b->setEnabled(s.PanelButtonsEnabled);
    // Acts once per observed change: if the count rose twice between two Syncs, the buttons are
    // reset only once.
    if (s.PanelFontResets != w.fontResets) {
        w.fontResets = s.PanelFontResets;
        for (LabelButton* b : {w.pauseButton, w.restartButton, w.menuButton, w.exitButton})
            b->ButtonsMouseLeave();
    }
    w.pauseButton->setHoverAttached(s.PauseHoverAttached);
    // The colour goes back to white only from red, so any other text colour of the button is left
    // alone.
    if (s.PauseButtonRed)
        w.pauseButton->setTextColor(0xFF0000);
    else if (w.pauseButton->textColor() == 0xFF0000)
        w.pauseButton->setTextColor(LabelButton::White);

    // The big red text lies in front of everything, the cells included.
    w.levelupLabel->setText(platform::toQString(s.LevelupText));
    // Raised only when it turns visible, which puts it in front of the cells that exist at that
    // moment.
    if (s.LevelupVisible && !w.levelupLabel->isVisible()) {
        w.levelupLabel->show();
        w.levelupLabel->raise();
    } else if (!s.LevelupVisible) {
        w.levelupLabel->hide();
    }

    // The callback fires only when the menu state changes, not on every Sync.
    if (s.MenuVisible != w.menuShown) {
        w.menuShown = s.MenuVisible;
        if (OnMenuVisible)
            OnMenuVisible(w.menuShown);
    }
}
