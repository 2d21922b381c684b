/*
 * Wraps rename and renameat2 so that an action armed by BeforeNextRename runs once before the real
 * call, whatever the file's name. Each wrapper looks up the next definition, runs what is pending,
 * then forwards its arguments unchanged.
 */
#ifndef _WIN32
#include "BeforeRename.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>

#include <cstdlib>
#include <mutex>
#include <utility>

namespace {

std::mutex guard;
std::function<void()> pending;

template <typename Function>
Function Real(const char* name) {
    Function real = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
    if (real == nullptr) std::abort();
    return real;
}

void RunPending() {
    std::function<void()> action;
    {
        const std::lock_guard<std::mutex> lock(guard);
        // Leaves pending empty before the action runs outside the lock, so a rename inside it
        // finds nothing to run and can't deadlock.
        action = std::exchange(pending, nullptr);
    }
    if (action) action();
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    RunPending();
    return real(from, to);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    RunPending();
    return real(fromDir, from, toDir, to, flags);
}

void BeforeNextRename(std::function<void()> action) {
    const std::lock_guard<std::mutex> lock(guard);
    pending = std::move(action);
}
#endif
