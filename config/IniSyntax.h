#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "config/Cp1251.h"

// The pieces of one INI line, on the file's own bytes (Windows-1251). The rules
// they follow are stated at the top of IniDocument.cpp.
namespace ini_syntax {

struct LineSpan {
    std::size_t begin;  // of the text
    std::size_t end;    // of the text, where the line break starts
    std::size_t next;   // after the line break
};

struct Entry {
    std::string_view key;
    std::optional<std::string_view> value;  // empty for a line without '='
};

// The line that starts at `pos` ends at LF, CRLF, a lone CR or the end of `text`.
// Blanks are space and tab, and what the Windows functions also take for blanks:
// vertical tab, form feed and the DOS end-of-file mark ^Z. Names compare
// case-insensitively as Windows compares them under the Cyrillic code page.

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A'; }

#ifdef __SSE2__
// Sixteen copies of c, made in registers: _mm_set1_epi8 goes through a byte store
// and a wider load, which stalls every call.
inline __m128i Spread(char c) {
    const auto word = 0x01010101u * static_cast<unsigned char>(c);
    return _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(word)), 0);
}
#endif

// Where the first byte at or after `pos` that is `a` or `b` is, or text.size().
// Lines are short and there are many, so it looks at sixteen bytes a step (eight
// on little-endian machines without SSE2).
inline std::size_t EitherByteAt(std::string_view text, std::size_t pos, char a, char b) {
#ifdef __SSE2__
    const __m128i vectorA = Spread(a);
    const __m128i vectorB = Spread(b);
    for (; pos + 16 <= text.size(); pos += 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
        const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(w, vectorA), _mm_cmpeq_epi8(w, vectorB)));
        if (found) return pos + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(found)));
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHighs = 0x8080808080808080ull;
        const auto hasZero = [](std::uint64_t w) { return (w - kOnes) & ~w & kHighs; };
        const std::uint64_t wordA = kOnes * static_cast<unsigned char>(a);
        const std::uint64_t wordB = kOnes * static_cast<unsigned char>(b);
        for (; pos + 8 <= text.size(); pos += 8) {
            std::uint64_t w;
            std::memcpy(&w, text.data() + pos, 8);
            // The lowest flagged byte is always a true match; only bytes above it can be false.
            const std::uint64_t found = hasZero(w ^ wordA) | hasZero(w ^ wordB);
            if (found) return pos + static_cast<std::size_t>(std::countr_zero(found) / 8);
        }
    }
    while (pos < text.size() && text[pos] != a && text[pos] != b) ++pos;
    return pos;
}

// Where the first CR or LF at or after `pos` is, or text.size().
inline std::size_t LineBreakAt(std::string_view text, std::size_t pos) { return EitherByteAt(text, pos, '\n', '\r'); }

inline LineSpan NextLine(std::string_view text, std::size_t pos) {
    const std::size_t end = LineBreakAt(text, pos);
    std::size_t next = end;
    if (next < text.size()) {
        next += text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n' ? 2 : 1;
    }
    return {pos, end, next};
}

// Asks for the bytes at `p` to be brought into the cache, for a read soon to come.
inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

inline bool IsBreakOrBlank(char c) { return c == '\n' || c == '\r' || IsBlank(c); }

// Whether every byte that ends a line or is a blank lies in 0x00..0x20, as the
// sixteen-byte search below takes for granted; if blanks ever grow past that, it
// steps aside for the plain search.
inline bool BlanksAreControlOrSpace() {
    static const bool fit = [] {
        for (int c = 0x21; c < 0x100; ++c) {
            if (IsBreakOrBlank(static_cast<char>(c))) return false;
        }
        return true;
    }();
    return fit;
}

