/*
 * Checks the conversion between Windows-1251 bytes and UTF-8 text in both directions, and the case
 * folding of single bytes. Round trips over all 256 bytes show that no two share a character, and
 * a table then pins chosen bytes to their exact characters. Text without a Windows-1251 form must
 * be refused by each of the three encoding calls alike. Folding is compared for every pair of
 * bytes against a hand-written list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "ini/Cp1251.h"

namespace {

// The count of 1 keeps byte 0 as a string of one NUL; built from a C string it would be empty.
std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

TEST(Cp1251, EveryByteRoundTripsToADistinctCharacter) {
    std::set<std::string> seen;
    for (int b = 0; b < 256; ++b) {
        const std::string text = cp1251::Decode(Byte(b));
        EXPECT_TRUE(seen.insert(text).second) << "byte " << b << " shares its character";
        // Encode returns an optional, so a refusal fails this comparison as surely as a wrong byte
        // does.
        EXPECT_EQ(cp1251::Encode(text), Byte(b)) << "byte " << b;
    }
}

// The text begins with byte 0, so a conversion that stopped at a NUL would lose everything.
TEST(Cp1251, AllBytesInOneTextRoundTrip) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    EXPECT_EQ(cp1251::Encode(cp1251::Decode(bytes)), bytes);
}

struct Mapping {
    int byte;
    const char* utf8;
};

class Cp1251Mapping : public testing::TestWithParam<Mapping> {};

TEST_P(Cp1251Mapping, MatchesTheWindowsCodePage) {
    const Mapping m = GetParam();
    EXPECT_EQ(cp1251::Decode(Byte(m.byte)), m.utf8);
    EXPECT_EQ(cp1251::Encode(m.utf8), Byte(m.byte));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, Cp1251Mapping, testing::Values(
    Mapping{0x41, "A"}, Mapping{0x7F, "\x7F"},
    Mapping{0x80, "Ђ"}, Mapping{0x81, "Ѓ"}, Mapping{0x82, "‚"}, Mapping{0x88, "€"},
    Mapping{0x8F, "Џ"}, Mapping{0x90, "ђ"}, Mapping{0x97, "—"},
    Mapping{0x98, "\xC2\x98"},  // undefined in the code page; Windows keeps it as U+0098
    Mapping{0x99, "™"}, Mapping{0x9F, "џ"}, Mapping{0xA0, "\xC2\xA0"}, Mapping{0xA5, "Ґ"},
    Mapping{0xA8, "Ё"}, Mapping{0xAD, "\xC2\xAD"}, Mapping{0xB4, "ґ"}, Mapping{0xB8, "ё"},
    Mapping{0xB9, "№"}, Mapping{0xBF, "ї"}, Mapping{0xC0, "А"}, Mapping{0xDF, "Я"},
    Mapping{0xE0, "а"}, Mapping{0xFF, "я"}));
// clang-format on

TEST(Cp1251, DecodesMixedText) { EXPECT_EQ(cp1251::Decode("Com1 (\xE7\xE0\xED\xFF\xF2)"), "Com1 (занят)"); }

class Cp1251Refusal : public testing::TestWithParam<const char*> {};

// One bad sequence refuses the whole text: "ok\xFF" has no form although its first two characters
// do.
TEST_P(Cp1251Refusal, HasNoForm) {
    EXPECT_FALSE(cp1251::Encode(GetParam()).has_value());
    EXPECT_FALSE(cp1251::HasForm(GetParam()));
    std::string storage;
    EXPECT_FALSE(cp1251::EncodeView(GetParam(), storage).has_value());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, Cp1251Refusal, testing::Values(
    "日本", "Modem 😀", "é", "Ā",
    "\xC3",              // cut short
    "\x80",              // a continuation byte alone
    "\xC0\x80",          // overlong NUL
    "\xE0\x80\xAF",      // overlong '/'
    "\xED\xA0\x80",      // a surrogate
    "\xF4\x90\x80\x80",  // past U+10FFFF
    "ok\xFF"));
// clang-format on

TEST(Cp1251, EncodesAsciiAndCyrillic) {
    // Five Cyrillic letters of two bytes each and two ASCII characters: 12 bytes of UTF-8 become
    // 7.
    EXPECT_EQ(cp1251::Encode("Модем 1"), "\xCC\xEE\xE4\xE5\xEC 1");
    // Empty text encodes to an empty value, which is not the same as a refusal.
    EXPECT_EQ(cp1251::Encode(""), "");
}

// The view gives Encode's bytes: ASCII text is its own form, anything else lies in
// the storage, and a storage holding an earlier text does not show through.
TEST(Cp1251, EncodedViewsGiveEncodesBytes) {
    // Each text is a std::string that outlives its view, because the view may point into it.
    for (const std::string text : {"", "Modem 1", "Модем 1", "\x7F\x01 ok", "ёЁ", "Com1 (занят)"}) {
        std::string storage = "left over from an earlier text";
        const std::optional<std::string_view> view = cp1251::EncodeView(text, storage);
        ASSERT_TRUE(view.has_value()) << text;
        EXPECT_EQ(*view, cp1251::Encode(text).value()) << text;
        const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
        // Compares addresses, not contents: an ASCII view must start at the text itself, with no
        // copy made. Empty text counts as ASCII here, since all_of is true of an empty range.
        EXPECT_EQ(view->data() == text.data(), ascii) << text;
    }
}

// Exactly these bytes fold together; every other byte is its own.
std::set<std::pair<int, int>> ExpectedCasePairs() {
    // Each pair has its smaller byte first, the order in which the folding test looks them up.
    std::set<std::pair<int, int>> pairs;
    for (int b = 'A'; b <= 'Z'; ++b) pairs.insert({b, b + 0x20});
    // The main Cyrillic letters lie 0x20 apart like the Latin ones: 0xC0 pairs with 0xE0, 0xDF
    // with 0xFF.
    for (int b = 0xC0; b <= 0xDF; ++b) pairs.insert({b, b + 0x20});
    // These follow no single distance: 0x80 and 0x90 are 0x10 apart, 0x81 and 0x83 only 2.
    for (const auto& p : {std::pair{0x80, 0x90},
                          {0x81, 0x83},
                          {0x8A, 0x9A},
                          {0x8C, 0x9C},
                          {0x8D, 0x9D},
                          {0x8E, 0x9E},
                          {0x8F, 0x9F},
                          {0xA1, 0xA2},
                          {0xA3, 0xBC},
                          {0xA5, 0xB4},
                          {0xA8, 0xB8},
                          {0xAA, 0xBA},
                          {0xAF, 0xBF},
                          {0xB2, 0xB3},
                          {0xBD, 0xBE}}) {
        pairs.insert(p);
    }
    return pairs;
}

TEST(Cp1251, FoldsExactlyTheCodePagesCasePairs) {
    const auto pairs = ExpectedCasePairs();
    for (int a = 0; a < 256; ++a) {
        for (int b = a + 1; b < 256; ++b) {
            const bool folded =
                cp1251::FoldByte(static_cast<unsigned char>(a)) == cp1251::FoldByte(static_cast<unsigned char>(b));
            // Fails for a missing pair and for an extra one. Only equality is compared, so which
            // byte of a pair FoldByte returns is left open.
            EXPECT_EQ(folded, pairs.count({a, b}) == 1) << std::hex << a << " and " << b;
        }
    }
}

}  // namespace
