// Another program rewrites the file in the instant between a save's last check and
// its replacement: by renaming its own new file in, by opening the old file then and
// writing into it a moment later, or by creating the file the save was about to
// create. Its text must survive, with the
// save's write on top.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "BeforePlacing.h"
#include "ScratchFolder.h"
#include "ini/IniFile.h"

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

// Another process opens the old file in that instant and writes into it a moment
// later: it has said so once its first try to open it is made (the system then holds
// its open until the save has let go of the file).
pid_t RewriteFromAnotherProcess(const fs::path& file) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child != 0) {
        char byte = 0;
        ::close(ready[1]);
        if (child > 0 && ::read(ready[0], &byte, 1) != 1) byte = 0;
        ::close(ready[0]);
        return child;
    }
    // Nothing of the saver's but the pipe: a copy of its descriptor on the file
    // would keep what the save holds on it alive in here.
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != ready[1]) ::close(fd);
    }
    int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (::write(ready[1], "r", 1) != 1) _exit(2);
    if (fd < 0) fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) _exit(3);
    ::usleep(20000);
    const std::string text = kOthers;
    if (::ftruncate(fd, 0) != 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(4);
    ::close(fd);
    _exit(0);
}

pid_t OtherProgram(const fs::path& file, Other other) {
    if (other == Other::RewritesTheOldFile) return RewriteFromAnotherProcess(file);
    const fs::path fresh = file.parent_path() / "server.new";
    WriteBytes(fresh, kOthers);
    fs::rename(fresh, file);  // the C++ library's rename: std::rename underneath, which the hook also sees
    return 0;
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
    pid_t other = 0;
    BeforeNextPlacing("OrvekS.ini", [&] {
        ran = true;
        other = OtherProgram(file, c.other);
    });
    ini.UpdateFile();
    BeforeNextPlacing({}, nullptr);
    ASSERT_TRUE(ran) << "the save replaced nothing";
    ASSERT_GE(other, 0);
    if (other > 0) {
        int status = 0;
        ASSERT_EQ(::waitpid(other, &status, 0), other);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other program's wait status " << status;
    }
    EXPECT_EQ(ReadBytes(file), "[S]\r\nA=2\r\n[T]\r\nB=7\r\n[U]\r\nC=1\r\n");
    EXPECT_EQ(NamesIn(folder.Path()), (std::set<std::string>{"OrvekS.ini"}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, AnotherProgramInTheLastInstant, testing::Values(
    InstantCase{"RenamesItsFileIn", Other::RenamesItsFileIn},
    InstantCase{"OpensTheOldFileAndWritesLater", Other::RewritesTheOldFile},
    InstantCase{"CreatesTheFile", Other::CreatesTheFile}),
    [](const testing::TestParamInfo<InstantCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
#endif
