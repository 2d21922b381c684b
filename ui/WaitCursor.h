#pragma once
#include "port/BusyCursor.h"

// The hourglass over the whole application while ports are probed. Starts and
// stops nest; only the outermost pair touches the cursor.
class WaitCursor : public BusyCursor {
public:
    WaitCursor() = default;
    ~WaitCursor() override;
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void Start() override;
    void Stop() override;
    int Depth() const { return depth_; }

private:
    int depth_ = 0;
};
