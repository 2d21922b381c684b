/*
 * Times one probe of every port from kFirstComPort to kLastComPort, both included, and gives the
 * median over kRuns passes, so that a few slow passes do not shift the figure.
 */
#include "bench/ProbeBench.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "port/Port.h"

namespace {

constexpr int kRuns = 15;

double ProbeAllMs(const PortPlaces& places) {
    const auto start = std::chrono::steady_clock::now();
    for (int n = kFirstComPort; n <= kLastComPort; ++n) ProbeComPort(n, places);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

}  // namespace

double MedianProbe32Ms() {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) times.push_back(ProbeAllMs(PortPlaces{}));
    // With 15 runs this is index 7, the eighth smallest; nth_element puts just that one in its
    // sorted place.
    const auto middle = times.begin() + kRuns / 2;
    std::nth_element(times.begin(), middle, times.end());
    return *middle;
}
