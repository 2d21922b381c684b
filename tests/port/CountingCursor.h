#pragma once
#include "port/Port.h"

// Records how the probe reports its probing, as a wait cursor would be driven.
struct CountingCursor {
    ProbingNotice Notice() {
        return [this](bool probing) {
            if (probing) {
                ++starts;
                ++depth;
            } else {
                ++stops;
                --depth;
            }
        };
    }

    int starts = 0;
    int stops = 0;
    int depth = 0;
};
