#include "SmallServer.h"

#include <stdexcept>

#include "ScratchFolder.h"
#include "config/IniError.h"
#include "config/SaveRefusal.h"
#include "config/ModemConfig.h"

namespace small_server {
namespace {

std::string Crlf(std::string text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return InCodePage(out);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) throw std::logic_error(from);
    return text.replace(at, from.size(), to);
}

const char* const kModems =
    "; Модемы сервера, правлено вручную\n"
    "[Модем 1]\n"
    "Port=1\nBaud=115200\nConnectTime=60\nLockDTE=1\nCheckDCD=1\nHwFlowCtrl=0\n"
    "CmdInit=AT&F^M\nCmdLeasedLine=AT&L1^M\nCmdNoDialTone=ATX1^M\nCmdCheckDialTone=^M\n"
    "CmdDialPrefix=ATDP\nCmdDialSufix=ATA^M\nCmdAnswer=ATDP1^M\nCmdHangUp=ATH^M\n"
    "\n"
    "[Старый]\n"
    "Port = 2\n";

const char* const kChannels =
    "[Server]\n"
    "Name=Orvek\n"
    ";Port=3\n"
    "[Channels\\Com1]\n"
    "Modem=Модем 1\nMode=Server\nLine=Dialup\nRingCount=1\nCheckLineTime=0\nScript=dial.scr\n";

}  // namespace

std::string ModemsBefore() { return Crlf(kModems); }
std::string ChannelsBefore() { return Crlf(kChannels); }
std::string ModemsAfter(const std::string& cmdInit) {
    return Replaced(ModemsBefore(), "CmdInit=AT&F^M\r\n", "CmdInit=" + cmdInit + "\r\n");
}
std::string ChannelsAfter() { return Replaced(ChannelsBefore(), "RingCount=1\r\n", "RingCount=3\r\n"); }

void WriteTo(const std::filesystem::path& folder) {
    WriteFileBytes(folder / kModemFileName, ModemsBefore());
    WriteFileBytes(folder / kChannelFileName, ChannelsBefore());
}

void WriteWithChannelFileLinkedTo(const std::filesystem::path& folder, const std::filesystem::path& target) {
    WriteTo(folder);
    std::filesystem::rename(folder / kChannelFileName, target);
    std::filesystem::create_symlink(target, folder / kChannelFileName);
}

ModemList LoadAndEdit(const std::filesystem::path& folder, const std::string& cmdInit) {
    ModemList list;
    LoadModems(list, folder);
    if (list.Count() != 1) throw std::logic_error("the small server shows one modem");
    list.SetField(0, fCmdInit, cmdInit);
    list.SetField(0, fRingCount, "3");
    return list;
}

ModemList Edited(const std::string& cmdInit) {
    ModemList list;
    ModemEntry entry;
    entry.name = "Модем 1";
    entry.fields = {"1",    "115200", cmdInit, "ATH^M",  "AT&L1^M", "ATX1^M", "ATDP", "^M", "ATA^M",
                    "ATDP1^M", "60",  "1",     "1",      "0",       "Dialup", "Server", "3", "0"};
    list.Append(entry);
    list.Select(0);
    return list;
}

}  // namespace small_server

std::string SaveMessage(ModemList& list, const std::filesystem::path& folder) {
    try {
        SaveModems(list, folder);
    } catch (const IniError& error) {
        return error.what();
    }
    return "";
}

std::string RefusalFacts(int entry, int field, RefusalReason reason, const std::string& subject, int otherEntry) {
    return SaveRefusal(entry, field, reason, subject, otherEntry).what();
}

std::string UnableToWrite(const std::filesystem::path& file) { return "Unable to write to " + file.string(); }
