#pragma once
#include <string>

#include "config/IniError.h"

// Stands for the entry's name where a field is expected.
inline constexpr int kNameField = -1;

// An entry a save cannot write as it is: its position in the list, the field (or
// kNameField) and the reason, a clause the window puts after the entry's name and
// the field's caption. The message alone is the reason.
class SaveRefusal : public IniError {
public:
    SaveRefusal(int entry, int field, const std::string& reason) : IniError(reason), entry_(entry), field_(field) {}

    int Entry() const { return entry_; }
    int Field() const { return field_; }
    std::string Reason() const { return what(); }

private:
    int entry_;
    int field_;
};
