#pragma once
#include <QFont>
#include <QString>
#include <QStringList>

class QApplication;
class QWidget;

// The application's title: the main window's caption and the error box's.
QString ApplicationTitle();

// "MS Sans Serif" 8 pt where the system has it, otherwise the first of
// "Microsoft Sans Serif", Tahoma, "Segoe UI" and the platform's sans, at 8 pt.
QFont ApplicationFont();
// Those faces, in the order they are tried.
QStringList ApplicationFontFamilies();

// Font, icon, keyboard timing and Qt's own texts in the user's language,
// shared by the program and its tests.
void SetUpApplication(QApplication& app);

// Places a window in the middle of the screen that `reference` is on (the primary
// screen without one), before it is shown, so the window manager does not put it
// over whatever window happens to be its parent.
void CentreOnScreen(QWidget* window, const QWidget* reference);
