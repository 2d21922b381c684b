// Saves of a big server folder killed with SIGKILL at random moments: after every
// kill both files must be exactly the state before or after one whole flush.
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BigServer.h"
#include "ReportingChild.h"
#include "ScratchFolder.h"
#include "config/ModemConfig.h"
#include "ini/IniFile.h"

namespace fs = std::filesystem;
using big_server::kBoundModems;

namespace {

using Values = std::vector<std::string>;
using ValueOf = std::string (*)(long iteration);

// Each save gives every modem values that no earlier state held (so every flush
// changes its file), of changing lengths (so a torn file cannot pass for a whole one).
std::string CmdInitOf(long i) {
    return "ATZ" + std::string(static_cast<std::size_t>(i % 5), 'E') + std::to_string(i) + "^M";
}
std::string RingCountOf(long i) { return std::to_string(100 + i); }

long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// A file's values after `flushes` whole flushes of it, from `base`, the saves
// numbered from `first`: the save writes entry 0, 1, ... and flushes after each.
Values ValuesAfter(long flushes, const Values& base, long first, ValueOf valueOf) {
    Values values = base;
    for (int k = 0; k < kBoundModems; ++k) {
        if (flushes <= k) continue;
        const long writes = (flushes - k - 1) / kBoundModems + 1;
        values[static_cast<std::size_t>(k)] = valueOf(first + writes - 1);
    }
    return values;
}

// The child: load once, then save with new values until killed. It reports 'r'
// when loaded and 's' after every whole save.
[[noreturn]] void SaveForever(const fs::path& folder, long first, int report) {
    try {
        ModemList list;
        FolderSnapshot seen = LoadModems(list, folder);
        if (list.Count() != kBoundModems) _exit(3);
        for (int k = 0; k < kBoundModems; ++k) {
            if (list.Name(k) != big_server::ModemName(k)) _exit(4);
        }
        const char ready = 'r';
        if (::write(report, &ready, 1) != 1) _exit(5);
        for (long i = first;; ++i) {
            for (int k = 0; k < kBoundModems; ++k) {
                list.SetField(k, fCmdInit, CmdInitOf(i));
                list.SetField(k, fRingCount, RingCountOf(i));
            }
            SaveModems(list, folder, seen);
            const char saved = 's';
            if (::write(report, &saved, 1) != 1) _exit(5);
        }
    } catch (...) {
        _exit(2);
    }
}

Values ReadValues(const fs::path& file, const char* key, bool channels) {
    const IniFile ini(file);
    Values values;
    for (int k = 0; k < kBoundModems; ++k) {
        const std::string section = channels ? "Channels\\Com" + std::to_string(k + 1) : big_server::ModemName(k);
        values.push_back(ini.ReadString(section, key, "<missing>"));
    }
    return values;
}

// How many whole flushes, within [low, high], left `found`; -1 when none did.
long FlushesThatGive(const Values& found, long low, long high, const Values& base, long first, ValueOf valueOf) {
    for (long f = low; f <= high; ++f) {
        if (ValuesAfter(f, base, first, valueOf) == found) return f;
    }
    return -1;
}

bool AnonymousTempFiles(const fs::path& folder) {
#ifdef O_TMPFILE
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
#else
    (void)folder;
    return false;
#endif
}

std::vector<std::string> TemporaryNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const std::string& name : NamesIn(folder)) {
        if (name != kModemFileName && name != kChannelFileName) names.push_back(name);
    }
    return names;
}

