// The program's own start-up, as main.cpp runs it, up to the main window's first
// paint (see FirstPaint.h). Started in a server folder, so no dialog comes first.
// With ORVEK_BENCH_STEPS set it also tells, on stderr, when each step ended.
#include <QApplication>

#include "bench/FirstPaint.h"
#include "ui/AppSetup.h"
#include "ui/cnfOrvek.h"

int main(int argc, char* argv[]) {
    StartupStep("main");
    QApplication app(argc, argv);
    StartupStep("application");
    SetUpApplication(app);
    StartupStep("setup");
    TForm1 form{PortPlaces{}};
    StartupStep("window");
    const FirstPaint watch(&form);
    form.show();
    StartupStep("shown");
    return app.exec();
}
