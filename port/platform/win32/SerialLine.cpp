/*
 * Drives one COM port with blocking, non-overlapped calls. Open probes the port, takes it without
 * sharing, saves the driver's settings and timeouts, then applies its own settings; Write and Read
 * work on the same handle, setting the timeouts first and reporting data, silence or failure.
 * Device owns the handle, and its destructor puts the saved state back before closing. Write and
 * Read need an Open that returned Opened, because they use its handle directly.
 */
#include "port/SerialLine.h"

#include <algorithm>
#include <array>

#include <windows.h>

#include "port/Port.h"

namespace {

constexpr DWORD kReadChunk = 256;
constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;
// XOFF when the driver's buffer has this little room left, XON when it holds this little.
constexpr WORD kXoffLimit = 512;
constexpr WORD kXonLimit = 2048;

std::string SystemMessage(DWORD error) {
    std::array<char, 512> text{};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                        MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text.data(),
                                        static_cast<DWORD>(text.size()), nullptr);
    std::string message(text.data(), length);
    // Strips the closing period and line break, so "Access is denied.\r\n" becomes "Access is
    // denied"; when no text is left, the caller gets the number instead, such as "error 1234".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(error) : message;
}

DWORD Milliseconds(std::chrono::milliseconds wait) {
    // Never 0, which Device uses for a wait not yet set, and never MAXDWORD, which would break the
    // read mode chosen in SetWaits; a wait of 0 or less becomes 1.
    return static_cast<DWORD>(std::clamp<long long>(wait.count(), 1, MAXDWORD - 1));
}

// 8N1 at the line's speed, binary, DTR on, and the chosen flow control.
DCB LineSettings(const DCB& previous, long baud, FlowControl flow) {
    // Fields not assigned below, DCBlength among them, keep the driver's values.
    DCB dcb = previous;
    dcb.BaudRate = static_cast<DWORD>(baud);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fNull = FALSE;
    // With TRUE a line error would stop further reads and writes until ClearCommError is called.
    dcb.fAbortOnError = FALSE;
    const bool hardware = flow == FlowControl::Hardware;
    dcb.fOutxCtsFlow = hardware ? TRUE : FALSE;
    // Without hardware flow control RTS is simply held on.
    dcb.fRtsControl = hardware ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    const bool software = flow == FlowControl::Software;
    dcb.fOutX = software ? TRUE : FALSE;
    dcb.fInX = software ? TRUE : FALSE;
    dcb.XonChar = kXon;
    dcb.XoffChar = kXoff;
    dcb.XonLim = kXonLimit;
    dcb.XoffLim = kXoffLimit;
    return dcb;
}

}  // namespace

struct SerialLine::Device {
    HANDLE handle = INVALID_HANDLE_VALUE;
    DCB previous{};
    COMMTIMEOUTS previousTimeouts{};
    bool settingsChanged = false;
    DWORD readWait = 0;  // the read timeout set now, 0 for none yet
    DWORD writeWait = 0;

    ~Device() {
        if (handle == INVALID_HANDLE_VALUE) return;
        // Pending transfers are dropped first, and the settings go back while the handle is still
        // open.
        PurgeComm(handle, PURGE_RXABORT | PURGE_TXABORT | PURGE_RXCLEAR | PURGE_TXCLEAR);
        if (settingsChanged) {
            SetCommTimeouts(handle, &previousTimeouts);
            SetCommState(handle, &previous);
        }
        CloseHandle(handle);
    }

    // A read returns as soon as a byte is there, or after `wait` with none; a
    // write gives up after `wait`.
    bool SetWaits(DWORD read, DWORD write) {
        if (read == readWait && write == writeWait) return true;
        COMMTIMEOUTS timeouts{};
        // This pair of MAXDWORD values gives the read behaviour above only while the constant lies
        // strictly between 0 and MAXDWORD, which Milliseconds ensures.
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
        timeouts.ReadTotalTimeoutConstant = read;
        timeouts.WriteTotalTimeoutMultiplier = 0;
        timeouts.WriteTotalTimeoutConstant = write;
        if (!SetCommTimeouts(handle, &timeouts)) return false;
        readWait = read;
        writeWait = write;
        return true;
    }
};

SerialLine::Device* SerialLine::NewDevice() { return new Device(); }

void SerialLine::EndDevice(Device* device) { delete device; }

SerialLine::Opening SerialLine::Open(const PortPlaces& places, int port, long baud, FlowControl flow) {
    if (const Opening probed = Probe(places, port); probed != Opening::Opened) return Fail(probed);
    // No sharing, as the server opens its ports: nobody else gets in meanwhile.
    device_->handle = CreateFileW(places.ComDevice(port).wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (device_->handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED) return Fail(Opening::Busy);
        return Fail(error == ERROR_FILE_NOT_FOUND ? Opening::Missing : Opening::Failed, SystemMessage(error));
    }
    const HANDLE handle = device_->handle;
    device_->previous.DCBlength = sizeof(DCB);
    if (!GetCommState(handle, &device_->previous) || !GetCommTimeouts(handle, &device_->previousTimeouts)) {
        return Fail(Opening::Missing);  // a device that is no serial line
    }
    // Set only once both originals are saved, and before the first change, so the destructor never
    // writes back empty settings yet also undoes a half-done setup.
    device_->settingsChanged = true;
    DCB dcb = LineSettings(device_->previous, baud, flow);
    if (!SetCommState(handle, &dcb)) {
        const DWORD error = GetLastError();
        return Fail(error == ERROR_INVALID_PARAMETER ? Opening::SpeedNotSupported : Opening::Failed,
                    SystemMessage(error));
    }
    EscapeCommFunction(handle, SETDTR);
    PurgeComm(handle, PURGE_RXABORT | PURGE_TXABORT | PURGE_RXCLEAR | PURGE_TXCLEAR);
    return Opening::Opened;
}

SerialLine::Transfer SerialLine::Write(std::string_view& bytes, std::chrono::milliseconds wait) {
    DWORD written = 0;
    // Keeps the read wait in force: after Read with 100 ms and Write with 500 ms the pair is
    // 100/500, so the next Read with 100 ms needs no SetCommTimeouts call.
    if (!device_->SetWaits(device_->readWait ? device_->readWait : Milliseconds(wait), Milliseconds(wait)) ||
        !WriteFile(device_->handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        systemError_ = SystemMessage(GetLastError());
        return Transfer::Failed;
    }
    // A timeout can leave part unsent: of 10 bytes with 4 written, the caller's view keeps the
    // last 6 and the result is Data.
    bytes.remove_prefix(written);
    return written > 0 ? Transfer::Data : Transfer::Quiet;
}

SerialLine::Transfer SerialLine::Read(std::string& into, std::chrono::milliseconds wait) {
    std::array<char, kReadChunk> chunk{};
    DWORD got = 0;
    if (!device_->SetWaits(Milliseconds(wait), device_->writeWait ? device_->writeWait : Milliseconds(wait)) ||
        !ReadFile(device_->handle, chunk.data(), kReadChunk, &got, nullptr)) {
        systemError_ = SystemMessage(GetLastError());
        return Transfer::Failed;
    }
    // Appended, so the caller can gather a reply over several calls of up to 256 bytes.
    into.append(chunk.data(), got);
    return got > 0 ? Transfer::Data : Transfer::Quiet;
}
