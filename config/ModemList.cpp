/*
 * Keeps the entries in a vector beside a selected index that is either -1 or a valid position.
 * Access by position passes through Checked, which throws std::out_of_range before the vector is
 * touched, while Select turns a bad position into -1. Remove adjusts the index.
 */
#include "config/ModemList.h"

#include <stdexcept>
#include <string>

namespace {

std::size_t Checked(int pos, std::size_t count) {
    if (pos < 0 || static_cast<std::size_t>(pos) >= count) {
        throw std::out_of_range("modem list position " + std::to_string(pos) + " out of range");
    }
    return static_cast<std::size_t>(pos);
}

}  // namespace

int ModemList::Count() const { return static_cast<int>(entries_.size()); }

bool ModemList::Empty() const { return entries_.empty(); }

const ModemEntry& ModemList::At(int pos) const { return entries_[Checked(pos, entries_.size())]; }

ModemEntry& ModemList::At(int pos) { return entries_[Checked(pos, entries_.size())]; }

int ModemList::SelectedIndex() const { return selected_; }

// Needs no range check, as Select and Remove keep the index valid. The pointer may dangle after an
// Append or Remove.
const ModemEntry* ModemList::Selected() const {
    return selected_ < 0 ? nullptr : &entries_[static_cast<std::size_t>(selected_)];
}

ModemEntry* ModemList::Selected() { return selected_ < 0 ? nullptr : &entries_[static_cast<std::size_t>(selected_)]; }

void ModemList::Select(int pos) { selected_ = (pos >= 0 && pos < Count()) ? pos : -1; }

int ModemList::Append(ModemEntry entry) {
    entries_.push_back(std::move(entry));
    return Count() - 1;
}

void ModemList::Remove(int pos) {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(Checked(pos, entries_.size())));
    if (selected_ == pos) {
        selected_ = -1;
    } else if (selected_ > pos) {
        // With 3 selected, removing 1 shifts that entry down to 2.
        --selected_;
    }
}

const std::string& ModemList::Name(int pos) const { return At(pos).name; }

void ModemList::SetName(int pos, std::string name) { At(pos).name = std::move(name); }

// A bad field throws std::out_of_range too, from the entry's own at().
const std::string& ModemList::Field(int pos, int field) const { return At(pos)[field]; }

void ModemList::SetField(int pos, int field, std::string value) { At(pos)[field] = std::move(value); }