// Offers `visit` each position from `pos` on, in order, whose byte is `a` or `b`
// and might open a line: it follows CR, LF or a blank, or it is at `lineStart`
// (pos <= lineStart), where a line is known to start, or at the text's start.
// Whether blanks before it go back to a line's start is for `visit` to see. Stops
// at the first position `visit` accepts and returns it, or text.size().
//
// Most `a`s and `b`s of a text sit inside lines. Passed over sixteen bytes at a
// time they cost no more than the bytes around them, where stopping at each would
// cost a mispredicted branch.
template <class Visit>
std::size_t FindOpener(std::string_view text, std::size_t pos, std::size_t lineStart, char a, char b, Visit visit) {
#ifdef __SSE2__
    if (text.size() >= 16 && pos < text.size() && BlanksAreControlOrSpace()) {
        const __m128i vectorA = Spread(a), vectorB = Spread(b), space = Spread(' ');
        // Of the sixteen bytes at `at`: which are `a` or `b`, and which are at most a
        // space (more than line breaks and blanks, which `visit` sorts out, and never less).
        const auto hitsAt = [&](std::size_t at) -> std::uint64_t {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
            return static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(w, vectorA), _mm_cmpeq_epi8(w, vectorB))));
        };
        const auto endersAt = [&](std::size_t at) -> std::uint64_t {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(w, space), w)));
        };
        std::uint64_t carry = pos == lineStart || pos == 0 || IsBreakOrBlank(text[pos - 1]) ? 1 : 0;
        std::size_t accepted = text.size();
        // Bit i of `found` stands for the byte at pos + i.
        const auto offer = [&](std::uint64_t found) {
            for (; found != 0; found &= found - 1) {
                const std::size_t at = pos + static_cast<std::size_t>(std::countr_zero(found));
                if (visit(at)) {
                    accepted = at;
                    return true;
                }
            }
            return false;
        };
        // Sixty-four bytes a step where there are, so that the step's own work is
        // shared out; then sixteen; then the text's last sixteen, less what was seen.
        for (; pos + 64 <= text.size(); pos += 64) {
            const std::uint64_t hits =
                hitsAt(pos) | hitsAt(pos + 16) << 16 | hitsAt(pos + 32) << 32 | hitsAt(pos + 48) << 48;
            const std::uint64_t enders =
                endersAt(pos) | endersAt(pos + 16) << 16 | endersAt(pos + 32) << 32 | endersAt(pos + 48) << 48;
            const std::uint64_t found = hits & ((enders << 1) | carry);
            if (found != 0 && offer(found)) return accepted;
            carry = enders >> 63;
        }
        for (; pos + 16 <= text.size(); pos += 16) {
            const std::uint64_t enders = endersAt(pos);
            const std::uint64_t found = hitsAt(pos) & ((enders << 1) | carry);
            if (found != 0 && offer(found)) return accepted;
            carry = enders >> 15;
        }
        if (pos < text.size()) {
            const std::size_t seen = pos + 16 - text.size();
            const std::size_t at = text.size() - 16;
            if (offer((hitsAt(at) >> seen) & (((endersAt(at) >> seen) << 1) | carry))) return accepted;
        }
        return text.size();
    }
#endif
    for (; (pos = EitherByteAt(text, pos, a, b)) < text.size(); ++pos) {
        if ((pos == lineStart || pos == 0 || IsBreakOrBlank(text[pos - 1])) && visit(pos)) return pos;
    }
    return text.size();
}

inline std::string_view Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

inline bool IsBlankLine(std::string_view line) { return Trim(line).empty(); }

// The name in a header line, one whose first non-blank character is '['.
inline std::string_view HeaderName(std::string_view line) {
    std::string_view rest = Trim(line).substr(1);
    const std::size_t close = rest.rfind(']');
    if (close != std::string_view::npos) rest = rest.substr(0, close);
    return Trim(rest);
}

inline Entry SplitEntry(std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return {Trim(line), std::nullopt};
    std::string_view value = Trim(line.substr(eq + 1));
    // Single quotes too, as the Windows functions read them.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return {Trim(line.substr(0, eq)), value};
}

inline bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y && cp1251::FoldByte(x) != cp1251::FoldByte(y)) return false;
    }
    return true;
}

// Up to eight bytes of a name in one word, folded. ASCII, the usual case, folds
// eight bytes at once: the high bit of each byte says whether it lies in 'A'..'Z',
// and moved to 0x20 it makes the letter small.
inline std::uint64_t FoldedWord(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    if ((word & kHighs) == 0) {
        const std::uint64_t atLeastA = word + kOnes * (0x80 - 'A');
        const std::uint64_t pastZ = word + kOnes * (0x80 - 'Z' - 1);
        return word | ((atLeastA & ~pastZ & kHighs) >> 2);
    }
    std::uint64_t folded = 0;
    for (int j = 0; j < 64; j += 8) {
        folded |= std::uint64_t{cp1251::FoldByte(static_cast<unsigned char>(word >> j))} << j;
    }
    return folded;
}

// Bytes of a name as one number; the same bytes give the same number on every machine
// of one byte order, which is all a hash of this run needs.
template <class Word>
std::uint64_t LoadWord(const char* at) {
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Of the folded name, eight bytes to a step: a load looks up thousands of names.
// What is left over is read as two overlapping pieces rather than byte by byte: a
// loop of a varying few steps costs a mispredicted branch at its end. Names that
// differ only in case read the same pieces, so they hash alike.
inline std::uint32_t NameHash(std::string_view name) {
    constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
    const char* p = name.data();
    const std::size_t n = name.size();
    std::uint64_t h = kMix ^ n;
    // Each piece is multiplied on its own, so that the products need not wait for
    // one another; only a rotation and an xor chain them.
    const auto mix = [&](std::uint64_t word) { h = std::rotl(h, 27) ^ (FoldedWord(word) * kMix); };
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 <= n; i += 8) mix(LoadWord<std::uint64_t>(p + i));
        if (n % 8 != 0) mix(LoadWord<std::uint64_t>(p + n - 8));
    } else if (n >= 4) {
        mix(LoadWord<std::uint32_t>(p) | LoadWord<std::uint32_t>(p + n - 4) << 32);
    } else if (n >= 2) {
        mix(LoadWord<std::uint16_t>(p) | LoadWord<std::uint16_t>(p + n - 2) << 16);
    } else if (n == 1) {
        mix(static_cast<unsigned char>(p[0]));
    }
    h ^= h >> 29;
    h *= kMix;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace ini_syntax
