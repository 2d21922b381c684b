#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Names to ask both readers for, and Windows' own idea of letter case.
namespace profile_names {

// Windows' case mapping in the ANSI code page (CharUpperBuffA, CharLowerBuffA):
// every letter of the code page, Cyrillic included.
std::string WindowsUpper(std::string_view utf8);
std::string WindowsLower(std::string_view utf8);
// The name as the Windows functions take it from a caller: without the blanks
// around it (space, tab, vertical tab, form feed, ^Z).
std::string Trimmed(std::string_view name);
// One name to Windows, which folds every letter, but two to a comparison that
// folds ASCII letters only.
bool DiffersInNonAsciiCaseOnly(std::string_view a, std::string_view b);
// The first of `names` that Windows takes for `name`.
std::optional<std::string> FirstWindowsMatch(const std::vector<std::string>& names, std::string_view name);

// The names as given plus their upper- and lower-case forms, each once, only
// those a file in the code page can hold.
std::vector<std::string> WithCaseVariants(const std::vector<std::string>& names);
// A run of lines read off the file with no more than the header rule both readers
// share: a line that starts, blanks aside, with '[' and holds a ']' opens one.
// Its names are trimmed in a few ways.
struct LooseBlock {
    std::vector<std::string> names;     // none for the lines above the first '['
    std::string name;                   // trimmed as the Windows functions trim
    std::vector<std::string> keys;      // the text before '=' (or the whole line)
    std::vector<std::string> lineKeys;  // the same, trimmed as the Windows functions trim
};
std::vector<LooseBlock> LooseBlocks(std::string_view bytes);
// The section and key as the file spells them where Windows would find them: the
// first block of the section's name ("" is the lines above the first header) and
// in it the first key of the key's name. Empty when the file has no such section;
// the key as given when the section has no such key.
struct Spelling {
    std::string section;
    std::string key;
};
std::optional<Spelling> SpelledAsTheFile(const std::vector<LooseBlock>& blocks, std::string_view section,
                                         std::string_view key);

}  // namespace profile_names
