#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "cli/FieldInput.h"
#include "config/ModemList.h"

// One field a command changed: its old and its new text.
struct FieldChange {
    int field;
    std::string before;
    std::string after;
};

// What a command did to one modem: added it, or changed these fields.
struct ModemChange {
    std::string name;
    bool added = false;
    std::vector<FieldChange> fields;

    bool Changed() const { return added || !fields.empty(); }
};

// The edits of set, add and import on a loaded list, as the window makes them:
// the window's defaults for a new modem, a value only where the window could
// hold it. The save's own checks (names, code page, shared ports) come later.
class ListEdit {
public:
    // `modemSections`: the modem file's sections, bound or not.
    ListEdit(ModemList& list, std::vector<std::string> modemSections);

    // The entry named exactly so (the load binds by exact spelling), or -1.
    int Find(std::string_view name) const;
    // The entry named so; throws CliError(Exit::Refused) when there is none.
    int Existing(const std::string& name) const;

    // Gives the entry the values; what differs from before is the change.
    // Throws CliError(Exit::Refused) for a value the window could not hold.
    ModemChange Update(int pos, const std::vector<Assignment>& values);

    // Добавить: a new modem with the window's defaults on the given Port, or else
    // the first of 1..32 that no modem uses, then the values. Refused with the
    // window's warning beyond 32 modems or with no port left, and for a name that
    // is an unbound section of the modem file (the save would overwrite it).
    ModemChange Add(const std::string& name, const std::vector<Assignment>& values);

private:
    void CheckValues(const std::string& name, const std::vector<Assignment>& values) const;
    std::string FreePort() const;
    bool NamesUnboundSection(const std::string& name) const;

    ModemList& list_;
    std::vector<std::string> modemSections_;
};
