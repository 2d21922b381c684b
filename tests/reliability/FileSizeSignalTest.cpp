// A save under a file-size limit (`ulimit -f` below the file's new size) is refused
// like one on a full disk: the process lives on with its edits, and the files are
// as they were. Without the program's own set-up the signal of the limit would end
// it, so the save runs in a child that starts with the signal's default.
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "SmallServer.h"
#include "ini/platform/FileSizeSignal.h"

namespace {

enum Verdict { kRefusedLikeAFullDisk = 0, kSavedOrOtherMessage = 1, kNoLimit = 2 };

TEST(FileSizeSignal, ASaveBeyondTheLimitIsRefusedNotFatal) {
    ScratchFolder folder;
    small_server::WriteTo(folder.Path());
    FolderSnapshot seen;
    ModemList list = small_server::LoadAndEdit(folder.Path(), seen);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        ini_platform::ReportFileSizeLimitAsWriteError();
        struct rlimit limit {};
        if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(kNoLimit);
        limit.rlim_cur = 64;  // below either file's size
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(kNoLimit);
        const std::string message = SaveMessage(list, folder.Path(), seen);
        _exit(message == UnableToWrite(folder / kModemFileName) ? kRefusedLikeAFullDisk : kSavedOrOtherMessage);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kRefusedLikeAFullDisk);
    EXPECT_EQ(ReadBytes(folder / kModemFileName), small_server::ModemsBefore());
    EXPECT_EQ(ReadBytes(folder / kChannelFileName), small_server::ChannelsBefore());
}

}  // namespace
#endif  // _WIN32
