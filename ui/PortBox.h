#pragma once
#include <vector>

#include "port/PortList.h"

class QComboBox;

// The port box shows a PortList: one item per port, carrying its number.
class PortBox {
public:
    static void Fill(QComboBox* box, const PortList& ports);
    static std::vector<int> Numbers(const QComboBox* box);
    static int NumberAt(const QComboBox* box, int index);
};
