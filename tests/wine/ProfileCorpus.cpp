/*
 * Supplies the INI files the readers are compared on, some loaded from the fixtures directory and
 * some composed in memory. The composed ones come from small builders that nest: a file is made of
 * headers and key lines, and these of names, values and blanks. The random builders share one
 * Random by reference, so each draw shifts what later files contain. Pieces are joined as UTF-8
 * and turned into Windows-1251 before they become a case. CorpusSlice picks cases by position, so
 * the order in which a corpus lists them decides which slice runs them.
 */
#include "ProfileCorpus.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "FileBytes.h"
#include "ini/Cp1251.h"

namespace profile_corpus {
namespace {

// SplitMix64: the same numbers from the same seed on every compiler, which the
// standard distributions do not promise.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        // The state moves by a fixed odd step and wraps at 64 bits, which unsigned arithmetic
        // defines; the lines below only mix a copy of it.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. Zero for n would divide by zero, so Pick needs a list with at least one
    // item.
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
    bool OneIn(std::size_t n) { return Below(n) == 0; }
    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[Below(items.size())];
    }

private:
    std::uint64_t state_;
};

// The pieces are written in UTF-8 here and stored in Windows-1251.
std::string Bytes(const std::string& utf8) {
    auto bytes = cp1251::Encode(utf8);
    // A piece the code page cannot hold is a mistake in the tables here, so it stops the run
    // instead of yielding a file with a letter missing.
    if (!bytes) throw std::logic_error("corpus text without a Windows-1251 form: " + utf8);
    return *bytes;
}

// The empty string stands twice to raise its share: two picks in six add no blank.
const std::vector<std::string> kBlanks = {"", "", " ", "\t", "  ", " \t "};
// What the Windows functions may also take for blanks: vertical tab, form feed,
// the DOS end-of-file mark and the no-break space (0xA0 in the code page).
const std::vector<std::string> kOddBlanks = {"\v", "\f", "\x1A", "\xC2\xA0"};

// clang-format off
const std::vector<std::string> kSectionNames = {
    "Modem 1", "modem 1", "MODEM 1", "Channels\\Com1", "CHANNELS\\COM1", "Channels\\Com12", "Модем 1",
    "МОДЕМ 1", "модем 1", "Ёлка", "ЁЛКА", "ёлка", "Ђурђевац", "ЂУРЂЕВАЦ", "Їжак", "ЇЖАК", "Ґанок",
    "ґанок", "Ўзбек", "ўзбек", "General", "S", "s", "", "a]b", "x y", "Section;1", "=eq"};
// clang-format on

// clang-format off
const std::vector<std::string> kKeyNames = {
    "Port", "PORT", "port", "Baud", "CmdInit", "CMDINIT", "Modem", "modem", "Line", "Mode", "RingCount",
    "CheckLineTime", "HwFlowCtrl", "Ключ", "КЛЮЧ", "ключ", "Ёж", "ЁЖ", "Џем", "џем", ";Port", "#Port",
    "Key With Space", ""};
// clang-format on

// clang-format off
const std::vector<std::string> kValues = {
    "1", "", "115200", "AT&F^M", "Модем 1", "\"quoted\"", "\" spaced \"", "'single'", "' spaced '",
    "\"", "'", "\"mismatch'", "'mismatch\"", "\"\"", "''", "a=b", "x;y", "\"a\"b\"", "'a'b'", "C:\\",
    "ВЫСОКИЙ", "x\"", "\"x"};
// clang-format on

const std::vector<std::string> kOutside = {"garbage line", "; comment", "=orphan", "key=outside", "  "};

// RandomFile draws from these once for a whole file, or Ending draws again for each line of a
// mixed one.
const std::vector<std::string> kEndings = {"\r\n", "\n", "\r"};

std::string Blank(Random& random) {
    if (random.OneIn(12)) return random.Pick(kOddBlanks);
    return random.Pick(kBlanks);
}

std::string Header(Random& random) {
    const std::string name = random.Pick(kSectionNames);
    // Half of the draws (5 to 9) give a plain header; each odd form gets one in ten.
    switch (random.Below(10)) {
        case 0: return Blank(random) + "[" + name + "]";
        case 1: return "[" + Blank(random) + name + Blank(random) + "]";
        case 2: return "[" + name + "] ; after";
        // The name can be read as "S" or as "S]", depending on which bracket a reader takes for
        // the closing one.
        case 3: return "[" + name + "]]";
        case 4: return "[" + name;  // never closed
        default: return "[" + name + "]";
    }
}

std::string Value(Random& random) {
    // 2100 to 4099 bytes, so such a value is longer than the 2048-byte buffer that
    // ReadComparison.cpp tries.
    if (random.OneIn(40)) return std::string(2100 + random.Below(2000), 'v');
    return random.Pick(kValues);
}

std::string KeyLine(Random& random) {
    const std::string key = random.Pick(kKeyNames);
    if (random.OneIn(8)) return Blank(random) + key + Blank(random);  // a key without '='
    // The key can be the empty name, which makes a line that starts with '=' once its blanks are
    // set aside.
    return Blank(random) + key + Blank(random) + "=" + Blank(random) + Value(random) + Blank(random);
}

