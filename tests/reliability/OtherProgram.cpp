#ifndef _WIN32
#include "OtherProgram.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <stdexcept>

struct OtherProgram::Shared {
    std::atomic<int> pauseAsked{1};
    std::atomic<int> paused{0};
    std::atomic<int> quit{0};
    std::atomic<long> rounds{0};
    std::atomic<long> note{0};
};

long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

void Nap(long microseconds) { ::usleep(static_cast<useconds_t>(microseconds)); }

OtherProgram::OtherProgram(const std::function<void(long round)>& round) {
    void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::runtime_error("mmap");
    shared_ = new (memory) Shared;
    child_ = ::fork();
    if (child_ < 0) throw std::runtime_error("fork");
    if (child_ > 0) {
        Pause();
        return;
    }
    for (long n = 1;; ++n) {
        if (shared_->pauseAsked.load()) {
            shared_->paused.store(1);
            while (shared_->pauseAsked.load() && !shared_->quit.load()) Nap(100);
            if (shared_->quit.load()) _exit(0);
            shared_->paused.store(0);
        }
        round(n);
        shared_->rounds.store(n);
    }
}

OtherProgram::~OtherProgram() {
    Quit();
    ::munmap(shared_, sizeof(Shared));
}

void OtherProgram::Resume() {
    shared_->pauseAsked.store(0);
    while (shared_->paused.load()) Nap(100);
}

void OtherProgram::Pause() {
    shared_->pauseAsked.store(1);
    while (!shared_->paused.load()) Nap(100);
}

int OtherProgram::Quit() {
    if (child_ <= 0) return 0;
    shared_->quit.store(1);
    int status = 0;
    if (::waitpid(child_, &status, 0) != child_) status = -1;
    child_ = -1;
    return status;
}

long OtherProgram::Rounds() const { return shared_->rounds.load(); }

std::atomic<long>& OtherProgram::Note() { return shared_->note; }
#endif
