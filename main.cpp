#include <QApplication>
#include <QStringList>

#include "ini/platform/FileSizeSignal.h"
#include "ui/AppSetup.h"
#include "ui/cnfOrvek.h"

int main(int argc, char* argv[]) {
    ini_platform::ReportFileSizeLimitAsWriteError();
    QApplication app(argc, argv);
    SetUpApplication(app);
    // The one argument: the server folder, as a shortcut for one server gives it.
    const QStringList arguments = QCoreApplication::arguments();
    TForm1 form(PortPlaces{}, nullptr, arguments.size() > 1 ? arguments.at(1) : QString());
    form.show();
    return app.exec();
}
