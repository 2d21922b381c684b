/*
 * Builds the text of two linked INI files in memory, writes both into a newly made temporary
 * folder and deletes that folder with the object. ModemFile and ChannelFile each mix bound
 * sections with filler, and both take the bound names from BoundName, so that a channel's Modem
 * value matches its section header byte for byte. The text depends only on the counts passed in;
 * the folder name alone is random.
 */
#include "bench/BigFolder.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// Windows-1251 bytes, as the server writes them: "Модем" and "Объект связи".
constexpr const char* kModemWord = "\xcc\xee\xe4\xe5\xec";
constexpr const char* kObjectWords = "\xce\xe1\xfa\xe5\xea\xf2 \xf1\xe2\xff\xe7\xe8";

std::string ModemSection(const std::string& name, int port) {
    return "[" + name + "]\r\nPort=" + std::to_string(port) +
           "\r\nBaud=115200\r\nCmdInit=AT&F&C1&D2^M\r\nCmdHangUp=ATH0^M\r\nCmdLeasedLine=AT&L1^M\r\n"
           "CmdNoDialTone=ATX3^M\r\nCmdDialPrefix=ATDP\r\nCmdCheckDialTone=^M\r\nCmdDialSufix=ATA^M\r\n"
           "CmdAnswer=ATDP1^M\r\nConnectTime=60\r\nLockDTE=1\r\nCheckDCD=1\r\nHwFlowCtrl=0\r\n\r\n";
}

std::string ChannelSection(int port, const std::string& modem) {
    return "[Channels\\Com" + std::to_string(port) + "]\r\nModem=" + modem +
           "\r\nLine=Dialup\r\nMode=Server\r\nRingCount=1\r\nCheckLineTime=0\r\nScript=dial.scr\r\n\r\n";
}

std::string OtherSection(int n) {
    const std::string id = std::to_string(n);
    return "[Objects\\Item" + id + "]\r\nName=" + kObjectWords + " " + id + "\r\nAddress=10.0." +
           std::to_string(n % 250) + ".1\r\nTimeout=30\r\n\r\n";
}

std::string BoundName(int n) { return std::string(kModemWord) + " " + std::to_string(n); }

std::string ModemFile(int bound, int unbound) {
    std::string text = "; " + std::string(kModemWord) + "\r\n";
    // Unbound sections before, between and after the bound ones, as years of edits leave them.
    const int total = bound + unbound;
    int boundDone = 0;
    for (int i = 0; i < total; ++i) {
        // Bound section k, counted from 0, goes in at the first i where i * bound / total reaches
        // k. With 2 bound and 4 unbound, total is 6 and the bound ones land at i = 0 and i = 3.
        const bool isBound = boundDone < bound && (i * bound) / total >= boundDone;
        if (isBound) {
            ++boundDone;
            text += ModemSection(BoundName(boundDone), boundDone);
        } else {
            text += ModemSection("Old modem " + std::to_string(i), 1 + i % 32);
        }
    }
    return text;
}

std::string ChannelFile(int bound, int others) {
    std::string text = "[Server]\r\nName=Orvek\r\nChannels=" + std::to_string(bound) + "\r\n\r\n";
    // Dividing by bound + 1 leaves filler after the last channel too: 10 others and 2 channels
    // give step 3, so channels go in before items 2 and 5.
    const int step = others / (bound + 1);
    int channel = 0;
    for (int i = 0; i < others; ++i) {
        if (step > 0 && i % step == step - 1 && channel < bound) {
            ++channel;
            text += ChannelSection(channel, BoundName(channel));
        }
        text += OtherSection(i);
    }
    // Runs only when step is 0, with too few other sections to spread among; the channels then all
    // follow at the end.
    while (channel < bound) {
        ++channel;
        text += ChannelSection(channel, BoundName(channel));
    }
    return text;
}

void Write(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

BigFolder::BigFolder(int boundModems, int unboundModems, int otherSections) {
    std::random_device seed;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("orvek-bench-" + std::to_string(seed()));
        // False means that the name already exists, so path_ stays empty and another number is
        // tried; a folder that was already there is never adopted.
        if (fs::create_directory(candidate)) path_ = candidate;
    }
    if (path_.empty()) throw std::runtime_error("cannot create a temporary folder");
    Write(path_ / "Modems.ini", ModemFile(boundModems, unboundModems));
    Write(path_ / "OrvekS.ini", ChannelFile(boundModems, otherSections));
}

BigFolder::~BigFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}
