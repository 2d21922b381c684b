/*
 * Tells whether a COM port is free by opening it without sharing and closing it at once: success
 * means free, access denied means busy, and any other error counts as absent.
 */
#include <string>

#include <windows.h>

#include "port/Port.h"

std::filesystem::path DefaultComDevicePath(int n) {
    // The \\.\ prefix is what makes COM10 and above openable.
    return L"\\\\.\\COM" + std::to_wstring(n);
}

ProbeResult ProbeComPort(int n, const PortPlaces& places) {
    const std::wstring name = places.ComDevice(n).wstring();
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return ProbeResult::Free;
    }
    return GetLastError() == ERROR_ACCESS_DENIED ? ProbeResult::Busy : ProbeResult::Absent;
}
