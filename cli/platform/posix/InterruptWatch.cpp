#include "cli/InterruptWatch.h"

#include <pthread.h>

#include <csignal>
#include <thread>

struct InterruptWatch::Waiter {
    sigset_t signals{};
    sigset_t previous{};
    std::atomic<bool> done{false};
    std::thread thread;
};

InterruptWatch::InterruptWatch(std::atomic<bool>& raised) : waiter_(std::make_unique<Waiter>()) {
    Waiter& w = *waiter_;
    sigemptyset(&w.signals);
    sigaddset(&w.signals, SIGINT);
    sigaddset(&w.signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &w.signals, &w.previous);
    w.thread = std::thread([&w, &raised] {
        int signal = 0;
        while (sigwait(&w.signals, &signal) == 0 && !w.done) raised = true;
    });
}

// The waiter is woken by a signal of its own; one the user sent meanwhile was
// taken as a cancellation already.
InterruptWatch::~InterruptWatch() {
    Waiter& w = *waiter_;
    w.done = true;
    pthread_kill(w.thread.native_handle(), SIGTERM);
    w.thread.join();
    pthread_sigmask(SIG_SETMASK, &w.previous, nullptr);
}
