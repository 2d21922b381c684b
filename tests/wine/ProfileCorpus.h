#pragma once
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "ProfileCase.h"

// The files both readers are held against.
namespace profile_corpus {

// The hand-written files in tests/wine/fixtures, in name order.
std::vector<ProfileCase> HandWritten();
// Files built from the pieces of the syntax, the same ones on every run: each value
// form with each blank and each line ending, then random mixes of headers, keys,
// values, blanks, text outside any section and line endings from a fixed seed.
std::vector<ProfileCase> Generated();
// The keys the tool reads and writes, in the modem file and in the channel file.
const std::vector<std::string>& ToolKeys();

// A part of a corpus, so that parts run side by side: the functions are slow
// under Wine. Part `part` of `parts` takes every parts-th case from the part-th,
// after keeping only every `every`-th case.
struct CorpusSlice {
    const char* name;
    std::vector<ProfileCase> (*corpus)();
    std::size_t every;
    std::size_t part;
    std::size_t parts;

    std::vector<ProfileCase> Cases() const;
};

inline void PrintTo(const CorpusSlice& slice, std::ostream* os) { *os << slice.name; }

}  // namespace profile_corpus
