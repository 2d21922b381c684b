#pragma once
#include <QString>

// What the status line says after a save (NoticeWording's words).
class SaveReport {
public:
    // "Сохранено: 3 модема", the noun agreeing with the number.
    static QString Saved(int count);
    static QString Refused();
};
