// Windows has no documented call that names the process holding a serial
// port, and every group question is the administrator's: the hints say only
// that a port is busy.
#include "port/Port.h"

std::optional<PortHolder> FindPortHolder(int, const PortPlaces&) { return std::nullopt; }

std::optional<std::string> PortAccessGroup(int, const PortPlaces&) { return std::nullopt; }
