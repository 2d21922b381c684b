#pragma once

// What probing a serial port found. The values are fixed; NoAccess is a port
// that is there but that this user may not open (POSIX only: Windows reports a
// held port and a refused one alike, as Busy).
enum class ProbeResult : int { Absent = 0, Free = 1, Busy = 2, NoAccess = 3 };
