// The server rewrites one of its files again and again while saves run, each round
// with new text, in the ways real programs rewrite a file. No save may cost the
// server a round: once the writer has finished a round and rests, the file must hold
// that round's text whole (with the save's own line, when the save came after it).
//
// ORVEK_LIVE_WRITER_SAVES sets the saves of every case (30 unless told).
//
// On Windows (under Wine) the server is a thread of the test (OtherProgram.h), writing
// through its own handles as another program would, and a file it finds open without
// write sharing (a save writing in place holds it so) it opens again a moment later.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "OtherProgram.h"
#ifndef _WIN32
#include "Privileges.h"
#endif
#include "ScratchFolder.h"
#include "SmallServer.h"
#include "config/ModemConfig.h"

namespace fs = std::filesystem;

namespace {

enum class Writes { OneWrite, TwoSteps, CutInLastSection, TruncateThenWrite, NewFileRenamed, SameSizeInPlace };
enum class Saves { Atomic, InPlace };

struct LiveCase {
    Writes writes;
    bool channelFile;  // which of the two files the writer rewrites
    Saves saves;
    int periodMs;  // the writer's rest between rounds
};

const char* Name(Writes w) {
    switch (w) {
        case Writes::OneWrite: return "OneWrite";
        case Writes::TwoSteps: return "TwoSteps";
        case Writes::CutInLastSection: return "CutInLastSection";
        case Writes::TruncateThenWrite: return "TruncateThenWrite";
        case Writes::NewFileRenamed: return "NewFileRenamed";
        case Writes::SameSizeInPlace: return "SameSizeInPlace";
    }
    return "?";
}

std::string CaseName(const LiveCase& c) {
    return std::string(Name(c.writes)) + (c.channelFile ? "_Channels_" : "_Modems_") +
           (c.saves == Saves::Atomic ? "Atomic_" : "InPlace_") + std::to_string(c.periodMs) + "ms";
}

void PrintTo(const LiveCase& c, std::ostream* os) { *os << CaseName(c); }

// The round's number, always eight digits, so that every round's text has one size.
std::string Round(long r) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08ld", r);
    return digits;
}

// The writer's text of round r: the small server's file between a first section and
// a long last section, both carrying the round everywhere. The file the save edits
// holds its keys as the load found them.
std::string ServerText(bool channelFile, long r) {
    const std::string n = Round(r);
    std::string tail = "[Журнал]\nFile=orvek.log\n";
    for (int line = 0; line < 30; ++line) tail += "Round" + std::to_string(line) + "=" + n + "\n";
    return small_server::ServerBytes("[Раунд]\nFirst=" + n + "\n") +
           (channelFile ? small_server::Channels() : small_server::Modems()) + small_server::ServerBytes(tail);
}

// Inside the last section, mid-line: the half file holds every section name.
std::size_t CutInLastSection(const std::string& text) { return text.rfind("Round14=") + 4; }

using Clock = std::chrono::steady_clock;

// A save takes sections for removed only once the file has lain without them,
// unchanged, for 50 ms and once more 250 ms later, each save from its own first
// read: a cut of the writer's can have been taken for a removal by no more saves
// than it lasted such waits.
constexpr long kCutTakenForRemovalUs = 300'000;

