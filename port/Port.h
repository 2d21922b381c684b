#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "port/PortDetail.h"
#include "port/PortHolder.h"
#include "port/PortList.h"
#include "port/PortPlaces.h"
#include "port/ProbeResult.h"

inline constexpr int kFirstComPort = 1;
inline constexpr int kLastComPort = 32;

// Tries to open COM n once and closes it at once; sends and changes nothing.
ProbeResult ProbeComPort(int n, const PortPlaces& places);

// Told true before the ports are probed and false after, a probe that throws
// included: the window shows its wait cursor meanwhile.
using ProbingNotice = std::function<void(bool probing)>;

// Clears the list and fills it with the ports 1..32 that exist, free or busy.
void FillComPortList(PortList& list, const PortPlaces& places, const ProbingNotice& probing = {});

// Makes port n the chosen item, filling the list first when it is empty and
// marking a port the machine lacks with an item of state Missing.
void SelectComPort(int n, PortList& list, const PortPlaces& places, const ProbingNotice& probing = {});

// The item's state with who holds a busy port and which group may open a refused
// one, looked up now.
PortDetail PortDetailOf(const PortItem& item, const PortPlaces& places);

// Who holds COM n now, when the system can tell (POSIX: a live lock file's PID
// or a process with the device open; Windows has no documented way, so never).
std::optional<PortHolder> FindPortHolder(int n, const PortPlaces& places);

// The group that may open COM n's device, when it is one a user can be added
// to (not root's); nothing on Windows.
std::optional<std::string> PortAccessGroup(int n, const PortPlaces& places);
