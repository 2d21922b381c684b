// Measures loading and saving on a large server folder against the plain cost
// of reading and replacing the same files, and how loading grows with the
// channel file. Prints the figures; the last line sums them up.
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BigFolder.h"
#include "bench/PlainFiles.h"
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
constexpr int kOtherSections = 5000;
constexpr int kLoadRepetitions = 15;
constexpr int kSaveRepetitions = 9;

volatile std::size_t g_sink = 0;  // keeps the measured work from being optimised away

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ModemList Loaded(const fs::path& folder) {
    ModemList list;
    LoadModems(list, folder);
    return list;
}

double LoadMs(const fs::path& folder) {
    Loaded(folder);  // warm the cache as the measured runs will find it
    return MedianMs(kLoadRepetitions, [&] { g_sink = g_sink + static_cast<std::size_t>(Loaded(folder).Count()); });
}

template <class Read>
double BothFilesMs(const fs::path& folder, Read read) {
    const fs::path modems = ModemFilePath(folder), channels = ChannelFilePath(folder);
    return MedianMs(kLoadRepetitions, [&] { g_sink = g_sink + read(modems) + read(channels); });
}

struct SaveTimes {
    double saveMs;
    double rewritesMs;
};

// Saves and plain rewrites take turns, so that both meet the disk in the same
// mood. Every save changes one modem-file and one channel-file value of every
// entry, so that it really rewrites both files once per entry.
SaveTimes MeasureSave(const fs::path& folder) {
    const fs::path modems = ModemFilePath(folder), channels = ChannelFilePath(folder);
    const std::string modemBytes = Bytes(modems), channelBytes = Bytes(channels);
    ModemList list = Loaded(folder);
    std::vector<double> saves, rewrites;
    for (int round = 1; round <= kSaveRepetitions; ++round) {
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
        saves.push_back(ElapsedMs([&] { SaveModems(list, folder); }));
    }
    return {Median(saves), Median(rewrites)};
}

int Run() {
    BigFolder folder(kBoundModems, kUnboundModems, kOtherSections);
    BigFolder doubled(kBoundModems, kUnboundModems, 2 * kOtherSections);
    std::printf("Modems.ini %.0f KB, OrvekS.ini %.0f KB (%d other sections), %.0f KB (%d)\n",
                static_cast<double>(fs::file_size(ModemFilePath(folder.Path()))) / 1024.0,
                static_cast<double>(fs::file_size(ChannelFilePath(folder.Path()))) / 1024.0, kOtherSections,
                static_cast<double>(fs::file_size(ChannelFilePath(doubled.Path()))) / 1024.0, 2 * kOtherSections);

    const int shown = Loaded(folder.Path()).Count();
    if (shown != kBoundModems || Loaded(doubled.Path()).Count() != kBoundModems) {
        std::fprintf(stderr, "load found %d modems, expected %d\n", shown, kBoundModems);
        return 1;
    }

    const double floorMs = BothFilesMs(folder.Path(), ReadAndSplitLines);
    const double getlineMs = BothFilesMs(folder.Path(), ReadLinesAsStrings);
    const double loadMs = LoadMs(folder.Path());
    const double loadDoubledMs = LoadMs(doubled.Path());
    std::printf("read+split both files %.3f ms (getline into strings %.3f ms), load %.3f ms (%.1fx getline)\n",
                floorMs, getlineMs, loadMs, loadMs / getlineMs);
    std::printf("load with %d other sections %.3f ms\n", 2 * kOtherSections, loadDoubledMs);

    const auto [saveMs, rewritesMs] = MeasureSave(folder.Path());
    std::printf("%d plain atomic rewrites %.3f ms, save of %d entries %.3f ms\n", 2 * kBoundModems, rewritesMs,
                kBoundModems, saveMs);

#ifdef ORVEK_HAVE_PROBE_BENCH
    std::printf("probe32=%.3fms\n", MedianProbe32Ms());
#endif
    std::printf("bench: load=%.1fx save=%.1fx growth=%.2f\n", loadMs / floorMs, saveMs / rewritesMs,
                std::log2(loadDoubledMs / loadMs));
    return 0;
}

}  // namespace

int main() {
    try {
        return Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        return 1;
    }
}
