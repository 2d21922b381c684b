#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

// Windows-1251 <-> UTF-8. Every byte 0x00..0xFF has a UTF-8 form, so decoding never
// fails and encoding a decoded text gives the same bytes back.
namespace cp1251 {

std::string Decode(std::string_view bytes);
// Empty when the text is not valid UTF-8 or holds a character the code page lacks.
std::optional<std::string> Encode(std::string_view utf8);
// What Encode gives, without a copy where none is needed: ASCII text is its own
// form; other text is encoded into `storage`, which the view then points into.
std::optional<std::string_view> EncodeView(std::string_view utf8, std::string& storage);
bool HasForm(std::string_view utf8);
// A name as Windows compares names: in the code page, every capital folded to its
// small letter. Empty when the text has no form in the code page.
std::optional<std::string> FoldedName(std::string_view utf8);
// FoldedName, or the text as it is when it has none: a key under which names that
// the file would hold as one section meet.
std::string FoldedOrAsIs(std::string_view utf8);
// Case folding as Windows does it under the Cyrillic code page, on code-page bytes:
// each capital to its small letter. Inline, as name comparisons use it per byte.
extern const std::array<unsigned char, 256> kFoldTable;
inline unsigned char FoldByte(unsigned char b) { return kFoldTable[b]; }
// The other letter of the byte's case pair (small for capital, capital for small),
// or the byte itself: the bytes that fold as `b` are `b` and CasePartner(b).
extern const std::array<unsigned char, 256> kCasePartnerTable;
inline unsigned char CasePartner(unsigned char b) { return kCasePartnerTable[b]; }

}  // namespace cp1251
