#pragma once
#include <vector>

#include "port/PortItem.h"

// The items of a port box and its chosen item (-1 for none).
struct PortList {
    std::vector<PortItem> items;
    int chosen = -1;
};
