#pragma once

// What probing a serial port found. The values are fixed.
enum class ProbeResult : int { Absent = 0, Free = 1, Busy = 2 };
