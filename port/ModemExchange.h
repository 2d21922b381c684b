#pragma once
#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "port/ModemCheck.h"
#include "port/ReplyLines.h"
#include "port/SerialLine.h"

// Sends one command at a time on an open line and waits for the final result
// code that ends it, noting every line both ways in the transcript as it goes.
class ModemExchange {
public:
    using Clock = std::chrono::steady_clock;
    enum class Outcome { Ok, Error, Other, NoAnswer, Failed, Cancelled };
    struct Answer {
        Outcome outcome = Outcome::NoAnswer;
        std::string resultCode;  // the line that ended the command, for Ok, Error and Other
    };

    ModemExchange(SerialLine& line, std::chrono::milliseconds timeout, Clock::time_point start,
                  const TranscriptCallback& onLine, const std::atomic<bool>* cancel,
                  std::vector<TranscriptLine>& transcript);

    // `command` with its CR, if it has one; the wait for its answer counts from
    // the moment its first byte is offered to the line.
    Answer Send(std::string_view command);

private:
    bool Cancelled() const;
    std::chrono::milliseconds WaitUntil(Clock::time_point deadline) const;
    void Note(TranscriptLine::Direction direction, std::string text);
    void NoteUnfinished();
    Outcome WriteAll(std::string_view bytes, Clock::time_point deadline);
    Answer AwaitFinal(Clock::time_point deadline);
    bool NoteLines(std::string_view bytes, Answer& final);

    SerialLine& line_;
    std::chrono::milliseconds timeout_;
    Clock::time_point start_;
    const TranscriptCallback& onLine_;
    const std::atomic<bool>* cancel_;
    std::vector<TranscriptLine>& transcript_;
    ReplyLines reply_;
};
