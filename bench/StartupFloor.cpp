// The floor for the program's start-up: a bare Qt window of the same size (given as
// width and height) with a list in it, up to its first paint (see FirstPaint.h).
// Given a count of labels as well, the window shows that many lines of text above
// the list: what any first text costs a window (the fonts found and loaded, the
// glyphs drawn), which the bare list, drawing no text at all, does not pay.
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QVBoxLayout>
#include <string>

#include "bench/FirstPaint.h"

int main(int argc, char* argv[]) {
    StartupStep("main");
    QApplication app(argc, argv);
    StartupStep("application");
    QMainWindow window;
    const int labels = argc >= 4 ? std::stoi(argv[3]) : 0;
    if (labels == 0) {
        window.setCentralWidget(new QListWidget(&window));
    } else {
        auto* central = new QWidget(&window);
        auto* column = new QVBoxLayout(central);
        for (int n = 1; n <= labels; ++n) column->addWidget(new QLabel(QStringLiteral("Строка текста %1").arg(n)));
        column->addWidget(new QListWidget(central), 1);
        window.setCentralWidget(central);
    }
    if (argc >= 3) window.resize(std::stoi(argv[1]), std::stoi(argv[2]));
    StartupStep("window");
    const FirstPaint watch(&window);
    window.show();
    StartupStep("shown");
    return app.exec();
}
