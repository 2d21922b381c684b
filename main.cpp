#include <QApplication>

#include "ui/AppSetup.h"
#include "ui/cnfOrvek.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    SetUpApplication(app);
    TForm1 form;
    form.show();
    return app.exec();
}
