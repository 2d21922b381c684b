// Our Windows-1251 table and case folding held against Windows' own conversion
// functions, with the ANSI code page the differential tests rely on.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

#include "ini/Cp1251.h"

namespace {

constexpr UINT kCyrillic = 1251;

std::string Utf8(const wchar_t* wide, int length) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data(), n, nullptr, nullptr);
    return out;
}

// The byte Windows writes for the character, or none when the code page lacks it.
std::optional<char> WindowsByte(wchar_t c) {
    char byte = 0;
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(kCyrillic, WC_NO_BEST_FIT_CHARS, &c, 1, &byte, 1, nullptr, &usedDefault);
    if (n != 1 || usedDefault) return std::nullopt;
    return byte;
}

TEST(CodePage, TheAnsiCodePageIsCyrillic) {
    // Under Wine the ANSI code page follows the locale: run with LC_ALL=ru_RU.UTF-8
    // (scripts/test-windows.sh does), or the Cyrillic names below compare as Latin-1.
    ASSERT_EQ(GetACP(), kCyrillic);
}

TEST(CodePage, EveryByteDecodesAsWindowsDecodesIt) {
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        wchar_t wide[2] = {};
        const int n = MultiByteToWideChar(kCyrillic, 0, &byte, 1, wide, 2);
        ASSERT_EQ(n, 1) << "byte " << b;
        EXPECT_EQ(cp1251::Decode(std::string(1, byte)), Utf8(wide, 1)) << "byte " << b;
    }
}

TEST(CodePage, EveryCharacterEncodesAsWindowsEncodesIt) {
    for (unsigned c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;  // halves of surrogate pairs are no characters
        const wchar_t wide = static_cast<wchar_t>(c);
        const std::optional<char> theirs = WindowsByte(wide);
        const std::optional<std::string> ours = cp1251::Encode(Utf8(&wide, 1));
        ASSERT_EQ(ours.has_value(), theirs.has_value()) << "U+" << std::hex << c;
        if (ours) {
            EXPECT_EQ(*ours, std::string(1, *theirs)) << "U+" << std::hex << c;
        }
    }
}

TEST(CodePage, CharactersBeyondTheBasicPlaneHaveNoForm) {
    EXPECT_FALSE(cp1251::Encode("\xF0\x9F\x98\x80").has_value());  // an emoji
    EXPECT_FALSE(cp1251::Encode("\xF0\x90\x8C\xB0").has_value());  // a Gothic letter
}

// The profile functions of Windows compare names without case under the ANSI code
// page; CharLowerBuffA is that code page's case mapping.
TEST(CodePage, FoldingIsWindowsLowerCase) {
    for (int b = 0; b < 256; ++b) {
        char lowered = static_cast<char>(b);
        CharLowerBuffA(&lowered, 1);
        EXPECT_EQ(cp1251::FoldByte(static_cast<unsigned char>(b)), static_cast<unsigned char>(lowered)) << "byte " << b;
    }
}

}  // namespace