// The server's handle on its file: the few ways it writes.
class ServerFile {
public:
#ifdef _WIN32
    // Opened again while a save has it open without write sharing, and while it is
    // missing: Wine's ReplaceFileW moves the old file away before the new one is in.
    ServerFile(const fs::path& file, bool truncate, long& missing) {
        for (int attempt = 0; attempt < 10000; ++attempt) {
            h_ = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               truncate ? TRUNCATE_EXISTING : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h_ != INVALID_HANDLE_VALUE) break;
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_NOT_FOUND && attempt == 0) ++missing;
            if (error != ERROR_SHARING_VIOLATION && error != ERROR_FILE_NOT_FOUND) break;
            ::Sleep(0);
        }
        if (h_ == INVALID_HANDLE_VALUE) {
            std::fprintf(stderr, "the server cannot open its file: error %lu\n", ::GetLastError());
            _exit(2);
        }
    }
    ~ServerFile() { ::CloseHandle(h_); }
    void Put(std::string_view bytes) {
        DWORD done = 0;
        if (!::WriteFile(h_, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) || done != bytes.size()) {
            _exit(3);
        }
    }
    void Cut() {
        if (!::SetEndOfFile(h_)) _exit(3);
    }
    std::string ReadAll() {
        std::string bytes(1 << 16, '\0');
        DWORD got = 0;
        if (!::ReadFile(h_, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) _exit(3);
        bytes.resize(got);
        return bytes;
    }
    void PutAt(std::size_t at, std::string_view bytes) {
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        DWORD done = 0;
        if (!::WriteFile(h_, bytes.data(), static_cast<DWORD>(bytes.size()), &done, &where) || done != bytes.size()) {
            _exit(3);
        }
    }
    // A new file of `text`, renamed over `file`.
    static void Renamed(const fs::path& file, const std::string& text) {
        const fs::path fresh = file.parent_path() / "server.new";
        {
            const HANDLE h =
                ::CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h == INVALID_HANDLE_VALUE) _exit(2);
            DWORD done = 0;
            const bool written = ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
            ::CloseHandle(h);
            if (!written) _exit(3);
        }
        for (int attempt = 0; !::MoveFileExW(fresh.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING); ++attempt) {
            if (attempt == 10000 ||
                (::GetLastError() != ERROR_SHARING_VIOLATION && ::GetLastError() != ERROR_ACCESS_DENIED)) {
                _exit(3);
            }
            ::Sleep(0);
        }
    }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
#else
    ServerFile(const fs::path& file, bool truncate, long&) {
        fd_ = ::open(file.c_str(), O_RDWR | O_CLOEXEC | (truncate ? O_TRUNC : 0));
        if (fd_ < 0) _exit(2);
    }
    ~ServerFile() { ::close(fd_); }
    void Put(std::string_view bytes) {
        if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) _exit(3);
    }
    void Cut() {
        if (::ftruncate(fd_, 0) != 0) _exit(3);
    }
    std::string ReadAll() {
        std::string bytes(1 << 16, '\0');
        const ssize_t got = ::pread(fd_, bytes.data(), bytes.size(), 0);
        if (got < 0) _exit(3);
        bytes.resize(static_cast<std::size_t>(got));
        return bytes;
    }
    void PutAt(std::size_t at, std::string_view bytes) {
        if (::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(bytes.size())) {
            _exit(3);
        }
    }
    // A new file of `text`, given the old one's owner and group, renamed over `file`.
    static void Renamed(const fs::path& file, const std::string& text) {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0) _exit(2);
        const fs::path fresh = file.parent_path() / "server.new";
        const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) _exit(2);
        if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(3);
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) _exit(3);
        ::close(fd);
        if (::rename(fresh.c_str(), file.c_str()) != 0) _exit(3);
    }

private:
    int fd_ = -1;
#endif
};

class Writer {
public:
    Writer(const LiveCase& c, fs::path file, std::atomic<long>& removalWaits)
        : case_(c), file_(std::move(file)), removalWaits_(removalWaits) {}

    // One round, then the rest until the next.
    void Round(long r) {
        Write(ServerText(case_.channelFile, r));
        Nap(case_.periodMs * 1000L);
    }

    // How often the file was missing when the writer came to open it.
    long Missing() const { return missing_; }

private:
    // A pause inside a round, as a busy program makes between its steps.
    void Step() { Nap(1000); }

