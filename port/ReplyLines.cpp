/*
 * Splits a byte stream into lines, with pending_ carrying the unfinished tail between calls.
 */
#include "port/ReplyLines.h"

#include <utility>

namespace {

bool EndsLine(char c) { return c == '\r' || c == '\n'; }

}  // namespace

std::vector<std::string> ReplyLines::Add(std::string_view bytes) {
    std::vector<std::string> lines;
    for (const char c : bytes) {
        if (!EndsLine(c)) {
            pending_ += c;
        } else if (!pending_.empty()) {
            // "AT\r\r\nO" yields "AT" and keeps "O"; a following "K\r" then yields "OK".
            lines.push_back(std::exchange(pending_, {}));
        }
    }
    return lines;
}

std::string ReplyLines::TakeUnfinished() { return std::exchange(pending_, {}); }
