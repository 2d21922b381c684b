/*
 * Builds the text of a large pair of server files in memory from values given per bound modem.
 * ModemFile and ChannelFile spread the bound sections among filler ones, and both derive name and
 * port from the same zero-based index, which ties a modem to its channel. Nothing random goes in,
 * so equal arguments give equal bytes.
 */
#include "BigServer.h"

#include <initializer_list>
#include <string_view>

#include "ScratchFolder.h"

namespace big_server {
namespace {

// Built by appending: chains of "literal" + string set off a false -Wrestrict
// warning in GCC 12.
std::string Joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) text.append(part);
    return text;
}

std::string ModemSection(const std::string& name, int port, const std::string& cmdInit) {
    return Joined({"[", InCodePage(name), "]\r\nPort=", std::to_string(port), "\r\nBaud=115200\r\nCmdInit=", cmdInit,
                   "\r\nCmdHangUp=ATH0^M\r\nCmdLeasedLine=AT&L1^M\r\nCmdNoDialTone=ATX3^M\r\n"
                   "CmdDialPrefix=ATDP\r\nCmdCheckDialTone=^M\r\nCmdDialSufix=ATA^M\r\nCmdAnswer=ATDP1^M\r\n"
                   "ConnectTime=60\r\nLockDTE=1\r\nCheckDCD=1\r\nHwFlowCtrl=0\r\n\r\n"});
}

std::string ChannelSection(int k, const std::string& ringCount) {
    // Goes through InCodePage just as the header in ModemSection does, so the reference matches
    // the section name byte for byte.
    return Joined({"[Channels\\Com", std::to_string(k + 1), "]\r\nModem=", InCodePage(ModemName(k)),
                   "\r\nLine=Dialup\r\nMode=Server\r\nRingCount=", ringCount,
                   "\r\nCheckLineTime=0\r\nScript=dial.scr\r\n\r\n"});
}

std::string OtherSection(int n) {
    const std::string id = std::to_string(n);
    return Joined({"[Objects\\Item", id, "]\r\nName=", InCodePage("Объект связи "), id, "\r\nAddress=10.0.",
                   std::to_string(n % 250), ".1\r\nTimeout=30\r\n\r\n"});
}

}  // namespace

std::string ModemName(int k) { return Joined({"Модем ", std::to_string(k + 1)}); }
std::string InitialCmdInit(int k) { return Joined({"AT&F&C1&D2S0=", std::to_string(k % 3), "^M"}); }
// Cycles through 1 to 4 while InitialCmdInit cycles through three values, so neighbouring modems
// differ in both and a value saved to the wrong neighbour shows.
std::string InitialRingCount(int k) { return std::to_string(1 + k % 4); }

std::vector<std::string> InitialCmdInits() {
    std::vector<std::string> values;
    for (int k = 0; k < kBoundModems; ++k) values.push_back(InitialCmdInit(k));
    return values;
}

std::vector<std::string> InitialRingCounts() {
    std::vector<std::string> values;
    for (int k = 0; k < kBoundModems; ++k) values.push_back(InitialRingCount(k));
    return values;
}

std::string ModemFile(const std::vector<std::string>& cmdInit) {
    std::string text = Joined({"; ", InCodePage("Модемы сервера"), "\r\n"});
    const int total = kBoundModems + kUnboundModems;
    int bound = 0;
    // Unbound sections before, between and after the bound ones, as years of edits leave them.
    for (int i = 0; i < total; ++i) {
        // With 532 sections in all, bound modem k takes the first i where i*32/532 reaches k: 17
        // for k=1, 516 for k=31.
        if (bound < kBoundModems && (i * kBoundModems) / total >= bound) {
            text += ModemSection(ModemName(bound), bound + 1, cmdInit.at(static_cast<std::size_t>(bound)));
            ++bound;
        } else {
            // These ports repeat 1 to 32, the bound modems' own range, so a port alone doesn't
            // tell the two kinds apart.
            text += ModemSection(Joined({"Old modem ", std::to_string(i)}), 1 + i % 32, "ATZ^M");
        }
    }
    return text;
}

std::string ChannelFile(const std::vector<std::string>& ringCount) {
    std::string text = Joined({"[Server]\r\nName=Orvek\r\nChannels=", std::to_string(kBoundModems), "\r\n\r\n"});
    const int step = kOtherSections / (kBoundModems + 1);
    int channel = 0;
    for (int i = 0; i < kOtherSections; ++i) {
        // The step is 5000/33 = 151, so channels go in before sections 150, 301 and so on to 4831.
        // The count check stops a 33rd at 4982, where at() would throw for a list of 32.
        if (i % step == step - 1 && channel < kBoundModems) {
            text += ChannelSection(channel, ringCount.at(static_cast<std::size_t>(channel)));
            ++channel;
        }
        text += OtherSection(i);
    }
    return text;
}

}  // namespace big_server
