#pragma once
#include <atomic>
#include <memory>

// While it lives, Ctrl+C (and, on POSIX, SIGTERM) raises `raised` instead of ending
// the program, so that the modem check can stop and put the port back as it found
// it. On POSIX a thread of its own waits for the signals, which every thread the
// program then starts keeps blocked: no handler, nothing process-wide to set. On
// Windows Ctrl+C ends the program as before (its console handler could reach no
// flag without one); the system closes the port.
class InterruptWatch {
public:
    explicit InterruptWatch(std::atomic<bool>& raised);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

private:
    struct Waiter;
    std::unique_ptr<Waiter> waiter_;
};
