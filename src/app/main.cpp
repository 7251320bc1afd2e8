#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Fleet Upkeep");
    QMainWindow window;
    window.setWindowTitle("Fleet Upkeep");
    auto* label = new QLabel("Fleet Upkeep", &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(480, 320);
    window.show();
    return app.exec();
}
