// Measures loading and saving on a large server folder against the plain cost
// of reading and replacing the same files, how loading grows with the channel
// file, and what a save costs on a very large channel file; then the INI layer's
// goals against their floors (time at 50 KB to 10 MB, and 100 MB with
// ORVEK_BENCH_100MB=1; peak memory at 100 MB) and the program's start-up. Prints
// the figures; the last two lines sum them up.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BigFolder.h"
#include "bench/IniGoals.h"
#include "bench/PlainFiles.h"
#include "bench/StartupGoal.h"
#include "bench/Timing.h"
#include "config/ModemConfig.h"

#if __has_include("bench/ProbeBench.h")
#include "bench/ProbeBench.h"
#define ORVEK_HAVE_PROBE_BENCH 1
#endif

namespace fs = std::filesystem;

namespace {

constexpr int kBoundModems = 32;
constexpr int kUnboundModems = 500;
// The channel file's other sections: the load is measured on the first size, its
// growth over all of them (three doublings).
constexpr int kOtherSections[] = {5000, 2500, 10000, 20000};
// About 10 MB of channel file.
constexpr int kHugeOtherSections = 125000;
constexpr int kLoadRounds = 15;
constexpr int kSaveRepetitions = 9;
constexpr int kHugeSaveRepetitions = 3;

volatile std::size_t g_sink = 0;  // keeps the measured work from being optimised away

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

double KB(const fs::path& file) { return static_cast<double>(fs::file_size(file)) / 1024.0; }

ModemList Loaded(const fs::path& folder, FolderSnapshot* seen = nullptr) {
    ModemList list;
    FolderSnapshot found = LoadModems(list, folder);
    if (seen) *seen = std::move(found);
    return list;
}

struct LoadTimes {
    double floorMs;    // reading and splitting both files
    double getlineMs;  // the same with a string per line, for scale
    double loadMs;
};

// Every round measures the floor and the load of every folder one after the
// other, so that all of them meet the machine in the same mood.
std::vector<LoadTimes> MeasureLoads(const std::vector<std::unique_ptr<BigFolder>>& folders) {
    std::vector<std::vector<double>> floors(folders.size()), getlines(folders.size()), loads(folders.size());
    for (const auto& folder : folders) Loaded(folder->Path());  // warm the cache as the rounds will find it
    for (int round = 0; round < kLoadRounds; ++round) {
        for (std::size_t i = 0; i < folders.size(); ++i) {
            const fs::path modems = ModemFilePath(folders[i]->Path()), channels = ChannelFilePath(folders[i]->Path());
            floors[i].push_back(
                ElapsedMs([&] { g_sink = g_sink + ReadAndSplitLines(modems) + ReadAndSplitLines(channels); }));
            loads[i].push_back(
                ElapsedMs([&] { g_sink = g_sink + static_cast<std::size_t>(Loaded(folders[i]->Path()).Count()); }));
            getlines[i].push_back(
                ElapsedMs([&] { g_sink = g_sink + ReadLinesAsStrings(modems) + ReadLinesAsStrings(channels); }));
        }
    }
    std::vector<LoadTimes> times;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        times.push_back({Median(floors[i]), Median(getlines[i]), Median(loads[i])});
    }
    return times;
}

