#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "port/ModemCheck.h"
#include "port/PortPlaces.h"

// COM n (the device `places` names for it) opened for talking to a modem:
// exclusively, with the given speed, 8 data bits, no parity, 1 stop bit, the given
// flow control and DTR raised. The destructor puts the line's previous settings
// back and closes it, whatever happened meanwhile.
class SerialLine {
public:
    enum class Opening { Opened, Busy, NoAccess, Missing, SpeedNotSupported, Failed };
    // Data: some bytes moved; Quiet: none within the wait; Failed: the line is gone.
    enum class Transfer { Data, Quiet, Failed };

    SerialLine(const PortPlaces& places, int port, long baud, FlowControl flow);
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    Opening opening() const { return opening_; }
    // The system's message for Failed, an opening or a transfer.
    const std::string& systemError() const { return systemError_; }

    // Writes what it can of `bytes` within `wait` and drops that from the front.
    Transfer Write(std::string_view& bytes, std::chrono::milliseconds wait);
    // Waits up to `wait` for bytes and appends what came to `into`.
    Transfer Read(std::string& into, std::chrono::milliseconds wait);

private:
    struct Device;  // the platform's handle and the settings to restore
    // Made and ended where Device is known (port/platform/): this file only holds it.
    static Device* NewDevice();
    static void EndDevice(Device* device);
    Opening Open(const PortPlaces& places, int port, long baud, FlowControl flow);
    // What the port probe finds: Opened for a free port.
    static Opening Probe(const PortPlaces& places, int port);
    Opening Fail(Opening opening, std::string error = {});

    std::unique_ptr<Device, void (*)(Device*)> device_;
    Opening opening_ = Opening::Failed;
    std::string systemError_;
};
