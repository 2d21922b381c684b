// The flags chattr(1) sets on a server file (+S synchronous writes, +d no dump, +A no
// access times) say how the administrator wants the system to keep it: a save keeps
// them, on the new file or, where it cannot, by writing in place.
#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "ScratchFolder.h"
#include "SmallServer.h"
#include "config/ModemConfig.h"

namespace fs = std::filesystem;

namespace {

struct FlagCase {
    const char* name;
    int flag;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

// The file's flags, or nothing where the file system keeps none.
std::optional<int> FlagsOf(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    int flags = 0;
    const bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return ok ? std::optional(flags) : std::nullopt;
}

// Empty when set; otherwise why not.
std::string SetFlag(const fs::path& file, int flag) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    int flags = 0;
    std::string why;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        why = std::string("the file system keeps no file flags (") + std::strerror(errno) + ")";
    } else {
        flags |= flag;
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) {
            why = std::string("the file system or our rights refuse the flag (") + std::strerror(errno) + ")";
        }
    }
    ::close(fd);
    return why;
}

class FileFlags : public testing::TestWithParam<FlagCase> {};

TEST_P(FileFlags, AreKeptByTheSave) {
    const FlagCase& c = GetParam();
    ScratchFolder folder;
    small_server::WriteTo(folder.Path());
    const fs::path modems = folder / kModemFileName;
    if (const std::string why = SetFlag(modems, c.flag); !why.empty()) GTEST_SKIP() << why;
    FolderSnapshot seen;
    ModemList list = small_server::LoadAndEdit(folder.Path(), seen);
    EXPECT_EQ(SaveMessage(list, folder.Path(), seen), "");
    EXPECT_EQ(ReadBytes(modems), small_server::ModemsAfter());
    const std::optional<int> flags = FlagsOf(modems);
    ASSERT_TRUE(flags.has_value());
    EXPECT_EQ(*flags & c.flag, c.flag) << "the flag was dropped";
    EXPECT_EQ(NamesIn(folder.Path()), (std::set<std::string>{kModemFileName, kChannelFileName}));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, FileFlags, testing::Values(
    FlagCase{"SynchronousWrites", FS_SYNC_FL},
    FlagCase{"NoDump", FS_NODUMP_FL},
    FlagCase{"NoAccessTimes", FS_NOATIME_FL},
    FlagCase{"AllThree", FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL}),
    [](const testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
#endif
