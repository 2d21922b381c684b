#pragma once
#include <filesystem>
#include <functional>

#include "port/BusyCursor.h"
#include "port/PortList.h"
#include "port/ProbeResult.h"

inline constexpr int kFirstComPort = 1;
inline constexpr int kLastComPort = 32;

// Tries to open COM n once and closes it at once; sends and changes nothing.
ProbeResult ProbeComPort(int n);

// Clears the list and fills it with the ports 1..32 that exist, free or busy.
void FillComPortList(PortList& list, BusyCursor* cursor = nullptr);

// Makes port n the chosen item, filling the list first when it is empty and
// marking a port the machine lacks with a "(не существует)" item.
void SelectComPort(int n, PortList& list, BusyCursor* cursor = nullptr);

// Test seam: maps a port number to the device the probe opens. Not a setting.
using ComDevicePathFn = std::function<std::filesystem::path(int)>;
std::filesystem::path DefaultComDevicePath(int n);
void SetComDevicePathForTesting(ComDevicePathFn fn);  // empty fn restores the default
