#pragma once

// The hourglass over the whole application while ports are probed. Starts and
// stops nest; only the outermost pair touches the cursor.
class WaitCursor {
public:
    WaitCursor() = default;
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    void Start();
    void Stop();
    int Depth() const { return depth_; }

private:
    int depth_ = 0;
};
