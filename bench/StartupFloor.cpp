// The floor for the program's start-up: a bare Qt window of the same size (given as
// width and height) with a list in it, up to its first paint (see FirstPaint.h).
#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/FirstPaint.h"

namespace {

void Step(const char* name) {
    if (std::getenv("ORVEK_BENCH_STEPS") == nullptr) return;
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "%s %.6f\n", name, static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9);
}

}  // namespace

int main(int argc, char* argv[]) {
    Step("main");
    QApplication app(argc, argv);
    Step("application");
    QMainWindow window;
    window.setCentralWidget(new QListWidget(&window));
    if (argc >= 3) window.resize(std::stoi(argv[1]), std::stoi(argv[2]));
    Step("window");
    const FirstPaint watch(&window);
    window.show();
    Step("shown");
    return app.exec();
}
