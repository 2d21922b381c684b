#pragma once
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "FileBytes.h"
#include "config/ModemConfig.h"
#include "ini/Cp1251.h"

// The small server folder that the save tests of the core and of the window start
// from: one modem bound to Com1 and one unbound, a comment, a key spelled with
// blanks, a server section before the channel; Windows-1251 with CRLF, as the
// server keeps its files. The two values the tests edit are parameters, so that a
// test states its edit as the values it gives them.
namespace small_server {

// As the files hold them after the load.
inline constexpr const char* kCmdInit = "AT&F^M";
inline constexpr int kRingCount = 1;

// UTF-8 text with LF line ends as the server keeps it.
inline std::string ServerBytes(std::string_view text) {
    std::string crlf;
    for (const char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    std::optional<std::string> bytes = cp1251::Encode(crlf);
    if (!bytes) throw std::invalid_argument("no Windows-1251 form: " + crlf);
    return *bytes;
}

inline std::string Modems(const std::string& cmdInit = kCmdInit) {
    return ServerBytes(
        "; Модемы сервера, правлено вручную\n"
        "[Модем 1]\n"
        "Port=1\nBaud=115200\nConnectTime=60\nLockDTE=1\nCheckDCD=1\nHwFlowCtrl=0\n"
        "CmdInit=" +
        cmdInit +
        "\nCmdLeasedLine=AT&L1^M\nCmdNoDialTone=ATX1^M\nCmdCheckDialTone=^M\n"
        "CmdDialPrefix=ATDP\nCmdDialSufix=ATA^M\nCmdAnswer=ATDP1^M\nCmdHangUp=ATH^M\n"
        "\n"
        "[Старый]\n"
        "Port = 2\n");
}

inline std::string Channels(int ringCount = kRingCount) {
    return ServerBytes(
        "[Server]\n"
        "Name=Orvek\n"
        ";Port=3\n"
        "[Channels\\Com1]\n"
        "Modem=Модем 1\nMode=Server\nLine=Dialup\nRingCount=" +
        std::to_string(ringCount) + "\nCheckLineTime=0\nScript=dial.scr\n");
}

// Both files as loaded, into `folder`.
inline void WriteTo(const std::filesystem::path& folder) {
    WriteBytes(folder / kModemFileName, Modems());
    WriteBytes(folder / kChannelFileName, Channels());
}

}  // namespace small_server
