#include <QApplication>
#include <QWidget>

// Placeholder until the update program is built.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle("Brimfall Updater");
    w.show();
    return app.exec();
}