// The least-squares slope of log(time) over log(size): 1 for time that grows as
// the file does.
double GrowthExponent(const std::vector<double>& sizes, const std::vector<double>& times) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const auto n = static_cast<double>(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const double x = std::log(sizes[i]), y = std::log(times[i]);
        sx += x, sy += y, sxx += x * x, sxy += x * y;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

struct SaveTimes {
    double saveMs;
    double rewritesMs;
};

// Saves and plain rewrites take turns, so that both meet the disk in the same
// mood. Every save changes one modem-file and one channel-file value of every
// entry, so that it really rewrites both files once per entry.
SaveTimes MeasureSave(const fs::path& folder, int repetitions) {
    const fs::path modems = ModemFilePath(folder), channels = ChannelFilePath(folder);
    const std::string modemBytes = Bytes(modems), channelBytes = Bytes(channels);
    FolderSnapshot seen;
    ModemList list = Loaded(folder, &seen);
    std::vector<double> saves, rewrites;
    for (int round = 1; round <= repetitions; ++round) {
        rewrites.push_back(ElapsedMs([&] {
            for (int i = 0; i < list.Count(); ++i) {
                AtomicRewrite(modems, modemBytes);
                AtomicRewrite(channels, channelBytes);
            }
        }));
        for (int i = 0; i < list.Count(); ++i) {
            list.SetField(i, fCmdInit, "AT&F&C" + std::to_string(round) + "^M");
            list.SetField(i, fRingCount, std::to_string(round));
        }
        saves.push_back(ElapsedMs([&] { SaveModems(list, folder, seen); }));
    }
    return {Median(saves), Median(rewrites)};
}

constexpr std::size_t kMB = 1024 * 1024;
struct GoalSize {
    const char* label;
    std::size_t bytes;
    int rounds;
};
constexpr GoalSize kGoalSizes[] = {{"50 KB", 50 * 1024, 15}, {"500 KB", 500 * 1024, 9}, {"10 MB", 10 * kMB, 5}};
constexpr GoalSize kHugeGoalSize = {"100 MB", 100 * kMB, 3};
constexpr int kStartupRounds = 11;

// Each goal's figure, the worst over the sizes, in one line.
void ReportGoals(const std::string& self) {
    std::vector<GoalSize> sizes(std::begin(kGoalSizes), std::end(kGoalSizes));
    if (std::getenv("ORVEK_BENCH_100MB") != nullptr) sizes.push_back(kHugeGoalSize);
    double load = 0, perEntry = 0, oneFlush = 0;
    std::printf("%-8s %12s %22s %22s\n", "file", "load/floor", "per-entry save/32 rw", "one flush/1 rewrite");
    for (const GoalSize& size : sizes) {
        const IniRatios r = MeasureIniRatios(size.bytes, size.rounds);
        std::printf("%-8s %12.2f %22.2f %22.2f\n", size.label, r.load, r.perEntrySave, r.oneFlush);
        load = std::max(load, r.load);
        perEntry = std::max(perEntry, r.perEntrySave);
        oneFlush = std::max(oneFlush, r.oneFlush);
    }
    const MemoryRatios memory = MeasureMemoryRatios(self, kHugeGoalSize.bytes);
    std::printf("peak memory over a bare process, %.0f MB file: load %.2fx, save %.2fx the file\n", memory.fileMB,
                memory.load, memory.save);
    const fs::path benchFolder = fs::path(self).parent_path();
    const StartupRatio startup = MeasureStartup(benchFolder.string(), kStartupRounds);
    if (startup.median > 0) {
        std::printf("start-up to first paint %.1f ms, bare window %.1f ms: %.2fx (minimums %.2fx)\n", startup.programMs,
                    startup.floorMs, startup.median, startup.minimum);
        std::printf("bare window with ten labels of text %.1f ms: %.2fx the bare window\n", startup.textFloorMs,
                    startup.textFloorRatio);
    }
    std::printf(
        "goals: load=%.2f (<=2.5) perEntrySave=%.2f (<=1.5) oneFlush=%.2f (<=2) rssLoad=%.2f (<=2) "
        "rssSave=%.2f (<=3) startup=%.2f (<=1.2)\n",
        load, perEntry, oneFlush, memory.load, memory.save, startup.median);
}

int Run(const std::string& self) {
    std::vector<std::unique_ptr<BigFolder>> folders;
    for (const int others : kOtherSections) {
        folders.push_back(std::make_unique<BigFolder>(kBoundModems, kUnboundModems, others));
        if (Loaded(folders.back()->Path()).Count() != kBoundModems) {
            std::fprintf(stderr, "load with %d other sections did not find %d modems\n", others, kBoundModems);
            return 1;
        }
    }
    const fs::path main = folders.front()->Path();
    std::printf("Modems.ini %.0f KB, OrvekS.ini %.0f KB (%d other sections)\n", KB(ModemFilePath(main)),
                KB(ChannelFilePath(main)), kOtherSections[0]);

    const std::vector<LoadTimes> loads = MeasureLoads(folders);
    const LoadTimes& load = loads.front();
    std::printf("read+split both files %.3f ms (getline into strings %.3f ms), load %.3f ms (%.1fx getline)\n",
                load.floorMs, load.getlineMs, load.loadMs, load.loadMs / load.getlineMs);
    std::vector<double> sizes, times;
    for (std::size_t i = 0; i < loads.size(); ++i) {
        sizes.push_back(kOtherSections[i]);
        times.push_back(loads[i].loadMs);
    }
    for (std::size_t i = 1; i < loads.size(); ++i) {
        std::printf("load with %d other sections %.3f ms (%.1fx read+split)\n", kOtherSections[i], loads[i].loadMs,
                    loads[i].loadMs / loads[i].floorMs);
    }
    const double growth = GrowthExponent(sizes, times);

    const auto [saveMs, rewritesMs] = MeasureSave(main, kSaveRepetitions);
    std::printf("%d plain atomic rewrites %.3f ms, save of %d entries %.3f ms\n", 2 * kBoundModems, rewritesMs,
                kBoundModems, saveMs);
    folders.clear();

    // Each entry's save rewrites the whole channel file: entries x file size.
    const BigFolder huge(kBoundModems, kUnboundModems, kHugeOtherSections);
    const auto [hugeSaveMs, hugeRewritesMs] = MeasureSave(huge.Path(), kHugeSaveRepetitions);
    std::printf("OrvekS.ini %.1f MB: %d plain atomic rewrites %.0f ms, save of %d entries %.0f ms\n",
                KB(ChannelFilePath(huge.Path())) / 1024.0, 2 * kBoundModems, hugeRewritesMs, kBoundModems, hugeSaveMs);

#ifdef ORVEK_HAVE_PROBE_BENCH
    std::printf("probe32=%.3fms\n", MedianProbe32Ms());
#endif
    std::printf("bench: load=%.1fx save=%.1fx growth=%.2f save10MB=%.1fx\n", load.loadMs / load.floorMs,
                saveMs / rewritesMs, growth, hugeSaveMs / hugeRewritesMs);
    std::fflush(stdout);
    ReportGoals(self);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (const int child = RunMemoryChild(argc, argv); child >= 0) return child;
        return Run(fs::canonical("/proc/self/exe").string());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        return 1;
    }
}
