#pragma once

// Median wall time, in milliseconds, of probing COM1..COM32 on this machine
// through the default device mapping.
double MedianProbe32Ms();
