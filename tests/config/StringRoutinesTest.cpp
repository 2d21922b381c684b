#include <gtest/gtest.h>

#include "config/StringRoutines.h"

namespace {

struct TrimCase {
    const char* text;
    const char* ch;
    const char* expected;
};

class TrimCharTest : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimCharTest, RemovesEveryLeadingAndTrailingOccurrence) {
    const TrimCase& c = GetParam();
    EXPECT_EQ(TrimChar(c.text, c.ch), c.expected) << "text '" << c.text << "' ch '" << c.ch << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Table, TrimCharTest,
    testing::Values(
        TrimCase{"C:\\Orvek\\", "\\", "C:\\Orvek"},
        TrimCase{"C:\\Orvek\\\\\\", "\\", "C:\\Orvek"},
        TrimCase{"\\\\server\\share\\", "\\", "server\\share"},  // both ends, inner ones stay
        TrimCase{"\\a", "\\", "a"},
        TrimCase{"a\\", "\\", "a"},
        TrimCase{"\\", "\\", ""},
        TrimCase{"\\\\\\\\", "\\", ""},
        TrimCase{"", "\\", ""},
        TrimCase{"abc", "\\", "abc"},
        TrimCase{"a\\b", "\\", "a\\b"},
        TrimCase{"xxaxx", "x", "a"},
        TrimCase{"xxaxx", "xx", "xxaxx"},  // only a one-character ch matches
        TrimCase{"  a  ", "", "  a  "},
        TrimCase{"XaX", "x", "XaX"},       // byte for byte: case counts
        TrimCase{"ёлкаё", "ё", "лка"},     // one character of the code page, two bytes here
        TrimCase{"ёлкаЁ", "ё", "лкаЁ"},
        TrimCase{"\xd1\x91", "\xd1", "\xd1\x91"}));  // half a character is no character

}  // namespace
