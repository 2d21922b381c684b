#pragma once
#include <vector>

#include "config/ModemEntry.h"

// The ordered list of modem entries, positions 0..Count()-1, with at most one
// selected entry (-1 when none is).
class ModemList {
public:
    int Count() const;
    bool Empty() const;
    const ModemEntry& At(int pos) const;
    ModemEntry& At(int pos);

    int SelectedIndex() const;
    const ModemEntry* Selected() const;
    ModemEntry* Selected();
    // Any position outside 0..Count()-1 clears the selection.
    void Select(int pos);

    // Returns the new entry's position.
    int Append(ModemEntry entry);
    // Removing the selected entry leaves none selected; the selection otherwise
    // follows its entry.
    void Remove(int pos);

    const std::string& Name(int pos) const;
    void SetName(int pos, std::string name);
    const std::string& Field(int pos, int field) const;
    void SetField(int pos, int field, std::string value);

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<ModemEntry> entries_;
    int selected_ = -1;
};
