#pragma once
#include <string>

// The program's start-up to its main window's first paint over a bare Qt window's
// of the same size, both started afresh in turns: the ratio of medians and of
// minimums. Zero when the two programs were not built (no window in this build).
// Beside them, the bare window with ten labels of text, over the bare window: what
// text alone costs a start (the floor's list draws none).
struct StartupRatio {
    double median = 0;
    double minimum = 0;
    double floorMs = 0;
    double programMs = 0;
    double textFloorMs = 0;
    double textFloorRatio = 0;
};
StartupRatio MeasureStartup(const std::string& benchFolder, int rounds);
