/*
 * Asks our reader and the Windows profile functions the same questions about one file and reports
 * where the answers part. QueriesFor gathers section and key names from the raw bytes and from
 * both readers, so a name that only one of them sees is still asked for. CompareReads then
 * compares the section lists and each query in turn. A mismatch is added to the report with a
 * KnownDifference if a second question to Wine proves one, and with None otherwise. Where the
 * answers agree, long ones are read again through the small buffers to confirm the expected cut.
 */
#include "ReadComparison.h"

#include <optional>

#include "ProfileNames.h"
#include "ini/Cp1251.h"

using namespace profile_names;

namespace {

// No case holds it, so it tells a missing key from an empty one.
const std::string kDefault = "<default>";
// The buffers the original read through.
constexpr std::size_t kValueBuffer = 2048;
// Counted in bytes of the code page, as ByteLength counts, not in bytes of UTF-8.
constexpr std::size_t kSectionNamesBuffer = 16384;

// A Cyrillic letter is two bytes in UTF-8 but one in the file. Text without a Windows-1251 form is
// measured as it stands.
std::size_t ByteLength(const std::string& utf8) { return cp1251::Encode(utf8).value_or(utf8).size(); }

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += "[" + name + "]";
    return text;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A file with very many sections is asked about its first and last ones.
std::vector<std::string> Sampled(const std::vector<std::string>& names) {
    constexpr std::size_t kEnds = 25;
    // Up to 100 names pass whole; 101 or more shrink to 50, the first 25 and the last 25.
    if (names.size() <= 4 * kEnds) return names;
    std::vector<std::string> sample(names.begin(), names.begin() + kEnds);
    sample.insert(sample.end(), names.end() - kEnds, names.end());
    return sample;
}

std::string ReadWhat(const std::string& section, const std::string& key) {
    return "ReadString(" + Shown(section) + ", " + Shown(key) + ")";
}

// Our answer is Windows' when it is Wine's for the names spelled as the file
// spells them: only the case of letters outside ASCII told the two apart.
KnownDifference ExplainRead(const std::string& bytes, const std::string& ours, const WindowsProfile& wine,
                            const std::string& section, const std::string& key) {
    const std::optional<Spelling> spelled = SpelledAsTheFile(LooseBlocks(bytes), section, key);
    // Without such a section in the file, letter case cannot be the cause.
    if (!spelled) return KnownDifference::None;
    // One of the two names must differ from the file in a letter outside ASCII; otherwise the
    // explanation would hide another fault.
    if (!DiffersInNonAsciiCaseOnly(section, spelled->section) && !DiffersInNonAsciiCaseOnly(key, spelled->key)) {
        return KnownDifference::None;
    }
    // The proof: asked with the file's spelling, Wine must give exactly our answer.
    return wine.ReadString(spelled->section, spelled->key, kDefault) == ours ? KnownDifference::CyrillicCaseFolding
                                                                             : KnownDifference::None;
}

void CompareSections(const std::string& caseName, const IniFile& ours, const WindowsProfile& wine,
                     DifferentialReport& report) {
    const std::vector<std::string> mine = ours.ReadSections();
    const std::vector<std::string> theirs = wine.SectionNames();
    report.CountComparison();
    if (mine != theirs) {
        report.Add({caseName, "ReadSections()", Joined(mine), Joined(theirs)});
        // Once the full lists differ, a cut list would prove nothing about the buffer.
        return;
    }
    // The list is stored as names that each end in a NUL, with one more NUL after the last; that
    // one is counted here.
    std::size_t bytes = 1;
    for (const std::string& name : mine) bytes += ByteLength(name) + 1;
    if (bytes <= kSectionNamesBuffer) return;
    // Cut: the whole names that fitted, then the start of one more.
    const std::vector<std::string> cut = wine.SectionNames(kSectionNamesBuffer);
    bool prefix = !cut.empty() && cut.size() <= mine.size();
    for (std::size_t i = 0; prefix && i < cut.size(); ++i) {
        // All names but the last must match whole; the last may be only the start of ours. An
        // empty or longer list fails before this.
        prefix = i + 1 < cut.size() ? cut[i] == mine[i] : mine[i].starts_with(cut[i]);
    }
    report.Add({caseName, "ReadSections() through the original's 16384-byte buffer",
                std::to_string(mine.size()) + " names", std::to_string(cut.size()) + " names",
                prefix ? KnownDifference::NoTruncation : KnownDifference::None});
}

void CompareLongValue(const std::string& caseName, const WindowsProfile& wine, const std::string& section,
                      const std::string& key, const std::string& mine, DifferentialReport& report) {
    // 2047 bytes and the closing NUL just fit, so cutting starts at 2048.
    if (ByteLength(mine) < kValueBuffer) return;
    const std::string cut = wine.ReadString(section, key, kDefault, kValueBuffer);
    // The cut must fill the buffer exactly and be the start of our value; a shorter answer stays
    // unexplained.
    const bool prefix = ByteLength(cut) == kValueBuffer - 1 && mine.starts_with(cut);
    report.Add({caseName, ReadWhat(section, key) + " through the original's 2048-byte buffer", mine, cut,
                prefix ? KnownDifference::NoTruncation : KnownDifference::None});
}

}  // namespace

