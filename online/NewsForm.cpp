/*
 * Runs the single news window. ShowNewsWindow releases any window that exists, makes a new one and
 * keeps it in a guarded pointer that CurrentNewsWindow reads. A window fills its box at its first
 * non-spontaneous show. Its timer then lowers the opacity on each tick, at 50 ms once the first
 * tick has passed, until Release hides the window and schedules its deletion.
 */
#include "online/NewsForm.h"

#include "common/look/FormLook.h"
#include "online/NewsBox.h"
#include "platform/core/Guard.h"

#include <QCloseEvent>
#include <QPointer>
#include <QShowEvent>

namespace {

QPointer<TNewsForm> g_newsForm;

} // namespace

TNewsForm::TNewsForm()
{
    setObjectName("NewsForm");
    look::setupWindow(this, "Brimfall News", ClientWidth, ClientHeight,
                      Qt::Tool | Qt::WindowCloseButtonHint);
    RichEdit1 = new NewsBox(this, "RichEdit1", look::Black, 16);
    RichEdit1->setGeometry(0, 0, ClientWidth, ClientHeight);
    RichEdit1->setFrameStyle(QFrame::NoFrame);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setLineWrapMode(QTextEdit::WidgetWidth);
    Timer1.OnTimer = [this] { platform::guarded([this] { Timer1Timer(); }); };
    Timer1.setEnabled(true);
    platform::guarded([this] { FormCreate(); });
}

void TNewsForm::FormCreate()
{
    setWindowOpacity(AlphaBlendValue / 255.0);
    RichEdit1->EnableLinkDetection();
}

void TNewsForm::FormShow()
{
    RichEdit1->SetNewsText({});
    RichEdit1->AppendLine("News:", true);
    RichEdit1->AppendLine(NewsText);
}

void TNewsForm::Timer1Timer()
{
    // Starting from 240, steps of 10 reach 0 after 24 ticks, which is 1.2 s at 50 ms. The 25th
    // tick finds 0 and releases the window.
    Timer1.setInterval(50);
    if (AlphaBlendValue <= 0) {
        Release();
        return;
    }
    AlphaBlendValue -= 10;
    setWindowOpacity(AlphaBlendValue / 255.0);
}

void TNewsForm::Release()
{
    // The timer, the close box and ShowNewsWindow can all call Release, and released_ makes every
    // call after the first do nothing.
    if (released_)
        return;
    released_ = true;
    Timer1.setEnabled(false);
    hide();
    deleteLater();
}

void TNewsForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        platform::guarded([this] { FormShow(); });
}

void TNewsForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    Release();
}

TNewsForm* ShowNewsWindow(const std::string& newsText)
{
    if (g_newsForm)
        g_newsForm->Release();
    auto* form = new TNewsForm;
    g_newsForm = form;
    form->NewsText = newsText;
    form->move(0, 0);
    form->show();
    return form;
}

TNewsForm* CurrentNewsWindow()
{
    // A released window still exists until deleteLater runs, so it is reported as no window.
    return g_newsForm && !g_newsForm->Released() ? g_newsForm.data() : nullptr;
}
