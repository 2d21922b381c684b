#pragma once
#include <optional>
#include <string>

#include "port/PortHolder.h"
#include "port/PortItem.h"

// What the user should know about a port item beyond its label: who holds a busy
// port, when the system can tell, and for a port this user may not open, the
// group that may, when a user can be added to it (none: only the administrator
// can). The window words it.
struct PortDetail {
    PortState state = PortState::Free;
    std::optional<PortHolder> holder;        // Busy only
    std::optional<std::string> accessGroup;  // NoAccess only
    bool operator==(const PortDetail&) const = default;
};
