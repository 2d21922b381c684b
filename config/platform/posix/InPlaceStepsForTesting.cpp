/*
 * Holds one callback for the whole process and runs it at each call; the test for empty matters
 * because calling an empty std::function throws.
 */
#include "config/platform/posix/InPlaceStepsForTesting.h"

namespace ini_platform {
namespace {

std::function<void()>& Step() {
    static std::function<void()> step;
    return step;
}

}  // namespace

void SetInPlaceStepForTesting(std::function<void()> step) { Step() = std::move(step); }

void InPlaceStepForTesting() {
    if (Step()) Step()();
}

}  // namespace ini_platform
