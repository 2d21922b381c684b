#pragma once
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TranscriptLines.h"
#include "port/Port.h"

// What iaxmodem answers a new entry's check (AT&F^M, ATH^M) with, on either
// system: the four commands echoed and OK, its name for ATI, all within a
// second, and the port (found through `places`) free again after.
inline void ExpectIaxmodemAnsweredNewEntry(const ModemCheckResult& result, int port, const PortPlaces& places) {
    EXPECT_EQ(result.verdict, ModemVerdict::AnsweredOk);
    EXPECT_EQ(SentLines(result), (std::vector<std::string>{"AT", "AT&F", "ATI", "ATH"}));
    EXPECT_EQ(ReceivedLines(result),
              (std::vector<std::string>{"AT", "OK", "AT&F", "OK", "ATI", "spandsp", "OK", "ATH", "OK"}));
    ASSERT_FALSE(result.transcript.empty());
    EXPECT_LT(result.transcript.back().sinceStart, std::chrono::milliseconds(1000));
    EXPECT_EQ(ProbeComPort(port, places), ProbeResult::Free);
}
