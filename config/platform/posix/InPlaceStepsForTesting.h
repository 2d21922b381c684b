#pragma once
#include <functional>

namespace ini_platform {

// Lets a test stop a write in place between its steps, as a kill would: `step` is
// called after each step that reached the file (it may end the process). Empty
// (the default): nothing is called.
void SetInPlaceStepForTesting(std::function<void()> step);

// Called by the writer after each step.
void InPlaceStepForTesting();

}  // namespace ini_platform