ReadQueries QueriesFor(const std::string& bytes, const IniFile& ours, const WindowsProfile& wine) {
    const std::vector<LooseBlock> blocks = LooseBlocks(bytes);
    std::vector<std::string> sections = Concat(Sampled(ours.ReadSections()), Sampled(wine.SectionNames()));
    for (const LooseBlock& block : blocks) sections = Concat(sections, block.names);
    // The empty name asks for the lines above the first header, the other for a section that is
    // likely absent. Added last, both survive the sampling below, which keeps the end of the list.
    sections.push_back("");
    sections.push_back("Missing");
    ReadQueries queries;
    for (const std::string& section : WithCaseVariants(Sampled(sections))) {
        // These stand first so that sampling keeps them, and give each section something to ask
        // for even if no block matches it.
        std::vector<std::string> keys = {"Port", "Modem"};
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            // Block 0 has no names, so it can be matched only through the empty section.
            const bool named = section.empty() ? b == 0 : FirstWindowsMatch(blocks[b].names, section).has_value();
            if (!named) continue;
            keys = Concat(keys, blocks[b].keys);
            // The next block's keys are asked here too, which shows whether a reader runs past
            // that header and counts them to this section.
            if (b + 1 < blocks.size()) keys = Concat(keys, blocks[b + 1].keys);
        }
        if (!section.empty()) keys = Concat(keys, wine.Keys(section));
        for (const std::string& key : WithCaseVariants(Sampled(keys))) queries.push_back({section, key});
    }
    return queries;
}

void CompareRead(const std::string& caseName, const std::string& bytes, const IniFile& ours, const WindowsProfile& wine,
                 const std::string& section, const std::string& key, DifferentialReport& report) {
    const std::string mine = ours.ReadString(section, key, kDefault);
    const std::string theirs = wine.ReadString(section, key, kDefault);
    report.CountComparison();
    if (mine == theirs) {
        // Equal answers came through a full-size read; a long one is still tried through the small
        // buffer.
        CompareLongValue(caseName, wine, section, key, mine, report);
        return;
    }
    report.Add({caseName, ReadWhat(section, key), mine, theirs, ExplainRead(bytes, mine, wine, section, key)});
}

void CompareReads(const std::string& caseName, const std::string& bytes, const IniFile& ours,
                  const WindowsProfile& wine, const ReadQueries& queries, DifferentialReport& report) {
    // Taken before the first comparison, so that the mark's explanation below covers this file's
    // entries and not those of earlier cases.
    const std::size_t first = report.Size();
    CompareSections(caseName, ours, wine, report);
    for (const auto& [section, key] : queries) CompareRead(caseName, bytes, ours, wine, section, key, report);
    // Comes last because it covers what the calls above have added, the section list included.
    if (HasByteOrderMark(bytes)) report.ExplainFrom(first, KnownDifference::UnicodeFile);
}
