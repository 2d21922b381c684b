#pragma once
#include <algorithm>
#include <chrono>
#include <vector>

#include <time.h>

// Wall time of one run of f, in milliseconds.
template <class F>
double ElapsedMs(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The median, not the mean, so that one run disturbed by the machine does not
// move the figure.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class F>
double MedianMs(int repetitions, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) times.push_back(ElapsedMs(f));
    return Median(times);
}

// Seconds on the monotonic clock, which every process of the machine shares: a
// child tells the parent when something happened in it.
inline double MonotonicSeconds() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
