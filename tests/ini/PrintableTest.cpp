#include <gtest/gtest.h>

#include <string>

#include "ini/Utf8.h"

namespace {

struct PrintableCase {
    const char* label;
    std::string text;
    std::string shown;
};

class PrintableTest : public testing::TestWithParam<PrintableCase> {};

// A message quotes a name or key on one line, and every byte of it stays visible.
TEST_P(PrintableTest, SpellsOutWhatALineCannotShow) { EXPECT_EQ(utf8::Printable(GetParam().text), GetParam().shown); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, PrintableTest,
    testing::Values(PrintableCase{"Plain", "Модем 1", "Модем 1"},
                    PrintableCase{"LineBreaks", "a\r\nb", "a\\r\\nb"},
                    PrintableCase{"Tab", "a\tb", "a\\tb"},
                    PrintableCase{"ControlAndNul", std::string("a\x01\0b", 4), "a\\x01\\x00b"},
                    PrintableCase{"NotUtf8", "a\xff\xc3", "a\\xFF\\xC3"},
                    PrintableCase{"CutSequenceBeforeAscii", "\xd0z", "\\xD0z"}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

}  // namespace
