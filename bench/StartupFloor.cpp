// The floor for the program's start-up: a bare Qt window of the same size (given as
// width and height) with a list in it, up to its first paint (see FirstPaint.h).
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <string>

#include "bench/FirstPaint.h"

int main(int argc, char* argv[]) {
    StartupStep("main");
    QApplication app(argc, argv);
    StartupStep("application");
    QMainWindow window;
    window.setCentralWidget(new QListWidget(&window));
    if (argc >= 3) window.resize(std::stoi(argv[1]), std::stoi(argv[2]));
    StartupStep("window");
    const FirstPaint watch(&window);
    window.show();
    StartupStep("shown");
    return app.exec();
}
