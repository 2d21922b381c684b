#include "config/StringRoutines.h"

namespace {

// Length of the UTF-8 sequence a lead byte opens, or 0 for a byte that cannot
// open one. The files are single-byte, so "one character" there is one code
// point here.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool IsOneCharacter(std::string_view ch) {
    if (ch.empty()) return false;
    const std::size_t length = SequenceLength(static_cast<unsigned char>(ch.front()));
    if (length != ch.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(ch[i]) & 0xC0) != 0x80) return false;
    }
    return true;
}

}  // namespace

std::string TrimChar(std::string_view text, std::string_view ch) {
    if (!IsOneCharacter(ch)) return std::string(text);
    for (;;) {
        if (text.empty()) break;
        const bool atEnd = text.ends_with(ch);
        if (!atEnd && !text.starts_with(ch)) break;
        if (atEnd) text.remove_suffix(ch.size());
        if (!text.empty() && text.starts_with(ch)) text.remove_prefix(ch.size());
    }
    return std::string(text);
}
