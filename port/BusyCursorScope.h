#pragma once
#include "port/BusyCursor.h"

// Holds the busy cursor for one scope, so the cursor comes back even when the
// work under it throws. A null cursor means there is nothing to show.
class BusyCursorScope {
public:
    explicit BusyCursorScope(BusyCursor* cursor) : cursor_(cursor) {
        if (cursor_) cursor_->Start();
    }
    ~BusyCursorScope() {
        if (cursor_) cursor_->Stop();
    }
    BusyCursorScope(const BusyCursorScope&) = delete;
    BusyCursorScope& operator=(const BusyCursorScope&) = delete;

private:
    BusyCursor* cursor_;
};
