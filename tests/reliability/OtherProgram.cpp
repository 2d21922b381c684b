/*
 * Runs the caller's function round after round in a forked process, or in a thread on Windows, and
 * lets the test hold it between two whole rounds. Test and runner meet in the atomics of Shared.
 * The constructor returns with the runner already paused before round 1; Resume lets it go, and
 * after Pause, Rounds gives the last finished round.
 */
#include "OtherProgram.h"

#include <chrono>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <thread>

#ifndef _WIN32
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

struct OtherProgram::Shared {
    std::atomic<int> pauseAsked{1};
    std::atomic<int> paused{0};
    std::atomic<int> quit{0};
    std::atomic<long> rounds{0};
    std::atomic<long> note{0};
};

// Unset or empty text gives the fallback; text without a leading number gives 0.
long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

void Nap(long microseconds) { std::this_thread::sleep_for(std::chrono::microseconds(microseconds)); }

namespace {

// Round after round, pausing whenever the test asks, until it asks to quit.
void RunRounds(std::atomic<int>& pauseAsked, std::atomic<int>& paused, std::atomic<int>& quit,
               std::atomic<long>& rounds, const std::function<void(long round)>& round) {
    for (long n = 1;; ++n) {
        if (pauseAsked.load()) {
            // Raised only between rounds, so once Pause sees it, no round is half done.
            paused.store(1);
            while (pauseAsked.load() && !quit.load()) Nap(100);
            // Quit is looked at only during a pause, so pause before quitting.
            if (quit.load()) return;
            paused.store(0);
        }
        round(n);
        rounds.store(n);
    }
}

}  // namespace

#ifdef _WIN32
struct OtherProgram::Runner {
    std::thread thread;
};

OtherProgram::OtherProgram(const std::function<void(long round)>& round) : shared_(new Shared), runner_(new Runner) {
    runner_->thread = std::thread(
        [this, round] { RunRounds(shared_->pauseAsked, shared_->paused, shared_->quit, shared_->rounds, round); });
    Pause();
}

OtherProgram::~OtherProgram() {
    Quit();
    delete shared_;
}

int OtherProgram::Quit() {
    if (!runner_->thread.joinable()) return 0;
    shared_->quit.store(1);
    runner_->thread.join();
    return 0;
}
#else
struct OtherProgram::Runner {
    pid_t child = -1;
};

OtherProgram::OtherProgram(const std::function<void(long round)>& round) : runner_(new Runner) {
    // A shared mapping made before the fork stays common to both processes; ordinary memory would
    // become a separate copy in the child.
    void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error("mmap");
    shared_ = new (memory) Shared;
    runner_->child = ::fork();
    if (runner_->child < 0) throw std::runtime_error("fork");
    if (runner_->child > 0) {
        Pause();
        return;
    }
    RunRounds(shared_->pauseAsked, shared_->paused, shared_->quit, shared_->rounds, round);
    // Ends the child here, without running the exit handlers it inherited from the test.
    _exit(0);
}

OtherProgram::~OtherProgram() {
    Quit();
    ::munmap(shared_, sizeof(Shared));
}

int OtherProgram::Quit() {
    // After a first Quit the child is -1, so the destructor's call does nothing.
    if (runner_->child <= 0) return 0;
    shared_->quit.store(1);
    int status = 0;
    if (::waitpid(runner_->child, &status, 0) != runner_->child) status = -1;
    runner_->child = -1;
    return status;
}
#endif

void OtherProgram::Resume() {
    // Waits for the flag to drop, or a Pause right after could take the old pause for a new one.
    shared_->pauseAsked.store(0);
    while (shared_->paused.load()) Nap(100);
}

void OtherProgram::Pause() {
    shared_->pauseAsked.store(1);
    while (!shared_->paused.load()) Nap(100);
}

long OtherProgram::Rounds() const { return shared_->rounds.load(); }

std::atomic<long>& OtherProgram::Note() { return shared_->note; }
