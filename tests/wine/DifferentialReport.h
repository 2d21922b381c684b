#pragma once
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Disagreement.h"

// Collects every disagreement of a run and prints them all, the unexplained first.
class DifferentialReport {
public:
    void Add(Disagreement d);
    void CountComparison() { ++comparisons_; }
    // How many have been added; with ExplainFrom, to explain those of one file.
    std::size_t Size() const { return disagreements_.size(); }
    // Explains every unexplained disagreement from the first-th on.
    void ExplainFrom(std::size_t first, KnownDifference difference);

    std::size_t Unexplained() const;
    std::size_t Count(KnownDifference difference) const;
    std::size_t Comparisons() const { return comparisons_; }
    void Print(std::ostream& out, std::string_view title) const;

private:
    std::vector<Disagreement> disagreements_;
    std::size_t comparisons_ = 0;
};

// Text as the report shows it: line breaks, tabs and other control bytes spelled
// out, long runs shortened.
std::string Shown(std::string_view text);
// File bytes (Windows-1251) as the report shows them.
std::string ShownBytes(std::string_view bytes);
