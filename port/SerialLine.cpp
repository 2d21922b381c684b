// What both platforms' serial lines share; the rest is in port/platform/.
#include "port/SerialLine.h"

#include <utility>

#include "port/Port.h"

SerialLine::SerialLine(const PortPlaces& places, int port, long baud, FlowControl flow)
    : device_(NewDevice(), &EndDevice) {
    opening_ = Open(places, port, baud, flow);
    // Puts back what was changed and closes the device at once.
    if (opening_ != Opening::Opened) device_.reset();
}

SerialLine::~SerialLine() = default;

SerialLine::Opening SerialLine::Probe(const PortPlaces& places, int port) {
    switch (ProbeComPort(port, places)) {
        case ProbeResult::Busy: return Opening::Busy;
        case ProbeResult::NoAccess: return Opening::NoAccess;
        case ProbeResult::Absent: return Opening::Missing;
        case ProbeResult::Free: break;
    }
    return Opening::Opened;
}

SerialLine::Opening SerialLine::Fail(Opening opening, std::string error) {
    systemError_ = std::move(error);
    return opening;
}
