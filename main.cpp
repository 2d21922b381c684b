#include <QApplication>

#include "config/platform/FileSizeSignal.h"
#include "ui/AppSetup.h"
#include "ui/cnfOrvek.h"

int main(int argc, char* argv[]) {
    ini_platform::ReportFileSizeLimitAsWriteError();
    QApplication app(argc, argv);
    SetUpApplication(app);
    TForm1 form;
    form.show();
    return app.exec();
}
