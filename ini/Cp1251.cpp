#include "ini/Cp1251.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "ini/Utf8.h"

// Our own table rather than iconv or ICU: glibc's iconv rejects the byte 0x98, which
// the code page leaves undefined, so a file holding it could not be read back
// unchanged; the Windows build has no ICU and no iconv. Windows itself maps 0x98 to
// U+0098, and so do we, which makes every byte value round-trip.
namespace cp1251 {
namespace {

// clang-format off
constexpr std::array<char16_t, 128> kHigh = {
    // 0x80
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    // 0x90
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    // 0xA0
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    // 0xB0
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0..0xFF: А..я in Unicode order
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
// clang-format on

using Reverse = std::array<std::pair<char16_t, unsigned char>, 128>;

constexpr Reverse MakeReverse() {
    Reverse r{};
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        r[i] = {kHigh[i], static_cast<unsigned char>(0x80 + i)};
    }
    std::sort(r.begin(), r.end());
    return r;
}

constexpr Reverse kReverse = MakeReverse();

std::optional<unsigned char> ByteOf(char32_t c) {
    if (c < 0x80) return static_cast<unsigned char>(c);
    if (c >= 0x0410 && c <= 0x044F) return static_cast<unsigned char>(c - 0x0410 + 0xC0);  // А..я
    const auto it = std::lower_bound(kReverse.begin(), kReverse.end(), c,
                                     [](const auto& entry, char32_t v) { return entry.first < v; });
    if (it == kReverse.end() || it->first != c) return std::nullopt;
    return it->second;
}

// Upper case to lower case, as the Cyrillic code page pairs its letters.
constexpr std::array<unsigned char, 256> MakeFold() {
    std::array<unsigned char, 256> f{};
    for (int b = 0; b < 256; ++b) f[b] = static_cast<unsigned char>(b);
    for (int b = 'A'; b <= 'Z'; ++b) f[b] = static_cast<unsigned char>(b + 0x20);
    for (int b = 0xC0; b <= 0xDF; ++b) f[b] = static_cast<unsigned char>(b + 0x20);
    // clang-format off
    constexpr unsigned char pairs[][2] = {
        {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
        {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
        {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
    };
    // clang-format on
    for (const auto& p : pairs) f[p[0]] = p[1];
    return f;
}

constexpr std::array<unsigned char, 256> MakeCasePartner() {
    const std::array<unsigned char, 256> fold = MakeFold();
    std::array<unsigned char, 256> p{};
    for (int b = 0; b < 256; ++b) p[b] = static_cast<unsigned char>(b);
    for (int b = 0; b < 256; ++b) {
        if (fold[b] == b) continue;
        p[b] = fold[b];
        p[fold[b]] = static_cast<unsigned char>(b);
    }
    return p;
}

}  // namespace

// Declared extern in the header, so these constants are the ones all files see.
constexpr std::array<unsigned char, 256> kFoldTable = MakeFold();
constexpr std::array<unsigned char, 256> kCasePartnerTable = MakeCasePartner();

std::string Decode(std::string_view bytes) {
    // ASCII is the same in both, so it is copied a run at a time.
    if (utf8::IsAscii(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t run = pos;
        while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) ++run;
        out.append(bytes.substr(pos, run - pos));
        if (run == bytes.size()) break;
        utf8::Append(out, kHigh[static_cast<unsigned char>(bytes[run]) - 0x80]);
        pos = run + 1;
    }
    return out;
}

namespace {

// Character by character, for text that is not all ASCII.
std::optional<std::string> EncodeEach(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto c = utf8::Next(utf8, pos);
        if (!c) return std::nullopt;
        const auto b = ByteOf(*c);
        if (!b) return std::nullopt;
        out += static_cast<char>(*b);
    }
    return out;
}

}  // namespace

std::optional<std::string> Encode(std::string_view utf8) {
    if (utf8::IsAscii(utf8)) return std::string(utf8);
    return EncodeEach(utf8);
}

std::optional<std::string_view> EncodeView(std::string_view utf8, std::string& storage) {
    if (utf8::IsAscii(utf8)) return utf8;
    std::optional<std::string> bytes = EncodeEach(utf8);
    if (!bytes) return std::nullopt;
    storage = std::move(*bytes);
    return storage;
}

bool HasForm(std::string_view utf8) { return Encode(utf8).has_value(); }

std::optional<std::string> FoldedName(std::string_view utf8) {
    std::optional<std::string> bytes = Encode(utf8);
    if (bytes) {
        for (char& c : *bytes) c = static_cast<char>(FoldByte(static_cast<unsigned char>(c)));
    }
    return bytes;
}

std::string FoldedOrAsIs(std::string_view utf8) { return FoldedName(utf8).value_or(std::string(utf8)); }

}  // namespace cp1251
