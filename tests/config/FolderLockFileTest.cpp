// The lock file itself: whatever another user planted under its name is neither
// followed, written nor cut, and the folder is then said to have no lock; a lock
// that is released takes its file with it, without ever letting two editors hold
// one folder at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "TestFolder.h"
#include "config/FolderLock.h"
#ifndef _WIN32
#include "Unprivileged.h"
#endif

namespace fs = std::filesystem;
using Outcome = FolderLock::Outcome;

namespace {

fs::path LockFile(const TestFolder& folder) { return folder.Path() / kLockFileName; }

TEST(FolderLockFile, ANormalEndTakesTheLockFileWithIt) {
    TestFolder folder;
    {
        FolderLock lock;
        ASSERT_EQ(lock.Take(folder.Path()), Outcome::Taken);
        ASSERT_TRUE(fs::is_regular_file(LockFile(folder)));
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(LockFile(folder))));

    FolderLock again;
    ASSERT_EQ(again.Take(folder.Path()), Outcome::Taken);
    again.Release();
    EXPECT_FALSE(fs::exists(fs::symlink_status(LockFile(folder))));
}

// What a holder killed outright left is taken over, and goes at our end.
TEST(FolderLockFile, ARecordLeftBehindIsReusedAndRemoved) {
    TestFolder folder;
    WriteBytes(LockFile(folder), FolderLock::Describe({"OTHER", "OrvekConfig", 99}));
    FolderLock lock;
    ASSERT_EQ(lock.Take(folder.Path()), Outcome::Taken);
    // Read as a second editor reads it (Windows lets no reader in that would not
    // share the file's removal).
    FolderLock second;
    EXPECT_EQ(second.Take(folder.Path()), Outcome::HeldByAnother);
    EXPECT_EQ(second.Holder(), FolderLock::ThisProcess());
    lock.Release();
    EXPECT_FALSE(fs::exists(fs::symlink_status(LockFile(folder))));
}

// A lock file inflated by someone is neither read whole nor believed, nor cut:
// it is no record of ours.
TEST(FolderLockFile, AnInflatedLockFileIsNotReadWholeNorCut) {
    TestFolder folder;
    constexpr std::uintmax_t kInflated = std::uintmax_t{8} << 30;
    WriteBytes(LockFile(folder), FolderLock::Describe({"OTHER", "OrvekConfig", 99}));
    fs::resize_file(LockFile(folder), kInflated);  // sparse: no disk used
    {
        FolderLock first;
        ASSERT_EQ(first.Take(folder.Path()), Outcome::Taken);
        FolderLock second;
        EXPECT_EQ(second.Take(folder.Path()), Outcome::HeldByAnother);
        EXPECT_EQ(second.Holder(), FolderHolder{});
    }
    EXPECT_EQ(fs::file_size(LockFile(folder)), kInflated);
}

