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
// `families` from the first one the font database knows by its name on, that
// one named as the face `font` with those families is drawn with (an alias such
// as "Sans Serif" as the face it stands for); `families` as they are when it
// knows none of them. A font with the result draws as one with `families`, and
// Qt finds its face without asking the platform for any family's fallbacks.
// Looking a family up by its name lists none of the system's fonts.
QStringList FromFirstInstalled(const QStringList& families, QFont font);

// Font, icon, keyboard timing and Qt's own texts in the user's language,
// shared by the program and its tests.
void SetUpApplication(QApplication& app);

// Places a window in the middle of the screen that `reference` is on (the primary
// screen without one), before it is shown, so the window manager does not put it
// over whatever window happens to be its parent.
void CentreOnScreen(QWidget* window, const QWidget* reference);
