#pragma once
#include <QFont>
#include <QString>

class QApplication;

// The application's title: the main window's caption and the error box's.
QString ApplicationTitle();

// "MS Sans Serif" 8 pt where the system has it, otherwise the system's sans at 8 pt.
QFont ApplicationFont();

// Title, font, icon and keyboard timing shared by the program and its tests.
void SetUpApplication(QApplication& app);