    // The file lay cut short from `cut` until now. A busy disk may hold a write that
    // long: the whole waits of a save for removed sections that the cut lasted are
    // counted.
    void NoteCut(Clock::time_point cut) {
        const long us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - cut).count();
        removalWaits_.fetch_add(us / kCutTakenForRemovalUs);
    }

    void Write(const std::string& text) {
        switch (case_.writes) {
            case Writes::OneWrite: return InTwo(text, text.size());
            case Writes::TwoSteps: return InTwo(text, text.size() / 2);
            case Writes::CutInLastSection: return InTwo(text, CutInLastSection(text));
            case Writes::TruncateThenWrite: {
                ServerFile f(file_, false, missing_);
                const Clock::time_point cut = Clock::now();
                f.Cut();
                Step();
                f.Put(text);
                NoteCut(cut);
                return;
            }
            case Writes::NewFileRenamed: return ServerFile::Renamed(file_, text);
            case Writes::SameSizeInPlace: return EditRounds(text);
        }
    }

    // Cut, the text up to `at`, a pause, the rest.
    void InTwo(const std::string& text, std::size_t at) {
        const Clock::time_point cut = Clock::now();
        ServerFile f(file_, true, missing_);
        f.Put(std::string_view(text).substr(0, at));
        if (at < text.size()) {
            Step();
            f.Put(std::string_view(text).substr(at));
        }
        NoteCut(cut);
    }

    // Every round number where the file holds it now, overwritten with the new one:
    // the file keeps its size, and the save's line stays.
    void EditRounds(const std::string& text) {
        const std::string number = text.substr(text.find("First=") + 6, 8);
        ServerFile f(file_, false, missing_);
        const std::string now = f.ReadAll();
        std::vector<std::string> keys{"\nFirst="};
        for (int line = 0; line < 30; ++line) keys.push_back("\nRound" + std::to_string(line) + "=");
        for (const std::string& key : keys) {
            const std::size_t at = now.find(key);
            if (at == std::string::npos) continue;  // a key the writer finds cut is left
            f.PutAt(at + key.size(), number);
        }
    }

    LiveCase case_;
    fs::path file_;
    std::atomic<long>& removalWaits_;
    long missing_ = 0;
};

// The file with the save's own edit put back to what the writer writes.
std::string WithoutTheSavesEdit(std::string text, bool channelFile) {
    const std::string key = channelFile ? "\r\nRingCount=" : "\r\nCmdInit=";
    const std::size_t at = text.find(key);
    if (at == std::string::npos) return text;
    const std::size_t from = at + key.size();
    const std::size_t end = text.find('\r', from);
    if (end == std::string::npos) return text;
    const std::string writers = channelFile ? std::to_string(small_server::kRingCount) : small_server::kCmdInit;
    return text.replace(from, end - from, writers);
}

struct Tally {
    long written = 0;
    long refused = 0;
    long gone = 0;  // refused as a file whose sections were removed
    long lost = 0;
};


class LiveWriter : public testing::TestWithParam<LiveCase> {};

