#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Brimfall");
    QWidget w;
    w.setWindowTitle("Morvino Brimfall");
    w.setFixedSize(400, 600);
    w.setStyleSheet("background: black;");
    w.show();
    return app.exec();
}
