// A server file that opens with a UTF-8 byte-order mark (a text editor's save): what
// the Windows functions under Wine make of it, and that we refuse it with a reason
// instead of loading it without its first section.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "TempDir.h"
#include "WindowsProfile.h"
#include "ini/IniError.h"
#include "ini/IniFile.h"

namespace {

// UTF-8 throughout, the header of the first section on the mark's line.
const std::string kUtf8WithMark = "\xEF\xBB\xBF[Модем 1]\r\nPort=1\r\n[Channels\\Com1]\r\nModem=Модем 1\r\n";

TEST(Utf8ByteOrderMark, WineReadsItAsUtf8AndWeRefuseIt) {
    TempDir dir;
    const std::filesystem::path file = dir / "Modems.ini";
    WriteBytes(file, kUtf8WithMark);

    // Wine takes the mark for what it is and reads UTF-8 text: the first section is
    // there, with its Cyrillic name. (Windows 10 takes the mark as bytes of the
    // first line and does not see that section at all.)
    const std::vector<std::string> theirs = WindowsProfile(file).SectionNames();
    EXPECT_EQ(theirs, (std::vector<std::string>{"Модем 1", "Channels\\Com1"}));

    IniFile ours(file);
    try {
        ours.CheckReadable();
        FAIL() << "a file with a UTF-8 byte-order mark was taken for readable";
    } catch (const IniError& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to read " + file.string() +
                                             ": the file is UTF-8 text with a byte-order mark, which this "
                                             "program does not write");
    }
    ours.WriteString("Channels\\Com1", "RingCount", "3");
    EXPECT_THROW(ours.UpdateFile(), IniError);
    EXPECT_EQ(ReadBytes(file), kUtf8WithMark);
}

}  // namespace
