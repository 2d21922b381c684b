/*
 * Watches nothing on this platform: the flag passed in stays untouched.
 */
#include "cli/InterruptWatch.h"

struct InterruptWatch::Waiter {};

InterruptWatch::InterruptWatch(std::atomic<bool>&) {}

InterruptWatch::~InterruptWatch() = default;
