#pragma once
#include <string>
#include <vector>

#include "config/ModemEntry.h"
#include "config/ModemList.h"

// The speed texts of the speed box, in list order.
extern const std::vector<std::string> kBaudTexts;
// The line types and line modes the boxes offer.
extern const std::vector<std::string> kLineTexts;
extern const std::vector<std::string> kModeTexts;

// A new entry for ordinal n (the count after the addition): named "Modem n", on the
// port carried by the port-list item at position n-1 (port numbers in list order).
ModemEntry NewModemEntry(int ordinal, const std::vector<int>& portNumbers);

// "Modem n" for the smallest n >= `from` that names neither an entry of the list
// nor a section of the modem file (`modemSections`), letter case aside: a new name
// must never save over another modem. The entry at `keep`, if any, may keep its own
// name (and its own section).
std::string UnusedModemName(int from, const ModemList& list, const std::vector<std::string>& modemSections,
                            int keep = -1);

// The value a reader uses when the field's key is missing from the file. Differs
// from a new entry: HwFlowCtrl is "1" here and "0" there.
const std::string& MissingOnLoadValue(int field);
