#pragma once
#include <QString>

class QWidget;

// Gives every control of a window the name a screen reader announces: the text
// of its label without the colon, a button's or group's own caption without
// its accelerator mark.
class AccessibleNames {
public:
    static void Apply(QWidget* window);
    // "&Сохранить" -> "Сохранить", "Префикс:  " -> "Префикс".
    static QString FromCaption(const QString& caption);
};
