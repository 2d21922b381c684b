/*
 * Filters a check's transcript by direction, copying the matching texts into a vector that doesn't
 * depend on the result's lifetime. ReceivedLines and SentLines both go through TranscriptLines; a
 * direction with no lines gives an empty vector.
 */
#pragma once
#include <string>
#include <vector>

#include "port/ModemCheck.h"

// The texts of a check's transcript lines going one way, in order.
inline std::vector<std::string> TranscriptLines(const ModemCheckResult& result, TranscriptLine::Direction direction) {
    std::vector<std::string> lines;
    for (const TranscriptLine& line : result.transcript) {
        if (line.direction == direction) lines.push_back(line.text);
    }
    return lines;
}

inline std::vector<std::string> ReceivedLines(const ModemCheckResult& result) {
    return TranscriptLines(result, TranscriptLine::Direction::Received);
}

inline std::vector<std::string> SentLines(const ModemCheckResult& result) {
    return TranscriptLines(result, TranscriptLine::Direction::Sent);
}
