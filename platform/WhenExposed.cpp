#include "platform/WhenExposed.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace platform {
namespace {

class ExposeWatch : public QObject {
public:
    ExposeWatch(QWindow& window, std::function<void()> step) : QObject(&window), step_(std::move(step))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            // The expose is painted once this filter has let it through.
            QTimer::singleShot(0, std::move(step_));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> step_;
};

} // namespace

void whenFirstExposed(QWidget& window, std::function<void()> step)
{
    window.winId(); // the native window, made now if it is not there yet
    QWindow* native = window.windowHandle();
    if (native->isExposed())
        QTimer::singleShot(0, std::move(step));
    else
        new ExposeWatch(*native, std::move(step));
}

} // namespace platform