TEST_P(LiveWriter, NoSaveCostsTheServerARound) {
    const LiveCase& c = GetParam();
    const bool inPlace = c.saves == Saves::InPlace;
#ifdef _WIN32
    if (inPlace) GTEST_SKIP() << "no folder refuses new files to a saver under Wine run by root";
#else
    if (inPlace && !RunningAsRoot()) GTEST_SKIP() << "a saver that may write the files but not the folder needs root";
#endif
    const long saves = EnvNumber("ORVEK_LIVE_WRITER_SAVES", 30);
    ScratchFolder folder;
    small_server::WriteTo(folder.Path());
    const fs::path live = folder / (c.channelFile ? kChannelFileName : kModemFileName);
    WriteBytes(live, ServerText(c.channelFile, 0));
#ifndef _WIN32
    if (inPlace) {
        // The folder stays root's: the saver, nobody, may write the files only.
        AsUnprivileged::GiveAway(folder / kModemFileName);
        AsUnprivileged::GiveAway(folder / kChannelFileName);
    }
#endif
    ModemList list;
    FolderSnapshot seen = LoadModems(list, folder.Path());
    ASSERT_EQ(list.Count(), 1);

    std::optional<Writer> writer;
    OtherProgram server([&](long round) {
        if (!writer) writer.emplace(c, live, server.Note());
        writer->Round(round);
    });

    const std::string refusal =
        "Unable to write to " + live.string() + ": the file is being changed by another program";
    const std::string removal = "Unable to write to " + live.string() + ": another program has removed the section";
    Tally tally;
    std::vector<std::string> unexpected;
    for (long i = 0; i < saves; ++i) {
        list.SetField(0, fCmdInit, "ATZ" + std::to_string(i) + "^M");
        list.SetField(0, fRingCount, std::to_string(100 + i));
        server.Resume();
        // Lands the save at changing points of the writer's round and rest.
        Nap(i * 7919 % ((c.periodMs + 1) * 1000L));
        std::string message;
        {
#ifndef _WIN32
            std::optional<AsUnprivileged> user;
            if (inPlace) user.emplace();
#endif
            message = SaveMessage(list, folder.Path(), seen);
        }
        server.Pause();
        if (message.empty()) {
            ++tally.written;
        } else if (message == refusal) {
            ++tally.refused;
        } else if (message.starts_with(removal)) {
            ++tally.gone;
        } else if (unexpected.size() < 3) {
            unexpected.push_back(message);
        }
        const std::string whole = ServerText(c.channelFile, server.Rounds());
        const std::string now = ReadBytes(live).value_or("");
        const std::string writers = WithoutTheSavesEdit(now, c.channelFile);
        if (writers != whole) {
            ++tally.lost;
            if (tally.lost == 1) {
                const auto at = std::mismatch(writers.begin(), writers.end(), whole.begin(), whole.end()).first;
                const std::size_t same = static_cast<std::size_t>(at - writers.begin());
                std::cout << "first lost round: the file (the save's line put back) differs from the round's text "
                          << "from byte " << same << " of " << writers.size() << " (the text has " << whole.size()
                          << "); it holds there: " << testing::PrintToString(writers.substr(same, 80)) << "\n";
            }
            WriteBytes(live, whole);
        }
    }
    const int status = server.Quit();
    EXPECT_EQ(status, 0) << "writer's wait status " << status;
    const long removalWaits = server.Note().load();
    std::cout << CaseName(c) << ": saves " << saves << ", written " << tally.written << ", refused " << tally.refused
              << ", taken for removed " << tally.gone << ", lost " << tally.lost << " (the writer wrote "
              << server.Rounds() << " rounds; its cuts lasted " << removalWaits << " waits for removed sections)\n";
    if (writer && writer->Missing() > 0)
        std::cout << "the writer found the file missing " << writer->Missing() << " times\n";
    EXPECT_TRUE(unexpected.empty()) << unexpected.front();
    // Only a file left cut as long as a save waits looks removed.
    EXPECT_LE(tally.gone, removalWaits);
    // At most one save in a thousand against a writer that never rests for long; none
    // against one that rests, and none ever that makes a cut file permanent.
    const bool mayLoseOne = c.periodMs < 10 && c.writes != Writes::CutInLastSection;
    EXPECT_LE(tally.lost * 1000, mayLoseOne ? saves : 0);
    // A writer that rests between its rounds leaves saves room to go through.
    if (c.periodMs >= 20) {
        EXPECT_GT(tally.written, 0);
    }
}

std::vector<LiveCase> EveryCase() {
    std::vector<LiveCase> cases;
    for (const Writes w : {Writes::OneWrite, Writes::TwoSteps, Writes::CutInLastSection, Writes::TruncateThenWrite,
                           Writes::NewFileRenamed, Writes::SameSizeInPlace}) {
        for (const bool channelFile : {true, false}) {
            for (const Saves s : {Saves::Atomic, Saves::InPlace}) {
                for (const int period : {1, 20}) cases.push_back({w, channelFile, s, period});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, LiveWriter, testing::ValuesIn(EveryCase()),
                         [](const testing::TestParamInfo<LiveCase>& info) { return CaseName(info.param); });

}  // namespace