// The same race between threads, each with its own lock (a lock belongs to its
// open file, not to the process): on Windows, where the file goes with its
// delete-on-close handle, as on Linux.
TEST(FolderLockFile, ThreadsRacingWithRemovalNeverHoldTogether) {
    TestFolder folder;
    constexpr int kTakers = 6;
    constexpr int kTakesEach = 100;
    std::atomic<int> holding{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> unavailable{0};
    std::vector<std::thread> takers;
    for (int t = 0; t < kTakers; ++t) {
        takers.emplace_back([&] {
            for (int taken = 0; taken < kTakesEach;) {
                FolderLock lock;
                const Outcome outcome = lock.Take(folder.Path());
                if (outcome == Outcome::Unavailable && unavailable.fetch_add(1) > 1000) return;
                if (outcome != Outcome::Taken) continue;
                ++taken;
                if (holding.fetch_add(1) != 0) overlaps.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                holding.fetch_sub(1);
            }
        });
    }
    for (std::thread& taker : takers) taker.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_LE(unavailable.load(), 1000);
    EXPECT_FALSE(fs::exists(fs::symlink_status(LockFile(folder))));
}

#ifndef _WIN32
struct Planted {
    const char* name;
    // Puts something under the lock file's name; `elsewhere` is a folder of its own.
    std::function<void(const fs::path& lockFile, const fs::path& elsewhere)> plant;
    Outcome expected;
};

void PrintTo(const Planted& p, std::ostream* os) { *os << p.name; }

constexpr std::string_view kOtherText = "root:x:0:0:root:/root:/bin/sh\n";

void PlantOtherFile(const fs::path& elsewhere) { WriteBytes(elsewhere / "passwd", kOtherText); }

// What the name leads to, byte for byte and by kind, to compare before and after.
struct Snapshot {
    fs::file_type type;
    std::optional<fs::path> linkTarget;
    std::optional<std::string> bytes;
    std::optional<std::string> otherBytes;
    std::uintmax_t otherLinks;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const fs::path& lockFile, const fs::path& elsewhere) {
    std::error_code ec;
    Snapshot s{fs::symlink_status(lockFile).type(), std::nullopt, std::nullopt, std::nullopt, 0};
    if (s.type == fs::file_type::symlink) s.linkTarget = fs::read_symlink(lockFile);
    if (s.type == fs::file_type::regular) s.bytes = ReadBytes(lockFile);
    s.otherBytes = ReadBytes(elsewhere / "passwd");
    s.otherLinks = fs::hard_link_count(elsewhere / "passwd", ec);
    return s;
}

class FolderLockPlanted : public ::testing::TestWithParam<Planted> {};

// Each is left exactly as it was, through taking the lock and releasing it.
TEST_P(FolderLockPlanted, IsLeftAsItWasAndSaysWhetherTheFolderIsLocked) {
    TestFolder folder;
    TestFolder elsewhere;
    PlantOtherFile(elsewhere.Path());
    GetParam().plant(LockFile(folder), elsewhere.Path());
    const Snapshot before = Take(LockFile(folder), elsewhere.Path());
    {
        FolderLock lock;
        EXPECT_EQ(lock.Take(folder.Path()), GetParam().expected);
        EXPECT_EQ(Take(LockFile(folder), elsewhere.Path()), before);
    }
    EXPECT_EQ(Take(LockFile(folder), elsewhere.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FolderLockPlanted,
    ::testing::Values(
        Planted{"HardLinkToAnotherFile",
                [](const fs::path& lock, const fs::path& other) { fs::create_hard_link(other / "passwd", lock); },
                Outcome::Unavailable},
        Planted{"SymbolicLink",
                [](const fs::path& lock, const fs::path& other) { fs::create_symlink(other / "passwd", lock); },
                Outcome::Unavailable},
        Planted{"DanglingLink",
                [](const fs::path& lock, const fs::path& other) { fs::create_symlink(other / "missing", lock); },
                Outcome::Unavailable},
        Planted{"Folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); },
                Outcome::Unavailable},
        Planted{"Fifo", [](const fs::path& lock, const fs::path&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); },
                Outcome::Unavailable},
        // Locked, but not ours to cut or remove.
        Planted{"SomeonesOwnFile", [](const fs::path& lock, const fs::path&) { WriteBytes(lock, "notes\n"); },
                Outcome::Taken}),
    [](const auto& info) { return std::string(info.param.name); });

// A lock file the superuser left that others may only read: nobody holds it, and
// nobody can, which the user must be told.
TEST(FolderLockFile, ALockFileOthersMayOnlyReadGivesNoLock) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to leave a file behind";
    TestFolder folder;
    fs::permissions(folder.Path(), fs::perms::all);
    WriteBytes(LockFile(folder), "");
    fs::permissions(LockFile(folder),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    Unprivileged nobody;
    ASSERT_TRUE(nobody.Active());
    FolderLock lock;
    EXPECT_EQ(lock.Take(folder.Path()), Outcome::Unavailable);
    lock.Release();
    EXPECT_TRUE(fs::exists(LockFile(folder)));
}

// Holders that come and go as fast as they can, each removing the file at its end:
// a taker that opened the file a holder then removed must not believe it holds the
// folder while the next holder of a new file does. Every holder marks itself in a
// shared count while it holds the lock.
TEST(FolderLockFile, TakersRacingWithRemovalNeverHoldTogether) {
    TestFolder folder;
    constexpr int kTakers = 6;
    constexpr int kTakesEach = 150;
    struct Shared {
        std::atomic<int> holding;
        std::atomic<int> overlaps;
    };
    void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    Shared* shared = new (memory) Shared{{0}, {0}};
    pid_t children[kTakers];
    for (pid_t& child : children) {
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child != 0) continue;
        for (int taken = 0; taken < kTakesEach;) {
            FolderLock lock;
            const Outcome outcome = lock.Take(folder.Path());
            if (outcome == Outcome::Unavailable) _exit(2);
            if (outcome != Outcome::Taken) continue;
            ++taken;
            if (shared->holding.fetch_add(1) != 0) shared->overlaps.fetch_add(1);
            ::usleep(100);
            shared->holding.fetch_sub(1);
        }
        _exit(0);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(shared->overlaps.load(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(LockFile(folder))));
    ::munmap(memory, sizeof(Shared));
}
#endif

}  // namespace
