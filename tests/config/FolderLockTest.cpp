// One editor per server folder: the second to open a folder learns who holds it, a
// holder that ends (cleanly or killed) leaves the folder free, and the lock file is
// never reached through a link.
#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "TestFolder.h"
#include "config/FolderLock.h"

namespace fs = std::filesystem;
using Outcome = FolderLock::Outcome;

namespace {

// Both locks live in this one process, so the refusal shows that a lock belongs to the object that
// took it and not to the process. For the same reason the holder that the second one names is this
// very process.
TEST(FolderLock, TheSecondEditorIsToldWhoHoldsTheFolder) {
    TestFolder folder;
    FolderLock first;
    ASSERT_EQ(first.Take(folder.Path()), Outcome::Taken);
    FolderLock second;

    EXPECT_EQ(second.Take(folder.Path()), Outcome::HeldByAnother);

    const FolderHolder me = FolderLock::ThisProcess();
    EXPECT_EQ(second.Holder(), me);
    EXPECT_FALSE(me.machine.empty());
    EXPECT_FALSE(me.program.empty());
    EXPECT_NE(me.process, 0u);
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(fs::is_regular_file(folder.Path() / kLockFileName));
}

// `second` is declared outside the inner block so that it outlives `first`. The folder passes on
// by Release twice, then `first` takes it once more and only its destructor gives it up.
TEST(FolderLock, AReleasedOrDestroyedLockLeavesTheFolderFree) {
    TestFolder folder;
    FolderLock second;
    {
        FolderLock first;
        ASSERT_EQ(first.Take(folder.Path()), Outcome::Taken);
        first.Release();
        ASSERT_EQ(second.Take(folder.Path()), Outcome::Taken);
        second.Release();
        ASSERT_EQ(first.Take(folder.Path()), Outcome::Taken);
    }
    EXPECT_EQ(second.Take(folder.Path()), Outcome::Taken);
    // A lock that was granted names no holder, as there is nobody else to tell of.
    EXPECT_EQ(second.Holder(), FolderHolder{});
}

TEST(FolderLock, OtherFoldersAreNotHeld) {
    TestFolder one;
    TestFolder two;
    FolderLock first;
    FolderLock second;
    ASSERT_EQ(first.Take(one.Path()), Outcome::Taken);
    EXPECT_EQ(second.Take(two.Path()), Outcome::Taken);
}

TEST(FolderLock, TheLockFileSaysWhoHoldsIt) {
    const FolderHolder holder{"СЕРВЕР-1", "OrvekConfig.exe", 4242};
    EXPECT_EQ(FolderLock::Parse(FolderLock::Describe(holder)), holder);
    // A missing line leaves its field empty, here the program, and text with none of the lines
    // gives a default holder and no error.
    EXPECT_EQ(FolderLock::Parse("machine=A\r\nprocess=17\r\n"), (FolderHolder{"A", "", 17}));
    EXPECT_EQ(FolderLock::Parse("garbage"), FolderHolder{});
}

#ifndef _WIN32
// A holder killed outright: the system drops its lock with the process.
TEST(FolderLock, AKilledHolderLeavesNothingHeld) {
    TestFolder folder;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports its result as one byte and then sleeps for good. It ends by the
        // signal, so no destructor runs and no Release takes its record away.
        FolderLock lock;
        const char taken = lock.Take(folder.Path()) == Outcome::Taken ? 't' : 'n';
        if (::write(ready[1], &taken, 1) != 1) _exit(1);
        for (;;) ::pause();
    }
    char taken = 0;
    // The read blocks until the child has tried the lock, so the parent's own attempt cannot come
    // first.
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ASSERT_EQ(taken, 't');
    FolderLock mine;
    EXPECT_EQ(mine.Take(folder.Path()), Outcome::HeldByAnother);
    EXPECT_EQ(mine.Holder().process, static_cast<std::uint64_t>(child));

    ::kill(child, SIGKILL);
    int status = 0;
    // The wait has to come before the next attempt: once the child is reaped, the system has
    // closed its files and dropped its lock.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(ready[0]);
    ::close(ready[1]);

    EXPECT_EQ(mine.Take(folder.Path()), Outcome::Taken);
    // The new holder's record has to replace the killed child's, or a third editor would be told
    // of a process that is gone.
    EXPECT_EQ(FolderLock::Parse(ReadBytes(folder.Path() / kLockFileName).value()), FolderLock::ThisProcess());
}

TEST(FolderLock, ALockFileThatIsALinkIsNeitherFollowedNorWritten) {
    TestFolder folder;
    TestFolder elsewhere;
    const fs::path target = elsewhere.Path() / "passwd";
    WriteBytes(target, "root:x:0:0\n");
    fs::create_symlink(target, folder.Path() / kLockFileName);
    FolderLock lock;

    EXPECT_EQ(lock.Take(folder.Path()), Outcome::Unavailable);

    EXPECT_EQ(ReadBytes(target), "root:x:0:0\n");
    EXPECT_TRUE(fs::is_symlink(folder.Path() / kLockFileName));
}

TEST(FolderLock, AFolderThatTakesNoNewFileHasNoLock) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes any folder";
    TestFolder folder;
    fs::permissions(folder.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    FolderLock lock;
    EXPECT_EQ(lock.Take(folder.Path()), Outcome::Unavailable);
    fs::permissions(folder.Path(), fs::perms::owner_all);
}
#endif

}  // namespace
