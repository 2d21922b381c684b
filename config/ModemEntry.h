#pragma once
#include <array>
#include <string>
#include <string_view>

// The eighteen fields of a modem entry, at their fixed positions, named for what
// they hold; kModemFieldNames gives the key each is stored under.
enum ModemField : int {
    fPort = 0,
    fBaud,
    fCmdInit,
    fCmdHangUp,
    fCmdLeasedLine,
    fCmdNoDialTone,
    fCmdDialPrefix,
    fDialSuffix,
    fAnswerCommand,
    fDialToneCheck,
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

// Stands for the entry's name where a field is expected.
inline constexpr int kNameField = -1;

// The INI key of each field. The dial suffix, the answer command and the dial-tone
// check are stored under "CmdCheckDialTone", "CmdDialSufix" and "CmdAnswer": keys
// that name one another's contents, but the server reads them so, and so must we.
inline constexpr std::array<std::string_view, kModemFieldCount> kModemFieldNames = {
    "Port",          "Baud",          "CmdInit",          "CmdHangUp",    "CmdLeasedLine",
    "CmdNoDialTone", "CmdDialPrefix", "CmdCheckDialTone", "CmdDialSufix", "CmdAnswer",
    "ConnectTime",   "LockDTE",       "CheckDCD",         "HwFlowCtrl",   "Line",
    "Mode",          "RingCount",     "CheckLineTime"};

// A modem: its name and eighteen text fields. All values are held as text.
struct ModemEntry {
    std::string name;
    std::array<std::string, kModemFieldCount> fields;

    const std::string& operator[](int pos) const { return fields.at(static_cast<std::size_t>(pos)); }
    std::string& operator[](int pos) { return fields.at(static_cast<std::size_t>(pos)); }
    bool operator==(const ModemEntry&) const = default;
};
