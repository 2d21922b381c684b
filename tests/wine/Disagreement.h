#pragma once
#include <string>

#include "KnownDifference.h"

// One point where our INI layer and the Windows functions answer differently.
struct Disagreement {
    std::string caseName;
    std::string what;  // the operation and its arguments
    std::string ours;
    std::string theirs;
    KnownDifference known = KnownDifference::None;
};
