// Saves written in place (the saver may write the file but not its folder) of a
// 390 KB file, killed with SIGKILL at random moments: the saver alone, or its whole
// process group. Every save gives a line near the file's start a value of another
// length, so that its write moves the whole rest of the file, and a write cut
// anywhere would leave a file that is neither text. After each kill, once whatever
// the saver left running has ended, the file must be exactly the text before or
// after one save (after a save that shortens it, the new text may be followed by
// blanks, until the file is cut to its length).
//
// ORVEK_INPLACE_KILLS sets the kills (150 unless told); ORVEK_INPLACE_KILL_SEED
// repeats a run's kill moments (timing still varies).
#ifdef __linux__
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "BigServer.h"
#include "OtherProgram.h"
#include "Privileges.h"
#include "ReportingChild.h"
#include "ScratchFolder.h"
#include "ini/IniFile.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
using Clock = std::chrono::steady_clock;

// Lengths change with every save, both ways: 5 to 11 letters and the number.
std::string NameOf(long save) {
    return "Orvek" + std::string(static_cast<std::size_t>(save % 7), 'x') + std::to_string(save);
}

// `text` with the first section's `Name` line given `value`.
std::string WithName(const std::string& text, const std::string& value) {
    const std::string key = "\r\nName=";
    const std::size_t from = text.find(key) + key.size();
    return std::string(text).replace(from, text.find('\r', from) - from, value);
}

// Processes that lose their parent come to this one while it lives, so that the test
// can wait for a writer the killed saver left running.
class OrphansComeHere {
public:
    OrphansComeHere() { ok_ = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0; }
    ~OrphansComeHere() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    bool Ok() const { return ok_; }

