#pragma once
#include <QString>

// What the status line says after a save.
class SaveReport {
public:
    // "Сохранено: 3 модема", the noun agreeing with the number.
    static QString Saved(int count);
    static QString Refused();
    // "модем", "модема" or "модемов", as Russian counts.
    static QString ModemNoun(int count);
};
