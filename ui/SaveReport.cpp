#include "ui/SaveReport.h"

#include <cstdlib>

QString SaveReport::Saved(int count) {
    return QStringLiteral("Сохранено: %1 %2").arg(count).arg(ModemNoun(count));
}

QString SaveReport::Refused() { return QStringLiteral("Настройки не сохранены"); }

// One for 1, 21, 101; a few for 2-4, 22-24; many for 0, 5-20, 25-30, 111-114.
QString SaveReport::ModemNoun(int count) {
    const int n = std::abs(count);
    const int lastTwo = n % 100;
    const int last = n % 10;
    if (lastTwo >= 11 && lastTwo <= 14) return QStringLiteral("модемов");
    if (last == 1) return QStringLiteral("модем");
    if (last >= 2 && last <= 4) return QStringLiteral("модема");
    return QStringLiteral("модемов");
}
