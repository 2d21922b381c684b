/*
 * Generates an INI file in memory up to a requested size, picks the sections to be written to, and
 * stores the file in a fresh temporary folder that the destructor removes. The text stays in
 * bytes_ after writing, so callers can restore the file's original content without reading it.
 */
#include "bench/IniShapes.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// "Модем" in Windows-1251.
constexpr const char* kModemWord1251 = "\xcc\xee\xe4\xe5\xec";

// Ports wrap within 1 to 32: n = 31 gives 32 and n = 32 gives 1.
std::string ModemSection(int n) {
    return "[Modem " + std::to_string(n) + "]\r\nPort=" + std::to_string(1 + n % 32) +
           "\r\nBaud=115200\r\nCmdInit=AT&F&C1&D2^M\r\nCmdHangUp=ATH0^M\r\nConnectTime=60\r\n"
           "LockDTE=1\r\nCheckDCD=1\r\nRingCount=1\r\n\r\n";
}

// Uses the same eight keys as ModemSection, whatever the values, so that a reader can ask any
// section for the whole of Keys(). A key changed in one place must change in all three.
std::string ChannelSection(int n) {
    return "[Channels\\Com" + std::to_string(n) + "]\r\nPort=" + std::to_string(n) + "\r\nBaud=" + kModemWord1251 +
           " " + std::to_string(n) +
           "\r\nCmdInit=Dialup\r\nCmdHangUp=Server\r\nConnectTime=0\r\nLockDTE=dial.scr\r\nCheckDCD=0\r\n"
           "RingCount=1\r\n\r\n";
}

fs::path FreshFolder() {
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("orvek-bench-" + std::to_string(seed()));
        if (fs::create_directory(candidate)) return candidate;
    }
    throw std::runtime_error("cannot create a temporary folder");
}

}  // namespace

const std::vector<std::string>& ShapedIniFile::Keys() {
    static const std::vector<std::string> keys = {"Port",        "Baud",    "CmdInit",  "CmdHangUp",
                                                  "ConnectTime", "LockDTE", "CheckDCD", "RingCount"};
    return keys;
}

ShapedIniFile::ShapedIniFile(std::size_t bytes) : folder_(FreshFolder()), file_(folder_ / "OrvekS.ini") {
    int pairs = 0;
    // Whole pairs are added until the size is reached, so the text overshoots by less than one
    // pair; a size of 0 gives an empty file and no targets.
    while (bytes_.size() < bytes) {
        ++pairs;
        bytes_ += ModemSection(pairs);
        bytes_ += ChannelSection(pairs);
    }
    // Half a step in, so that neither the first nor the last section is a target.
    const int step = pairs / kTargets > 0 ? pairs / kTargets : 1;
    // With 100 pairs, step is 3 and n runs 2, 5, 8 up to 95, giving Modem 2, Channels\Com5, Modem
    // 8 and so on. Below 32 pairs, step is 1 and each pair yields one target.
    for (int n = step / 2 + 1; n <= pairs && static_cast<int>(targets_.size()) < kTargets; n += step) {
        targets_.push_back(n % 2 == 0 ? "Modem " + std::to_string(n) : "Channels\\Com" + std::to_string(n));
    }
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
    if (!out) throw std::runtime_error("cannot write " + file_.string());
}

ShapedIniFile::~ShapedIniFile() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}
