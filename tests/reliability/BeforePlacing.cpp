/*
 * Defines the C library's rename and link calls in this executable, each running a pending action
 * before forwarding to the real function. BeforeNextPlacing arms one action with a name fragment;
 * the first call whose new name contains the fragment takes the action, and later calls go
 * straight through until another is armed.
 */
#ifndef _WIN32
#include "BeforePlacing.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <utility>

namespace {

std::mutex guard;
std::string watched;
std::function<void()> pending;

template <typename Function>
Function Real(const char* name) {
    // RTLD_NEXT searches past this executable; a plain lookup could find the wrapper itself and
    // recurse without end.
    Function real = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
    if (real == nullptr) std::abort();
    return real;
}

void RunPendingFor(const char* newName) {
    std::function<void()> action;
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (!pending || std::string(newName).find(watched) == std::string::npos) return;
        // Cleared under the lock, so two threads can't both run it, and called after the lock is
        // released, so an action that itself renames a file neither deadlocks nor runs again.
        action = std::exchange(pending, nullptr);
    }
    action();
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    RunPendingFor(to);
    return real(from, to);
}

extern "C" int renameat(int fromDir, const char* from, int toDir, const char* to) {
    static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
    RunPendingFor(to);
    return real(fromDir, from, toDir, to);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    RunPendingFor(to);
    return real(fromDir, from, toDir, to, flags);
}

extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    static const auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    RunPendingFor(to);
    return real(fromDir, from, toDir, to, flags);
}

void BeforeNextPlacing(const std::string& nameContaining, std::function<void()> action) {
    const std::lock_guard<std::mutex> lock(guard);
    watched = nameContaining;
    pending = std::move(action);
}
#endif
