/*
 * Applies field values to a loaded ModemList in memory and reports each edit as a ModemChange;
 * nothing is written to disk here. Update and Add both pass the values through CheckValues before
 * they touch the list, so a refused value leaves it as it was. Accepted values are then put in
 * their stored spelling and written through Slot. The list belongs to the caller and must outlive
 * the ListEdit, which keeps a reference to it.
 */
#include "cli/ListEdit.h"

#include <algorithm>

#include "cli/CliError.h"
#include "config/ModemDefaults.h"
#include "config/NoticeWording.h"
#include "config/SaveRefusal.h"
#include "ini/Cp1251.h"
#include "ini/Utf8.h"

namespace {

constexpr int kPortCount = 32;  // the ports the window probes and offers

std::string Folded(std::string_view name) { return cp1251::FoldedName(name).value_or(std::string(name)); }

// The name is a member of its own, outside the indexed fields, so kNameField must not reach
// entry[].
std::string& Slot(ModemEntry& entry, int field) { return field == kNameField ? entry.name : entry[field]; }

}  // namespace

ListEdit::ListEdit(ModemList& list, std::vector<std::string> modemSections)
    : list_(list), modemSections_(std::move(modemSections)) {}

int ListEdit::Find(std::string_view name) const {
    for (int pos = 0; pos < list_.Count(); ++pos) {
        if (list_.Name(pos) == name) return pos;
    }
    return -1;
}

int ListEdit::Existing(const std::string& name) const {
    const int pos = Find(name);
    if (pos < 0) throw CliError(Exit::Refused, "Модема \"" + utf8::Printable(name) + "\" нет в списке");
    return pos;
}

void ListEdit::CheckValues(const std::string& name, const std::vector<Assignment>& values) const {
    for (const Assignment& value : values) {
        if (value.field == kNameField) continue;  // the save's name check says what is wrong with it
        if (const std::optional<std::string> problem = ValueProblem(value.field, value.value)) {
            throw CliError(Exit::Refused, FieldOfModem(value.field, name) + " нельзя сохранить: " + *problem);
        }
    }
}

ModemChange ListEdit::Update(int pos, const std::vector<Assignment>& values) {
    CheckValues(list_.Name(pos), values);
    ModemEntry& entry = list_.At(pos);
    // The name is copied before the loop, so the change carries the old name even if the values
    // include a new one.
    ModemChange change{entry.name, false, {}};
    for (const Assignment& value : values) {
        std::string stored = StoredValue(value.field, value.value);
        std::string& slot = Slot(entry, value.field);
        // Compared in stored spelling, so a value that differs only in how it was typed is no
        // change.
        if (slot == stored) continue;
        // The old text has to be recorded before the next statement overwrites the slot.
        change.fields.push_back({value.field, slot, stored});
        slot = std::move(stored);
    }
    return change;
}

std::string ListEdit::FreePort() const {
    // Ports are compared as text: with entries on "1", "2" and "4" the result is "3".
    for (int port = 1; port <= kPortCount; ++port) {
        const std::string text = std::to_string(port);
        if (std::ranges::none_of(list_, [&](const ModemEntry& entry) { return entry[fPort] == text; })) return text;
    }
    throw CliError(Exit::Refused, NoticeWording::PortLimit(kPortCount));
}

// True when a section matches the name, folded, and no list entry does. A name that an entry
// already has gives false, which leaves duplicates to the save's checks.
bool ListEdit::NamesUnboundSection(const std::string& name) const {
    const std::string folded = Folded(name);
    const auto same = [&](const std::string& other) { return Folded(other) == folded; };
    return std::ranges::any_of(modemSections_, same) &&
           std::ranges::none_of(list_, [&](const ModemEntry& entry) { return same(entry.name); });
}

ModemChange ListEdit::Add(const std::string& name, const std::vector<Assignment>& values) {
    if (list_.Count() >= kPortCount) throw CliError(Exit::Refused, NoticeWording::PortLimit(kPortCount));
    if (NamesUnboundSection(name)) {
        throw CliError(Exit::Refused, "Модем \"" + utf8::Printable(name) +
                                          "\" нельзя добавить: в файле модемов уже есть раздел с этим названием, "
                                          "и сохранение записало бы новый модем поверх него");
    }
    CheckValues(name, values);
    const auto givenPort = std::ranges::find(values, static_cast<int>(fPort), &Assignment::field);
    const std::string port = givenPort != values.end() ? givenPort->value : FreePort();
    // stoi relies on the checks above: a given port has passed CheckValues, and FreePort returns
    // plain decimal digits.
    ModemEntry entry = NewModemEntry(1, {std::stoi(port)});
    entry.name = name;
    for (const Assignment& value : values) Slot(entry, value.field) = StoredValue(value.field, value.value);
    ModemChange change{name, true, {}};
    // Every field is reported, defaults included, with an empty old text. This must come before
    // the Append below, which moves the entry away.
    for (int field = 0; field < kModemFieldCount; ++field)
        change.fields.push_back({field, std::string(), entry[field]});
    list_.Append(std::move(entry));
    return change;
}