std::string Ending(Random& random, const std::string& fileEnding) {
    return fileEnding.empty() ? random.Pick(kEndings) : fileEnding;
}

// Sections with keys, blank lines and the odd line outside them.
std::string RandomFile(Random& random) {
    // An empty string is the sign for mixed endings, which Ending then resolves line by line; one
    // file in four is mixed.
    const std::string ending = random.OneIn(4) ? std::string() : random.Pick(kEndings);  // empty: mixed
    std::vector<std::string> lines;
    // Counting down draws the limit once. With the draw in the loop condition, a new limit would
    // be drawn on each pass.
    for (std::size_t i = random.Below(3); i > 0; --i) lines.push_back(random.Pick(kOutside));
    // One to five sections of up to six lines each. Names are drawn with repeats, so a file can
    // hold the same section or key twice, also in another letter case.
    for (std::size_t s = 1 + random.Below(5); s > 0; --s) {
        lines.push_back(Header(random));
        for (std::size_t k = random.Below(7); k > 0; --k) {
            lines.push_back(random.OneIn(6) ? Blank(random) : KeyLine(random));
        }
        if (random.OneIn(3)) lines.push_back(random.Pick(kOutside));
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += Bytes(lines[i]);
        // The second draw happens only for the last line, which goes without an ending in one file
        // of four. Such a file ends in the middle of a line.
        if (i + 1 < lines.size() || !random.OneIn(4)) text += Ending(random, ending);
    }
    return text;
}

// Every value form, with every blank around the '=', under one line ending.
std::string ValueForms(const std::string& value, const std::string& ending) {
    std::string text = "[S]" + ending;
    int n = 0;
    // These take k0 to k3. With one space as the blank and the value 1, the line is " k1 = 1 ".
    for (const std::string& blank : {std::string(), std::string(" "), std::string("\t"), std::string(" \t ")}) {
        const std::string key = "k" + std::to_string(n++);
        text += blank + key + blank + "=" + blank + value + blank + ending;
    }
    // The counter runs on, so these are k4 to k7 and no key repeats within the file.
    for (const std::string& odd : kOddBlanks) {
        const std::string key = "k" + std::to_string(n++);
        text += odd + key + odd + "=" + odd + value + odd + ending;
    }
    return Bytes(text);
}

}  // namespace

std::vector<ProfileCase> HandWritten() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(ORVEK_FIXTURES)) {
        if (entry.path().extension() == ".ini") files.push_back(entry.path());
    }
    // A directory is listed in no promised order; sorting keeps positions steady for CorpusSlice.
    std::sort(files.begin(), files.end());
    std::vector<ProfileCase> cases;
    for (const auto& file : files) cases.push_back({file.filename().string(), ReadBytes(file).value()});
    // With no cases the comparisons would pass without having compared anything.
    if (cases.empty()) throw std::runtime_error("no hand-written cases in " + std::string(ORVEK_FIXTURES));
    return cases;
}

std::vector<ProfileCase> Generated() {
    std::vector<ProfileCase> cases;
    const std::vector<std::pair<const char*, std::string>> endings = {{"crlf", "\r\n"}, {"lf", "\n"}, {"cr", "\r"}};
    for (std::size_t v = 0; v < kValues.size(); ++v) {
        for (const auto& [endingName, ending] : endings) {
            // The number is the position in kValues, so a value inserted in the middle renames the
            // cases after it.
            cases.push_back({"value-form-" + std::to_string(v) + "-" + endingName, ValueForms(kValues[v], ending)});
        }
    }
    // More section names than the original's 16384-byte buffer held.
    std::string many;
    // Names and separators come to 22291 bytes: 20490 for the names, 1800 for their ends and one
    // more for the end of the list.
    for (int n = 0; n < 1800; ++n) many += "[Section " + std::to_string(n) + "]\r\nk=" + std::to_string(n) + "\r\n";
    cases.push_back({"many-sections", many});
    // One generator serves all 240 files in turn, so random-5 depends on the draws made for
    // random-0 to random-4.
    Random random(20260101);
    for (int i = 0; i < 240; ++i) cases.push_back({"random-" + std::to_string(i), RandomFile(random)});
    return cases;
}

std::vector<ProfileCase> CorpusSlice::Cases() const {
    const std::vector<ProfileCase> all = corpus();
    std::vector<ProfileCase> cases;
    // With every = 3 and parts = 2, part 0 takes 0, 6, 12 and part 1 takes 3, 9, 15: together each
    // third case, none twice. Both numbers must be at least 1, since a zero step would not
    // advance, and part must stay below parts.
    for (std::size_t i = part * every; i < all.size(); i += parts * every) cases.push_back(all[i]);
    return cases;
}

const std::vector<std::string>& ToolKeys() {
    // clang-format off
    static const std::vector<std::string> keys = {
        "Port", "Baud", "CmdInit", "CmdHangUp", "CmdLeasedLine", "CmdNoDialTone", "CmdDialPrefix",
        "CmdCheckDialTone", "CmdDialSufix", "CmdAnswer", "ConnectTime", "LockDTE", "CheckDCD", "HwFlowCtrl",
        "Modem", "Line", "Mode", "RingCount", "CheckLineTime"};
    // clang-format on
    return keys;
}

}  // namespace profile_corpus
