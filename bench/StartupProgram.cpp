// The program's own start-up, as main.cpp runs it, up to the main window's first
// paint (see FirstPaint.h). Started in a server folder, so no dialog comes first.
// With ORVEK_BENCH_STEPS set it also tells, on stderr, when each step ended.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "bench/FirstPaint.h"
#include "ui/AppSetup.h"
#include "ui/cnfOrvek.h"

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
    SetUpApplication(app);
    Step("setup");
    TForm1 form;
    Step("window");
    const FirstPaint watch(&form);
    form.show();
    Step("shown");
    return app.exec();
}
