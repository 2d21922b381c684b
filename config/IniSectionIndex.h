#pragma once
#include <cstdint>
#include <vector>

// Finds the first section of a name without a string allocation per section: an
// open-addressing table of (name hash, section number). The caller supplies the
// name comparison, since only it knows where the names are.
class IniSectionIndex {
public:
    void Reset(std::size_t expected);

    static constexpr std::uint32_t kMissing = 0xFFFFFFFFu;

    // The section, or kMissing. (A plain number: an optional comes back through
    // memory and stalls the caller that reads it at once.)
    template <class IsNamed>
    std::uint32_t Find(std::uint32_t hash, IsNamed isNamed) const {
        if (slots_.empty()) return kMissing;
        for (std::size_t i = hash & mask(); slots_[i].idPlusOne != 0; i = (i + 1) & mask()) {
            const Slot& s = slots_[i];
            if (s.hash == hash && isNamed(s.idPlusOne - 1)) return s.idPlusOne - 1;
        }
        return kMissing;
    }

    // Asks for the slot where a look-up of `hash` starts to be brought into the
    // cache, for a look-up soon to come.
    void Prefetch(std::uint32_t hash) const {
#if defined(__GNUC__) || defined(__clang__)
        if (!slots_.empty()) __builtin_prefetch(&slots_[hash & mask()]);
#else
        (void)hash;
#endif
    }

    // The first section of a name wins: a later one of the same name is not added.
    // Returns whether `id` was added.
    template <class IsNamed>
    bool Add(std::uint32_t hash, std::uint32_t id, IsNamed isNamed) {
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        // One pass: the empty slot that ends the search for the name is where it goes.
        std::size_t i = hash & mask();
        for (; slots_[i].idPlusOne != 0; i = (i + 1) & mask()) {
            if (slots_[i].hash == hash && isNamed(slots_[i].idPlusOne - 1)) return false;
        }
        slots_[i] = {hash, id + 1};
        ++count_;
        return true;
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t idPlusOne = 0;
    };

    std::size_t mask() const { return slots_.size() - 1; }
    void Grow();

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};
