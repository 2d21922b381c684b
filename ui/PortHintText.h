#pragma once
#include <QString>

#include "port/PortDetail.h"

// The status-line hint of a port item: what its label cannot say
// (PortDetailWording's words). Empty for a free port and for one the machine lacks.
class PortHintText {
public:
    static QString Of(const PortDetail& detail);
};
