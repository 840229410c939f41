// A bare Qt window, as the plainest Qt program makes one: the floor under
// both the game and the reference window (startup_reference), which draws
// the main window's size and font through the game's look.
// tools/bench-startup.sh measures all three in the same runs.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare Window");
    window.resize(400, 600);
    window.show();
    return app.exec();
}
