// Another program rewrites the file in the instant between a save's last check and
// its replacement: by renaming its own new file in, by rewriting the old file, or by
// creating the file the save was about to create. Its text must survive, with the
// save's write on top.
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "BeforePlacing.h"
#include "ScratchFolder.h"
#include "config/IniFile.h"

namespace fs = std::filesystem;

namespace {

enum class Other { RenamesItsFileIn, RewritesTheOldFile, CreatesTheFile };

struct InstantCase {
    const char* name;
    Other other;
};

void PrintTo(const InstantCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kBefore = "[S]\r\nA=1\r\n[T]\r\nB=1\r\n";
constexpr const char* kOthers = "[S]\r\nA=1\r\n[T]\r\nB=7\r\n[U]\r\nC=1\r\n";

void OtherProgram(const fs::path& file, Other other) {
    if (other == Other::RewritesTheOldFile) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::string text = kOthers;
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
        return;
    }
    const fs::path fresh = file.parent_path() / "server.new";
    WriteBytes(fresh, kOthers);
    fs::rename(fresh, file);  // the C++ library's rename: std::rename underneath, which the hook also sees
}

class AnotherProgramInTheLastInstant : public testing::TestWithParam<InstantCase> {};

TEST_P(AnotherProgramInTheLastInstant, KeepsItsTextAndGetsTheSavesWriteOnTop) {
    const InstantCase& c = GetParam();
    ScratchFolder folder;
    const fs::path file = folder / "OrvekS.ini";
    if (c.other != Other::CreatesTheFile) WriteBytes(file, kBefore);
    IniFile ini(file);
    ini.WriteString("S", "A", "2");
    bool ran = false;
    BeforeNextPlacing("OrvekS.ini", [&] {
        ran = true;
        OtherProgram(file, c.other);
    });
    ini.UpdateFile();
    BeforeNextPlacing({}, nullptr);
    ASSERT_TRUE(ran) << "the save replaced nothing";
    EXPECT_EQ(ReadBytes(file), "[S]\r\nA=2\r\n[T]\r\nB=7\r\n[U]\r\nC=1\r\n");
    EXPECT_EQ(NamesIn(folder.Path()), (std::set<std::string>{"OrvekS.ini"}));
}

INSTANTIATE_TEST_SUITE_P(Table, AnotherProgramInTheLastInstant, testing::Values(
    InstantCase{"RenamesItsFileIn", Other::RenamesItsFileIn},
    InstantCase{"RewritesTheOldFile", Other::RewritesTheOldFile},
    InstantCase{"CreatesTheFile", Other::CreatesTheFile}),
    [](const testing::TestParamInfo<InstantCase>& info) { return std::string(info.param.name); });

}  // namespace
#endif
