#pragma once
#include "port/BusyCursor.h"

// Records how the busy cursor is driven.
class CountingCursor : public BusyCursor {
public:
    void Start() override {
        ++starts;
        ++depth;
    }
    void Stop() override {
        ++stops;
        --depth;
    }

    int starts = 0;
    int stops = 0;
    int depth = 0;
};
