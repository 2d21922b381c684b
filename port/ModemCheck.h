#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "port/PortDetail.h"
#include "port/PortPlaces.h"

// Talks to the modem on one port as the server would when it takes the line
// over, and reports what the modem answered: AT, the init string, ATI, the
// hang-up, one at a time, each waiting for its final result code. It never sends
// anything that takes the line (no dial, no answer). The window and the command
// line word the outcome.

// The flow control of HwFlowCtrl's item: 0 hardware (RTS/CTS), 1 software
// (XON/XOFF), and none when no item is chosen (a stored value below 0).
enum class FlowControl { Hardware, Software, None };

// A fair wait for a final result code: a modem answers a command within
// milliseconds and AT&F, the slowest usual one, within about a second, so
// three seconds of silence means nobody is listening.
inline constexpr std::chrono::milliseconds kDefaultCommandTimeout{3000};

struct ModemCheckSettings {
    int port = 1;        // COM n, the device the probe opens for n
    long baud = 115200;  // the line speed, 8 data bits, no parity, 1 stop bit
    FlowControl flow = FlowControl::Hardware;
    std::string initString = "AT&F^M";   // as stored: "^M" is sent as CR
    std::string hangUpString = "ATH^M";  // as stored: "^M" is sent as CR
    std::chrono::milliseconds commandTimeout = kDefaultCommandTimeout;
};

// The commands of the exchange, in the order they are sent.
enum class ModemCheckStep { Attention, Init, Identify, HangUp };

// One line of the exchange: a command as sent (its CR not shown) or a line the
// modem sent back (echo, information text or result code, without CR/LF), as
// bytes; and when it was sent or its end received, counted from the start.
struct TranscriptLine {
    enum class Direction { Sent, Received };
    Direction direction = Direction::Sent;
    std::string text;
    std::chrono::milliseconds sinceStart{0};
    bool operator==(const TranscriptLine&) const = default;
};

// Told each line as it happens, on the thread that runs the check.
using TranscriptCallback = std::function<void(const TranscriptLine&)>;

enum class ModemVerdict {
    AnsweredOk,         // every command ended with OK
    AnsweredError,      // `step` ended with ERROR (the modem rejects a command in it)
    AnsweredOther,      // `step` ended with another final result code (`resultCode`: NO CARRIER, BUSY...)
    NoAnswer,           // no final result code for `step` within the command timeout
    PortBusy,           // another program holds the port: `port` says who, when the system can tell
    PortNoAccess,       // the port is there but this user may not open it: `port` names the group
    PortMissing,        // the machine has no such port (or it is no serial line)
    SpeedNotSupported,  // the system cannot set the line to `baud`
    WouldTakeLine,      // `step` holds a dial or answer command, so nothing was sent for it
    PortFailed,         // the port failed while in use (closed, removed): `systemError` says how
    Cancelled,          // the cancellation flag was raised
};

struct ModemCheckResult {
    ModemVerdict verdict = ModemVerdict::Cancelled;
    ModemCheckStep step = ModemCheckStep::Attention;  // the command the verdict is about (the last one for OK)
    std::string resultCode;   // the final result code that ended `step`, as received ("ERROR", "4")
    PortDetail port;          // PortBusy and PortNoAccess: who holds the port / who may open it
    std::string systemError;  // PortFailed: the system's own message
    std::vector<TranscriptLine> transcript;
};

// Runs the check on settings.port (the device `places` names for it) and returns
// once the port is closed again with its previous line settings restored, on
// every way out. Raising *cancel
// (from any thread) stops the check within a fraction of a second. Throws
// nothing for what the port or the modem does; only for a lack of memory.
ModemCheckResult CheckModem(const ModemCheckSettings& settings, const PortPlaces& places,
                            const TranscriptCallback& onLine = {}, const std::atomic<bool>* cancel = nullptr);
