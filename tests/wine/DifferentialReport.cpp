/*
 * Stores disagreements in the order they were added and sorts them only when printing, by the
 * label each one carries. An entry labelled None counts as unexplained until ExplainFrom gives it
 * a reason. Print writes a summary line, then the unexplained entries, then one section for each
 * known difference that occurred, with both answers made readable by Shown.
 */
#include "DifferentialReport.h"

#include <algorithm>

#include "ini/Cp1251.h"

namespace {

// clang-format off
const KnownDifference kAll[] = {
    KnownDifference::CyrillicCaseFolding, KnownDifference::NoTruncation,
    KnownDifference::WholeFileRewrite,    KnownDifference::UnchangedLineKept,
    KnownDifference::Refusal,             KnownDifference::WineRewriteChangesReads,
    KnownDifference::UnicodeFile,
};
// clang-format on

void PrintOne(std::ostream& out, const Disagreement& d) {
    out << "  [" << Label(d.known) << "] " << d.caseName << ": " << d.what << "\n"
        << "      ours:   " << Shown(d.ours) << "\n"
        << "      Wine's: " << Shown(d.theirs) << "\n";
}

}  // namespace

std::string Shown(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    std::size_t shown = 0;
    for (std::size_t i = 0; i < text.size(); ++i, ++shown) {
        // Both counters run over input bytes, not over the escaped output. For 500 bytes the cut
        // comes at byte 400: 80 are reported as left out and the loop goes on at 480 with the last
        // 20. A text of 440 bytes is shown whole, as only 40 remain there.
        if (shown == 400 && text.size() - i > 40) {
            out += "...(" + std::to_string(text.size() - i - 20) + " more bytes)...";
            i = text.size() - 20;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '"' || c == '\\')
            out.append(1, '\\').append(1, static_cast<char>(c));
        else if (c < 0x20 || c == 0x7F)
            out.append("\\x").append(1, kHex[c >> 4]).append(1, kHex[c & 15]);
        else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

// Decoded to UTF-8 first, so a Cyrillic letter counts as two bytes towards the limit in Shown.
std::string ShownBytes(std::string_view bytes) { return Shown(cp1251::Decode(bytes)); }

void DifferentialReport::Add(Disagreement d) { disagreements_.push_back(std::move(d)); }

void DifferentialReport::ExplainFrom(std::size_t first, KnownDifference difference) {
    for (std::size_t i = first; i < disagreements_.size(); ++i) {
        // An entry explained earlier keeps its label, so overlapping ranges do not relabel it.
        if (disagreements_[i].known == KnownDifference::None) disagreements_[i].known = difference;
    }
}

std::size_t DifferentialReport::Unexplained() const { return Count(KnownDifference::None); }

std::size_t DifferentialReport::Count(KnownDifference difference) const {
    return static_cast<std::size_t>(std::count_if(disagreements_.begin(), disagreements_.end(),
                                                  [&](const Disagreement& d) { return d.known == difference; }));
}

void DifferentialReport::Print(std::ostream& out, std::string_view title) const {
    out << "== " << title << ": " << comparisons_ << " comparisons, " << disagreements_.size() << " disagreements, "
        << Unexplained() << " unexplained\n";
    for (const Disagreement& d : disagreements_) {
        if (d.known == KnownDifference::None) PrintOne(out, d);
    }
    // Sections follow the order of kAll; a difference absent from it would count in the total but
    // have no section.
    for (const KnownDifference difference : kAll) {
        const std::size_t n = Count(difference);
        if (n == 0) continue;
        out << "-- deliberate, " << Label(difference) << " (" << n << "): " << Reason(difference) << "\n";
        for (const Disagreement& d : disagreements_) {
            if (d.known == difference) PrintOne(out, d);
        }
    }
}
