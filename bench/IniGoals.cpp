#include "bench/IniGoals.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/ChildProcess.h"
#include "bench/IniShapes.h"
#include "bench/PlainFiles.h"
#include "bench/Timing.h"
#include "ini/IniFile.h"

namespace fs = std::filesystem;

namespace {

volatile std::size_t g_sink = 0;  // keeps the measured work from being optimised away

// What a load asks of one file: its sections, then every key of the sections it
// shows.
void Load(const fs::path& file, const std::vector<std::string>& targets) {
    const IniFile ini(file);
    std::size_t found = ini.ReadSections().size();
    for (const std::string& section : targets) {
        for (const std::string& key : ShapedIniFile::Keys()) found += ini.ReadString(section, key, "").size();
    }
    g_sink = g_sink + found;
}

// A value of the same length every round, so that the file keeps its size.
std::string RoundValue(int round, std::size_t target) {
    return std::to_string(round % 10) + std::to_string(target % 10);
}

void SaveEachEntry(const fs::path& file, const std::vector<std::string>& targets, int round) {
    IniFile ini(file);
    for (std::size_t t = 0; t < targets.size(); ++t) {
        ini.WriteString(targets[t], "RingCount", RoundValue(round, t));
        ini.UpdateFile();
    }
}

void SaveOnce(const fs::path& file, const std::vector<std::string>& targets, int round) {
    IniFile ini(file);
    for (std::size_t t = 0; t < targets.size(); ++t) ini.WriteString(targets[t], "RingCount", RoundValue(round, t));
    ini.UpdateFile();
}

// A flush waits until the file has not changed for the save's quiet time
// (ini_platform::HasRested), and each timed run rewrites the file: a pause longer
// than that before every timed save, floor and subject alike, so that the rows
// measure the work and not the wait.
constexpr std::chrono::milliseconds kRestBeforeSave{20};

// Floor and subject in turns, the median of each over the rounds; `rest` is waited
// before each timed run, untimed.
template <class Floor, class Subject>
double Ratio(int rounds, std::chrono::milliseconds rest, Floor&& floor, Subject&& subject) {
    std::vector<double> floors, subjects;
    for (int round = 1; round <= rounds; ++round) {
        std::this_thread::sleep_for(rest);
        floors.push_back(ElapsedMs([&] { floor(round); }));
        std::this_thread::sleep_for(rest);
        subjects.push_back(ElapsedMs([&] { subject(round); }));
    }
    return Median(subjects) / Median(floors);
}

}  // namespace

IniRatios MeasureIniRatios(std::size_t fileBytes, int rounds) {
    const ShapedIniFile shaped(fileBytes);
    const fs::path& file = shaped.Path();
    const std::vector<std::string>& targets = shaped.Targets();
    Load(file, targets);  // warms the cache as the rounds find it
    IniRatios r;
    r.load = Ratio(
        rounds * 3, std::chrono::milliseconds::zero(), [&](int) { g_sink = g_sink + ReadAndSplitLines(file); },
        [&](int) { Load(file, targets); });
    r.perEntrySave = Ratio(
        rounds, kRestBeforeSave,
        [&](int) {
            for (std::size_t t = 0; t < targets.size(); ++t) AtomicRewrite(file, shaped.Bytes());
        },
        [&](int round) { SaveEachEntry(file, targets, round); });
    r.oneFlush = Ratio(
        rounds * 3, kRestBeforeSave, [&](int) { AtomicRewrite(file, shaped.Bytes()); },
        [&](int round) { SaveOnce(file, targets, round); });
    return r;
}

namespace {

// The process's own peak, which a child's usage as its parent sees it would not
// give: before its exec a child counts every page it shares with the parent.
void PrintPeakMB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) std::printf("%.3f\n", std::stod(line.substr(6)) / 1024.0);
    }
}

double ChildPeakMB(const std::string& self, const std::vector<std::string>& arguments) {
    return std::stod(RunChild(self, arguments));
}

}  // namespace

MemoryRatios MeasureMemoryRatios(const std::string& self, std::size_t fileBytes) {
    const ShapedIniFile shaped(fileBytes);
    const std::string file = shaped.Path().string();
    constexpr int kRuns = 3;
    std::vector<std::string> loadArguments = {"--child-load", file};
    loadArguments.insert(loadArguments.end(), shaped.Targets().begin(), shaped.Targets().end());
    std::vector<std::string> saveArguments = loadArguments;
    saveArguments.front() = "--child-save";
    std::vector<double> bare, load, save;
    for (int run = 0; run < kRuns; ++run) {
        bare.push_back(ChildPeakMB(self, {"--child-bare"}));
        load.push_back(ChildPeakMB(self, loadArguments));
        save.push_back(ChildPeakMB(self, saveArguments));
    }
    MemoryRatios r;
    r.fileMB = static_cast<double>(shaped.Bytes().size()) / (1024.0 * 1024.0);
    r.load = (Median(load) - Median(bare)) / r.fileMB;
    r.save = (Median(save) - Median(bare)) / r.fileMB;
    return r;
}

int RunMemoryChild(int argc, char** argv) {
    if (argc < 2) return -1;
    const std::string_view mode = argv[1];
    if (mode == "--child-bare") {
        PrintPeakMB();
        return 0;
    }
    if (argc < 3 || (mode != "--child-load" && mode != "--child-save")) return -1;
    const fs::path file = argv[2];
    const std::vector<std::string> targets(argv + 3, argv + argc);
    if (mode == "--child-load") {
        Load(file, targets);
    } else {
        SaveOnce(file, targets, 1);
    }
    PrintPeakMB();
    return 0;
}
