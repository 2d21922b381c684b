#pragma once
#include <string>
#include <vector>

#include "config/ModemEntry.h"

// The speed texts of the speed box, in list order.
extern const std::vector<std::string> kBaudTexts;
// The line types and line modes the boxes offer.
extern const std::vector<std::string> kLineTexts;
extern const std::vector<std::string> kModeTexts;

// A new entry for ordinal n (the count after the addition): named "Modem n", on the
// port carried by the port-list item at position n-1 (port numbers in list order).
ModemEntry NewModemEntry(int ordinal, const std::vector<int>& portNumbers);

// The value a reader uses when the field's key is missing from the file. Differs
// from a new entry: HwFlowCtrl is "1" here and "0" there.
const std::string& MissingOnLoadValue(int field);
