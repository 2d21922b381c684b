#pragma once
#include <string>

// One item of the port box: its label and the port number it carries.
struct PortItem {
    std::string label;
    int number = 0;
    bool operator==(const PortItem&) const = default;
};