    // Waits (at most two seconds) until no child of this process is left; how many
    // there were.
    static int AwaitAll() {
        int reaped = 0;
        const Clock::time_point end = Clock::now() + std::chrono::seconds(2);
        while (Clock::now() < end) {
            int status = 0;
            const pid_t pid = ::waitpid(-1, &status, WNOHANG);
            if (pid > 0) {
                ++reaped;
            } else if (pid < 0 && errno == ECHILD) {
                return reaped;
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        return -1;
    }

private:
    bool ok_ = false;
};

// `OrvekS.ini` of `text` in a folder that takes no new files from the saver (nobody,
// when the test runs as root): a save writes it in place.
void WriteForTheSaver(const ScratchFolder& folder, const std::string& text) {
    WriteBytes(folder / "OrvekS.ini", text);
    if (RunningAsRoot()) {
        AsUnprivileged::GiveAway(folder / "OrvekS.ini");
    } else {
        ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);
    }
}

// For good, in a child process.
void BecomeTheSaver() {
    if (RunningAsRoot() && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) _exit(3);
}

// The child: in its own process group, as a saver who may not make files in the
// folder, saves again and again from `first` on, and reports 's' after each save.
[[noreturn]] void SaveInPlaceForever(const fs::path& file, long first, int report) {
    ::setpgid(0, 0);
    BecomeTheSaver();
    try {
        IniFile ini(file);
        for (long save = first;; ++save) {
            ini.WriteString("Server", "Name", NameOf(save));
            ini.UpdateFile();
            const char saved = 's';
            if (::write(report, &saved, 1) != 1) _exit(5);
        }
    } catch (...) {
        _exit(2);
    }
}

struct Kill {
    long saves = 0;  // whole saves the child reported
    int signal = 0;  // what ended the child; 0 when it ended by itself
    int exitCode = 0;
    int leftRunning = 0;  // processes it left that ended after it (-1: still running)
};

// The first bytes of the file, where every save's change begins.
std::string Opening(int fd) {
    std::string bytes(64, '\0');
    const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

// Returns once the next write into the file has begun (its first page, where the
// change is, comes first), or after 50 ms.
void AwaitAWrite(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    const std::string before = Opening(fd);
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(50);
    while (Clock::now() < end && Opening(fd) == before) {
    }
    ::close(fd);
}

// A pause shorter than the system's timers keep.
void Spin(std::chrono::microseconds length) {
    const Clock::time_point end = Clock::now() + length;
    while (Clock::now() < end) {
    }
}

// Lets the child save once (its first save waits for the file to rest), then kills
// it, or its group, `delay` later; `aimed`, `delay` after the next write began.
Kill KillWhileSaving(const fs::path& file, long first, std::chrono::microseconds delay, bool aimed, bool wholeGroup) {
    const ReportingChild saver = StartReportingChild([&](int report) { SaveInPlaceForever(file, first, report); });
    const pid_t child = saver.pid;
    ::setpgid(child, child);
    Kill kill;
    char byte = 0;
    if (::read(saver.report, &byte, 1) == 1) {
        ++kill.saves;
        if (aimed) {
            AwaitAWrite(file);
            Spin(delay);
        } else {
            std::this_thread::sleep_for(delay);
        }
    }
    ::kill(wholeGroup ? -child : child, SIGKILL);
    const ChildEnd end = Reap(child);
    kill.signal = end.signal;
    kill.exitCode = end.exitCode;
    kill.leftRunning = OrphansComeHere::AwaitAll();
    while (::read(saver.report, &byte, 1) == 1) ++kill.saves;
    ::close(saver.report);
    return kill;
}

// A save in place after the first (which waits for the file to rest), by the saver.
std::chrono::microseconds TimeOneSave(const fs::path& file) {
    std::optional<AsUnprivileged> saver;
    if (RunningAsRoot()) saver.emplace();
    IniFile ini(file);
    ini.WriteString("Server", "Name", NameOf(0));
    ini.UpdateFile();
    ini.WriteString("Server", "Name", NameOf(1));
    const Clock::time_point start = Clock::now();
    ini.UpdateFile();
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
}

// What the file may hold after `saves` whole saves from `base` and a kill in the next.
enum class Left { Before, After, AfterWithBlanks, Torn };

Left Judge(const std::string& now, const std::string& base, long first, long saves) {
    const std::string before = saves == 0 ? base : WithName(base, NameOf(first + saves - 1));
    const std::string after = WithName(base, NameOf(first + saves));
    if (now == before) return Left::Before;
    if (now == after) return Left::After;
    // Filler: blanks, after a line break where the text does not end with one.
    if (after.size() < before.size() && now.size() == before.size() && now.starts_with(after)) {
        const bool ended = after.ends_with('\n') || after.ends_with('\r');
        const std::size_t blanks = ended || now[after.size()] != '\n' ? after.size() : after.size() + 1;
        if (now.find_first_not_of(' ', blanks) == std::string::npos) return Left::AfterWithBlanks;
    }
    return Left::Torn;
}

TEST(KilledInPlace, AKillLeavesTheTextBeforeOrAfterOneSaveNeverAMix) {
    const long kills = EnvNumber("ORVEK_INPLACE_KILLS", 150);
    const auto seed = static_cast<std::uint32_t>(EnvNumber("ORVEK_INPLACE_KILL_SEED", std::random_device{}()));
    SCOPED_TRACE(testing::Message() << "ORVEK_INPLACE_KILL_SEED=" << seed);
    std::mt19937 random(seed);
    OrphansComeHere orphans;
    ASSERT_TRUE(orphans.Ok()) << "cannot wait for the processes a killed saver leaves";

    ScratchFolder folder;
    const fs::path file = folder / "OrvekS.ini";
    const std::string initial = big_server::ChannelFile(big_server::InitialRingCounts());
    ASSERT_NO_FATAL_FAILURE(WriteForTheSaver(folder, initial));
    // Every other kill spread over about two saves after the first, so that kills
    // land in every step; the others up to 150 us after a write began, where a write
    // of the whole file is (a small part of a save).
    const auto window = 2 * TimeOneSave(file);
    std::uniform_int_distribution<long> delay(0, window.count());
    std::uniform_int_distribution<long> aimedDelay(0, 150);

    long first = 1;
    int torn = 0;
    int withBlanks = 0;
    int outlived = 0;
    int groupKills = 0;
    for (long k = 0; k < kills; ++k) {
        const std::string base = ReadBytes(file).value();
        const bool aimed = k % 2 == 1;
        const long delayUs = aimed ? aimedDelay(random) : delay(random);
        const bool wholeGroup = k % 3 == 2;
        groupKills += wholeGroup;
        const Kill kill = KillWhileSaving(file, first, std::chrono::microseconds(delayUs), aimed, wholeGroup);
        SCOPED_TRACE(testing::Message() << "kill " << k << " of " << kills << (wholeGroup ? " (the group)" : "") << ", "
                                        << delayUs << " us after " << (aimed ? "a write began" : "the first save")
                                        << ", window " << window.count() << " us, " << kill.saves
                                        << " whole saves reported from save " << first);
        ASSERT_EQ(kill.signal, SIGKILL) << "the saver ended by itself with code " << kill.exitCode;
        ASSERT_GE(kill.leftRunning, 0) << "a process the saver left is still running after 2 s";
        outlived += kill.leftRunning > 0;
        const std::string now = ReadBytes(file).value();
        const Left left = Judge(now, base, first, kill.saves);
        withBlanks += left == Left::AfterWithBlanks;
        if (left == Left::Torn) {
            if (++torn == 1) {
                const std::string after = WithName(base, NameOf(first + kill.saves));
                const auto at = std::mismatch(now.begin(), now.end(), after.begin(), after.end()).first;
                const std::size_t same = static_cast<std::size_t>(at - now.begin());
                std::cout << "first torn file (kill " << k << "): " << now.size() << " bytes, the text after the save "
                          << after.size() << "; they part at byte " << same << ", where the file holds "
                          << testing::PrintToString(now.substr(same, 60)) << "\n";
            }
            WriteBytes(file, WithName(base, NameOf(first + kill.saves)));
        }
        first += kill.saves + 1;
    }
    std::cout << "in-place kills: " << kills << " (" << groupKills << " of the whole group), torn " << torn
              << ", new text with blanks after it " << withBlanks << ", a writer outlived the kill " << outlived
              << " times, window " << window.count() << " us, seed " << seed << "\n";
    EXPECT_EQ(torn, 0);
}

// The write is made by a child process where one can be made; a user at its limit of
// processes still saves, the write made by the program itself.
TEST(KilledInPlace, AUserWhoMayStartNoProcessStillSaves) {
    ScratchFolder folder;
    const fs::path file = folder / "OrvekS.ini";
    const std::string initial = big_server::ChannelFile(big_server::InitialRingCounts());
    ASSERT_NO_FATAL_FAILURE(WriteForTheSaver(folder, initial));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        BecomeTheSaver();
        const struct rlimit none {};
        if (::setrlimit(RLIMIT_NPROC, &none) != 0) _exit(4);
        if (::fork() >= 0) _exit(5);  // the limit does not bind this user
        try {
            IniFile ini(file);
            ini.WriteString("Server", "Name", NameOf(1));
            ini.UpdateFile();
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 5) GTEST_SKIP() << "the limit of processes does not bind this user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save was refused";
    EXPECT_EQ(ReadBytes(file), WithName(initial, NameOf(1)));
}

}  // namespace
#endif
