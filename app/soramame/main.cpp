#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel l(QStringLiteral("ソラマメ会計"));
    l.show();
    return app.exec();
}