std::chrono::microseconds TimeOneSave() {
    ScratchFolder copy;
    WriteBytes(copy / kModemFileName, big_server::ModemFile(big_server::InitialCmdInits()));
    WriteBytes(copy / kChannelFileName, big_server::ChannelFile(big_server::InitialRingCounts()));
    ModemList list;
    FolderSnapshot seen = LoadModems(list, copy.Path());
    for (int k = 0; k < list.Count(); ++k) list.SetField(k, fCmdInit, CmdInitOf(1));
    const auto start = std::chrono::steady_clock::now();
    SaveModems(list, copy.Path(), seen);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

struct Round {
    long saves = 0;    // whole saves the child reported
    int killedBy = 0;  // the signal, 0 when the child ended by itself
    int exitCode = 0;
};

Round KillAfter(const fs::path& folder, long first, std::chrono::microseconds delay) {
    const ReportingChild saver = StartReportingChild([&](int report) { SaveForever(folder, first, report); });
    Round round;
    char byte = 0;
    if (::read(saver.report, &byte, 1) == 1 && byte == 'r') {
        std::this_thread::sleep_for(delay);
    }
    ::kill(saver.pid, SIGKILL);
    const ChildEnd end = Reap(saver.pid);
    round.killedBy = end.signal;
    round.exitCode = end.exitCode;
    while (::read(saver.report, &byte, 1) == 1) {
        if (byte == 's') ++round.saves;
    }
    ::close(saver.report);
    return round;
}

TEST(CrashSafety, KilledSavesLeaveEachFileBeforeOrAfterOneWholeFlush) {
    const long rounds = EnvNumber("ORVEK_CRASH_ROUNDS", 25);
    const auto seed = static_cast<std::uint32_t>(EnvNumber("ORVEK_CRASH_SEED", std::random_device{}()));
    RecordProperty("seed", std::to_string(seed));
    SCOPED_TRACE(testing::Message() << "ORVEK_CRASH_SEED=" << seed);
    std::mt19937 random(seed);

    ScratchFolder folder;
    const fs::path modems = folder / kModemFileName;
    const fs::path channels = folder / kChannelFileName;
    Values cmdBase = big_server::InitialCmdInits();
    Values ringBase = big_server::InitialRingCounts();
    WriteBytes(modems, big_server::ModemFile(cmdBase));
    WriteBytes(channels, big_server::ChannelFile(ringBase));
    const bool anonymous = AnonymousTempFiles(folder.Path());
    // Kills spread over about two saves, so they land in every phase of a flush.
    const auto window = 2 * TimeOneSave();
    std::uniform_int_distribution<long> delay(0, window.count());

    long first = 1;
    std::map<std::string, std::string> leftoverBefore;  // temporary files the last kill left, with their bytes
    int midSave = 0;
    int leftovers = 0;
    for (long r = 0; r < rounds; ++r) {
        const long delayUs = delay(random);
        const Round round = KillAfter(folder.Path(), first, std::chrono::microseconds(delayUs));
        // The seed gives the delays, not where in a save the kill landed: that is what
        // the saves and the flushes found tell.
        SCOPED_TRACE(testing::Message() << "round " << r << " of " << rounds << ", killed " << delayUs
                                        << " us after the load, window " << window.count() << " us, " << round.saves
                                        << " whole saves reported, values from save " << first);
        ASSERT_EQ(round.killedBy, SIGKILL) << "the child ended by itself with code " << round.exitCode;

        // Both files exist, parse, and hold the values of a whole number of flushes:
        // all the saves reported, and at most one more.
        const long low = round.saves * kBoundModems;
        const long high = low + kBoundModems;
        const long fm = FlushesThatGive(ReadValues(modems, "CmdInit", false), low, high, cmdBase, first, CmdInitOf);
        ASSERT_GE(fm, 0) << "Modems.ini holds no whole state";
        const long fc =
            FlushesThatGive(ReadValues(channels, "RingCount", true), low, high, ringBase, first, RingCountOf);
        ASSERT_GE(fc, 0) << "OrvekS.ini holds no whole state";
        SCOPED_TRACE(testing::Message() << "Modems.ini after " << fm << " flushes, OrvekS.ini after " << fc);
        ASSERT_TRUE(fc == fm || fc == fm - 1) << "each entry's channel follows its modem section: " << fm << " " << fc;
        const Values cmd = ValuesAfter(fm, cmdBase, first, CmdInitOf);
        const Values ring = ValuesAfter(fc, ringBase, first, RingCountOf);
        ASSERT_EQ(ReadBytes(modems), big_server::ModemFile(cmd)) << "after " << fm << " flushes";
        ASSERT_EQ(ReadBytes(channels), big_server::ChannelFile(ring)) << "after " << fc << " flushes";
        if (fm % kBoundModems != 0) ++midSave;

        // A kill can leave a temporary file only between naming it and swapping it
        // with the file, or just after the swap, before the old file it took out is
        // removed: complete either way, one at most per file. The next flush of
        // that file removes it, so one from an earlier round may still be here only
        // when this round flushed that file not once.
        std::map<std::string, std::string> found;
        int modemTemps = 0;
        int channelTemps = 0;
        for (const std::string& name : TemporaryNames(folder.Path())) {
            const bool forModems = name.starts_with(std::string(".") + kModemFileName + ".");
            const bool forChannels = name.starts_with(std::string(".") + kChannelFileName + ".");
            ASSERT_TRUE(forModems || forChannels) << name;
            ++(forModems ? modemTemps : channelTemps);
            const std::string bytes = ReadBytes(folder / name).value_or("<unreadable>");
            found[name] = bytes;
            const auto earlier = leftoverBefore.find(name);
            if (earlier != leftoverBefore.end()) {
                ASSERT_EQ(forModems ? fm : fc, 0) << "a flush of the file left an earlier leftover in place: " << name;
                ASSERT_EQ(bytes, earlier->second) << "an earlier leftover changed: " << name;
                continue;
            }
            ++leftovers;
            if (!anonymous) continue;
            // The new file not yet swapped in, or the old one just swapped out.
            const auto state = [&](int flushes) {
                return forModems ? big_server::ModemFile(ValuesAfter(flushes, cmdBase, first, CmdInitOf))
                                 : big_server::ChannelFile(ValuesAfter(flushes, ringBase, first, RingCountOf));
            };
            const int flushed = forModems ? fm : fc;
            const bool whole = bytes == state(flushed + 1) || (flushed > 0 && bytes == state(flushed - 1));
            ASSERT_TRUE(whole) << "a temporary file left half-written: " << name;
        }
        ASSERT_LE(modemTemps, 1);
        ASSERT_LE(channelTemps, 1);
        leftoverBefore = std::move(found);

        cmdBase = cmd;
        ringBase = ring;
        first += round.saves + 1;
    }

    // The next whole save reads the folder the kills left and cleans it up. It
    // changes both files, as only a flush of a file removes that file's leftover.
    ModemList list;
    FolderSnapshot seen = LoadModems(list, folder.Path());
    ASSERT_EQ(list.Count(), kBoundModems);
    for (int k = 0; k < kBoundModems; ++k) {
        list.SetField(k, fCmdInit, CmdInitOf(first));
        list.SetField(k, fRingCount, RingCountOf(first));
    }
    SaveModems(list, folder.Path(), seen);
    EXPECT_EQ(ReadBytes(modems), big_server::ModemFile(ValuesAfter(kBoundModems, cmdBase, first, CmdInitOf)));
    EXPECT_EQ(ReadBytes(channels), big_server::ChannelFile(ValuesAfter(kBoundModems, ringBase, first, RingCountOf)));
    EXPECT_EQ(TemporaryNames(folder.Path()), std::vector<std::string>{})
        << "after the last round left " << leftoverBefore.size();

    std::cout << "crash: rounds=" << rounds << " mid-save=" << midSave << " leftover-temporary=" << leftovers
              << " anonymous-temporary=" << (anonymous ? "yes" : "no") << " window-us=" << window.count()
              << " seed=" << seed << "\n";
}

}  // namespace
#endif
