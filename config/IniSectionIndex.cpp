/*
 * Sizes and rebuilds the hash table, keeping half its slots or more empty so that probes end.
 */
#include "config/IniSectionIndex.h"

namespace {

std::size_t CapacityFor(std::size_t count) {
    // Stays a power of two, as mask() needs.
    std::size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    return capacity;
}

}  // namespace

void IniSectionIndex::Reset(std::size_t expected) {
    slots_.assign(CapacityFor(expected + 1), Slot{});
    count_ = 0;
}

void IniSectionIndex::Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(CapacityFor(count_ + 1) * 2, Slot{});
    for (const Slot& s : old) {
        if (s.idPlusOne == 0) continue;
        // Stored names already differ, so none is compared again.
        std::size_t i = s.hash & mask();
        while (slots_[i].idPlusOne != 0) i = (i + 1) & mask();
        slots_[i] = s;
    }
}
