// A value with blanks at its ends or in quotes is written between double quotes
// (IniValueText); the Windows profile functions must read it back exactly as we
// do, whoever wrote the line: we, or the functions themselves.
#include <gtest/gtest.h>

#include <string>

#include "FileBytes.h"
#include "TempDir.h"
#include "WindowsProfile.h"
#include "ini/Cp1251.h"
#include "ini/IniFile.h"
#include "ini/IniValueText.h"

namespace {

// The key is already there with a value that no case uses, so a write that did nothing shows up as
// ATDP.
constexpr const char* kFile = "[Modem 1]\r\nPort=1\r\nCmdDialPrefix=ATDP\r\n";

// Texts are UTF-8, as both readers return them; only the file holds Windows-1251.
struct QuotedCase {
    const char* label;
    std::string value;
    std::string written;  // the line's text after '='
};

// GoogleTest finds this by the argument's type and prints the label where it would otherwise dump
// the object.
void PrintTo(const QuotedCase& c, std::ostream* os) { *os << c.label; }

class QuotedWrite : public testing::TestWithParam<QuotedCase> {
protected:
    // GoogleTest makes a new fixture for each test and parameter, so no case shares its TempDir
    // object with another.
    TempDir dir_;
};

TEST_P(QuotedWrite, WeWriteItAndBothReadItBackExactly) {
    const QuotedCase& c = GetParam();
    // Checks the quoting by itself first, so a wrong text is told apart from a wrong write or
    // read.
    EXPECT_EQ(IniValueText(c.value), c.written);
    const auto file = dir_ / "ours.ini";
    WriteBytes(file, kFile);
    {
        // The block ends the object's life before the file is read back.
        IniFile ours(file);
        ours.WriteString("Modem 1", "CmdDialPrefix", IniValueText(c.value));
        ours.UpdateFile();
    }
    // Compares the whole file, so a change to the header or to Port fails as well. For the value
    // "ATDT " the last line is CmdDialPrefix="ATDT ".
    EXPECT_EQ(ReadBytes(file), "[Modem 1]\r\nPort=1\r\nCmdDialPrefix=" + cp1251::Encode(c.written).value() + "\r\n");
    // The default tells a missing key from an empty value, which matters for the Empty case.
    EXPECT_EQ(WindowsProfile(file).ReadString("Modem 1", "CmdDialPrefix", "<none>"), c.value);
    // A new IniFile reads what is on disk, not what the writing object remembers.
    EXPECT_EQ(IniFile(file).ReadString("Modem 1", "CmdDialPrefix", "<none>"), c.value);
}

TEST_P(QuotedWrite, TheWindowsFunctionsWriteItAndBothReadItBackExactly) {
    const QuotedCase& c = GetParam();
    const auto file = dir_ / "theirs.ini";
    WriteBytes(file, kFile);
    {
        WindowsProfile theirs(file);
        // Stops the test when the write fails, since the reads below would then only report the
        // old value.
        ASSERT_TRUE(theirs.WriteString("Modem 1", "CmdDialPrefix", IniValueText(c.value)));
        // The profile functions may keep written lines in a cache; IniFile reads the file itself
        // and needs them there.
        theirs.Flush();
    }
    // Only the answers are compared, not the bytes, because Wine may lay out the whole file anew
    // on a write.
    EXPECT_EQ(WindowsProfile(file).ReadString("Modem 1", "CmdDialPrefix", "<none>"), c.value);
    EXPECT_EQ(IniFile(file).ReadString("Modem 1", "CmdDialPrefix", "<none>"), c.value);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, QuotedWrite,
    testing::Values(QuotedCase{"TrailingBlank", "ATDT ", "\"ATDT \""},
                    QuotedCase{"LeadingBlanks", "  ATDT", "\"  ATDT\""},
                    QuotedCase{"TabsAtBothEnds", "\tATDT\t", "\"\tATDT\t\""},
                    QuotedCase{"VerticalTab", "ATDT\v", "\"ATDT\v\""},
                    QuotedCase{"FormFeed", "\fATDT", "\"\fATDT\""},
                    QuotedCase{"EndOfFileMark", "ATDT\x1A", "\"ATDT\x1A\""},
                    QuotedCase{"BlanksOnly", "   ", "\"   \""},
                    QuotedCase{"DoubleQuotesAround", "\"AT\"", "\"\"AT\"\""},
                    QuotedCase{"SingleQuotesAround", "'AT'", "\"'AT'\""},
                    QuotedCase{"TwoDoubleQuotes", "\"\"", "\"\"\"\""},
                    QuotedCase{"TwoSingleQuotes", "''", "\"''\""},
                    QuotedCase{"QuotesInsideBlanks", " \"AT\" ", "\" \"AT\" \""},
                    QuotedCase{"CyrillicWithABlank", "Модем ", "\"Модем \""},
                    // No quoting needed: these read back as written.
                    QuotedCase{"OneQuote", "\"", "\""},
                    QuotedCase{"MismatchedQuotes", "\"AT'", "\"AT'"},
                    QuotedCase{"InnerQuotes", "AT\"D\"T", "AT\"D\"T"},
                    QuotedCase{"InnerBlanks", "AT DT", "AT DT"},
                    // 0xA0 in the code page: no blank to either reader.
                    QuotedCase{"NoBreakSpaceAtTheEnd", "ATDT\u00A0", "ATDT\u00A0"},
                    QuotedCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<QuotedCase>& info) { return std::string(info.param.label); });
// clang-format on

}  // namespace
