#pragma once
#include <array>
#include <string>
#include <string_view>

// The eighteen fields of a modem entry, at their fixed positions. The names are
// the INI keys the fields are stored under. Note that positions 7, 8 and 9 hold the
// dial suffix, the answer command and the dial-tone check, although their keys say
// otherwise: the server reads them so.
enum ModemField : int {
    fPort = 0,
    fBaud,
    fCmdInit,
    fCmdHangUp,
    fCmdLeasedLine,
    fCmdNoDialTone,
    fCmdDialPrefix,
    fCmdCheckDialTone,
    fCmdDialSufix,
    fCmdAnswer,
    fConnectTime,
    fLockDTE,
    fCheckDCD,
    fHwFlowCtrl,
    fLine,
    fMode,
    fRingCount,
    fCheckLineTime,
    kModemFieldCount
};

inline constexpr std::array<std::string_view, kModemFieldCount> kModemFieldNames = {
    "Port",         "Baud",         "CmdInit",          "CmdHangUp",    "CmdLeasedLine",
    "CmdNoDialTone", "CmdDialPrefix", "CmdCheckDialTone", "CmdDialSufix", "CmdAnswer",
    "ConnectTime",  "LockDTE",      "CheckDCD",         "HwFlowCtrl",   "Line",
    "Mode",         "RingCount",    "CheckLineTime"};

// A modem: its name and eighteen text fields. All values are held as text.
struct ModemEntry {
    std::string name;
    std::array<std::string, kModemFieldCount> fields;

    const std::string& operator[](int pos) const { return fields.at(static_cast<std::size_t>(pos)); }
    std::string& operator[](int pos) { return fields.at(static_cast<std::size_t>(pos)); }
    bool operator==(const ModemEntry&) const = default;
};
