#include "config/ModemDefaults.h"

#include <stdexcept>
#include <string>
#include <unordered_set>

#include "ini/Cp1251.h"

const std::vector<std::string> kBaudTexts = {"115200", "76800", "57600", "38400", "19200",
                                             "9600",   "4800",  "2400",  "1200",  "300"};
const std::vector<std::string> kLineTexts = {"Dialup", "Leased", "Manual"};
const std::vector<std::string> kModeTexts = {"Server", "Client", "Dual"};

namespace {

// In field order. Built on first use, so that callers from other translation
// units' static initialisation find it ready.
const std::array<std::string, kModemFieldCount>& MissingOnLoadValues() {
    static const std::array<std::string, kModemFieldCount> values = {
        "1",       "115200", "AT&F^M", "ATH^M", "AT&L1^M", "ATX1^M", "ATDP",   "^M", "ATA^M",
        "ATDP1^M", "60",     "1",      "1",     "1",       "Dialup", "Server", "1",  "0"};
    return values;
}

std::string NumberedName(int n) { return "Modem " + std::to_string(n); }

}  // namespace

ModemEntry NewModemEntry(int ordinal, const std::vector<int>& portNumbers) {
    if (ordinal < 1 || static_cast<std::size_t>(ordinal) > portNumbers.size()) {
        throw std::out_of_range("no port-list item for new modem " + std::to_string(ordinal));
    }
    ModemEntry entry;
    entry.name = NumberedName(ordinal);
    entry.fields = MissingOnLoadValues();
    entry[fPort] = std::to_string(portNumbers[static_cast<std::size_t>(ordinal - 1)]);
    // A new entry starts on hardware flow control (item 0), whereas a file that
    // lacks the key has always been read as software (item 1); both are kept.
    entry[fHwFlowCtrl] = "0";
    return entry;
}

const std::string& MissingOnLoadValue(int field) { return MissingOnLoadValues().at(static_cast<std::size_t>(field)); }

std::string UnusedModemName(int from, const ModemList& list, const std::vector<std::string>& modemSections, int keep) {
    const std::string own = keep >= 0 && keep < list.Count() ? cp1251::FoldedOrAsIs(list.Name(keep)) : std::string();
    std::unordered_set<std::string> used;
    for (int pos = 0; pos < list.Count(); ++pos) {
        if (pos != keep) used.insert(cp1251::FoldedOrAsIs(list.Name(pos)));
    }
    for (const std::string& section : modemSections) {
        std::string folded = cp1251::FoldedOrAsIs(section);
        if (keep < 0 || folded != own) used.insert(std::move(folded));
    }
    // At most used.size() names are taken, so this ends within that many steps.
    int n = from;
    while (used.contains(cp1251::FoldedOrAsIs(NumberedName(n)))) ++n;
    return NumberedName(n);
}
