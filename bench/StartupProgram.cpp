// The program's own start-up, as main.cpp runs it, up to the main window's first
// paint (see FirstPaint.h). Started in a server folder, so no dialog comes first.
#include <QApplication>

#include "bench/FirstPaint.h"
#include "ui/AppSetup.h"
#include "ui/cnfOrvek.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    SetUpApplication(app);
    TForm1 form;
    const FirstPaint watch(&form);
    form.show();
    return app.exec();
}
