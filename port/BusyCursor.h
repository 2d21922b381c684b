#pragma once

// Shows a wait cursor while ports are probed. Starts and stops nest: only the
// outermost pair changes the cursor. The window supplies the real one.
class BusyCursor {
public:
    virtual ~BusyCursor() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
};
