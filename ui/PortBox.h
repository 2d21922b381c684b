#pragma once
#include <vector>

#include <QString>

#include "port/PortList.h"

class QComboBox;

// The port box shows a PortList: one item per port, carrying its number.
class PortBox {
public:
    static void Fill(QComboBox* box, const PortList& ports);
    static std::vector<int> Numbers(const QComboBox* box);
    static int NumberAt(const QComboBox* box, int index);
    static PortItem ItemAt(const QComboBox* box, int index);
    // "Com3", "Com3 (занят)", "Com3 (нет доступа)" or "Com3 (не существует)".
    static QString Label(const PortItem& item);
};
