/*
 * Works out which names are worth asking both readers for, and which of them Windows takes for the
 * same name. LooseBlocks splits raw Windows-1251 bytes into runs of lines under a header and
 * decodes the names it finds to UTF-8. The matching functions then trim and fold such names,
 * letting the Windows API do the folding. SpelledAsTheFile joins the two: it looks a requested
 * name up in the blocks and returns the file's own spelling.
 */
#include "ProfileNames.h"

#include <windows.h>

#include <algorithm>
#include <set>

#include "ini/Cp1251.h"

namespace profile_names {
namespace {

// Every line, whatever ends it.
std::vector<std::string_view> Lines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    // CR and LF each end a line here, so "a\r\nb" gives "a", "" and "b". The extra empty line
    // merely adds an empty key name to ask for.
    while (pos <= bytes.size()) {
        const std::size_t end = std::min(bytes.find_first_of("\r\n", pos), bytes.size());
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

std::string_view TrimOf(std::string_view text, std::string_view blanks) {
    const std::size_t begin = text.find_first_not_of(blanks);
    // Text of blanks alone ends here, so the search from the back below does find a character.
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

// What the Windows functions trim.
constexpr std::string_view kWindowsBlanks = " \t\v\f\x1A";
// Space and tab; then everything that may count as blank to someone.
const std::string_view kTrims[] = {" \t", std::string_view(" \t\v\f\x1A\xA0", 6)};

void AddTrimmed(std::string_view bytes, std::vector<std::string>& names) {
    for (const std::string_view blanks : kTrims) names.push_back(cp1251::Decode(TrimOf(bytes, blanks)));
}

std::string Mapped(std::string_view utf8, bool upper) {
    // The API folds bytes in place in the ANSI code page, so the name goes to Windows-1251 and
    // back; this fits only where that page is 1251. An empty name or one without such a form comes
    // back as given.
    std::optional<std::string> bytes = cp1251::Encode(utf8);
    if (!bytes || bytes->empty()) return std::string(utf8);
    if (upper) {
        CharUpperBuffA(bytes->data(), static_cast<DWORD>(bytes->size()));
    } else {
        CharLowerBuffA(bytes->data(), static_cast<DWORD>(bytes->size()));
    }
    return cp1251::Decode(*bytes);
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool Holdable(const std::string& name) {
    // The length 3 is spelled out because the set holds a NUL, where a plain literal would end.
    return cp1251::HasForm(name) && name.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

}  // namespace

std::string WindowsUpper(std::string_view utf8) { return Mapped(utf8, true); }

std::string Trimmed(std::string_view name) { return std::string(TrimOf(name, kWindowsBlanks)); }
std::string WindowsLower(std::string_view utf8) { return Mapped(utf8, false); }

bool DiffersInNonAsciiCaseOnly(std::string_view a, std::string_view b) {
    const std::string x = Trimmed(a), y = Trimmed(b);
    // True for "МОДЕМ 1" and "модем 1"; false for "PORT" and "port", which ASCII folding already
    // makes equal.
    return WindowsLower(x) == WindowsLower(y) && AsciiLower(x) != AsciiLower(y);
}

std::optional<std::string> FirstWindowsMatch(const std::vector<std::string>& names, std::string_view name) {
    const std::string folded = WindowsLower(Trimmed(name));
    for (const std::string& candidate : names) {
        if (WindowsLower(Trimmed(candidate)) == folded) return candidate;
    }
    return std::nullopt;
}

std::vector<std::string> WithCaseVariants(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    const auto add = [&](const std::string& name) {
        if (Holdable(name) && seen.insert(name).second) out.push_back(name);
    };
    // Given names go in before their variants: "Port" yields Port, PORT, port.
    for (const std::string& name : names) add(name);
    for (const std::string& name : names) {
        add(WindowsUpper(name));
        add(WindowsLower(name));
    }
    return out;
}

std::vector<LooseBlock> LooseBlocks(std::string_view bytes) {
    // The first block exists before any header is seen, so back() is valid and block 0 is the text
    // above the first header.
    std::vector<LooseBlock> blocks(1);
    for (const std::string_view line : Lines(bytes)) {
        const std::string_view text = TrimOf(line, kWindowsBlanks);
        if (!text.starts_with('[') || text.find(']') == std::string_view::npos) {
            const std::string_view key = line.substr(0, line.find('='));
            AddTrimmed(key, blocks.back().keys);
            blocks.back().lineKeys.push_back(Trimmed(cp1251::Decode(key)));
            continue;
        }
        LooseBlock& block = blocks.emplace_back();
        const std::string_view inside = text.substr(1);
        // The last bracket closes the name: "[a]b]" gives "a]b", and "[S] ; after" gives "S".
        const std::string_view name = inside.substr(0, inside.rfind(']'));
        AddTrimmed(name, block.names);
        block.name = Trimmed(cp1251::Decode(name));
    }
    return blocks;
}

std::optional<Spelling> SpelledAsTheFile(const std::vector<LooseBlock>& blocks, std::string_view section,
                                         std::string_view key) {
    const std::string wanted = Trimmed(section);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        std::optional<std::string> name;
        if (b == 0) {
            if (wanted.empty()) name = "";
        } else if (!wanted.empty()) {
            name = FirstWindowsMatch({blocks[b].name}, wanted);
        }
        if (!name) continue;
        // The first block of that name settles it; a later one is not searched even when the key
        // is missing here.
        return Spelling{*name, FirstWindowsMatch(blocks[b].lineKeys, key).value_or(std::string(key))};
    }
    return std::nullopt;
}

}  // namespace profile_names
