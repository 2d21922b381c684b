#pragma once
#include <string>

#include "port/PortDetail.h"

// What a port's label cannot say, in UTF-8: who holds a busy port, how to get at
// a refused one. Empty for a free port and for one the machine lacks. The
// window's status line and the command line say it alike.
class PortDetailWording {
public:
    static std::string Of(const PortDetail& detail);

private:
    static std::string Busy(const std::optional<PortHolder>& holder);
    static std::string NoAccess(const std::optional<std::string>& group);
};
