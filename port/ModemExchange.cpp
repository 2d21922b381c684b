/*
 * Carries one modem command out and its answer back, leaving a timed record of both in the
 * caller's transcript. Send notes the command, writes it out, then reads until a final result
 * code, a failure, the deadline or a cancel ends the wait. Bytes read pass through reply_, which
 * keeps a partial line from one read to the next. Both loops block only in short slices, so
 * cancelling takes effect between them.
 */
#include "port/ModemExchange.h"

#include <algorithm>
#include <utility>

#include "port/ResultCode.h"

namespace {

// How long a wait runs before it looks at the cancellation flag again.
constexpr std::chrono::milliseconds kSlice{50};

// NotFinal is listed only to complete the switch: NoteLines passes in final codes alone.
ModemExchange::Outcome OutcomeOf(ResultCode code) {
    switch (code) {
        case ResultCode::Ok: return ModemExchange::Outcome::Ok;
        case ResultCode::Error: return ModemExchange::Outcome::Error;
        case ResultCode::Other:
        case ResultCode::NotFinal: break;
    }
    return ModemExchange::Outcome::Other;
}

}  // namespace

// The line, callback, cancel flag and transcript are kept by reference or pointer, so they must
// outlive this object; a temporary callback would dangle.
ModemExchange::ModemExchange(SerialLine& line, std::chrono::milliseconds timeout, Clock::time_point start,
                             const TranscriptCallback& onLine, const std::atomic<bool>* cancel,
                             std::vector<TranscriptLine>& transcript)
    : line_(line), timeout_(timeout), start_(start), onLine_(onLine), cancel_(cancel), transcript_(transcript) {}

ModemExchange::Answer ModemExchange::Send(std::string_view command) {
    // One deadline covers writing and waiting, so a slow write leaves less time for the answer.
    const Clock::time_point deadline = Clock::now() + timeout_;
    std::string shown(command);
    if (!shown.empty() && shown.back() == '\r') shown.pop_back();
    Note(TranscriptLine::Direction::Sent, std::move(shown));
    reply_ = {};
    if (const Outcome written = WriteAll(command, deadline); written != Outcome::Ok) return {written, {}};
    return AwaitFinal(deadline);
}

bool ModemExchange::Cancelled() const { return cancel_ && cancel_->load(); }

std::chrono::milliseconds ModemExchange::WaitUntil(Clock::time_point deadline) const {
    // Rounding up keeps a remainder of 0.3 ms from becoming a zero wait that would spin until the
    // deadline. With 1200 ms left the wait is 50 ms, with 20 ms left it is 20, and past the
    // deadline it is 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return std::clamp(left, std::chrono::milliseconds{0}, kSlice);
}

void ModemExchange::Note(TranscriptLine::Direction direction, std::string text) {
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_);
    transcript_.push_back({direction, std::move(text), since});
    // The callback sees the stored element; a later push_back may move it, so the reference must
    // not be kept.
    if (onLine_) onLine_(transcript_.back());
}

// What came of a line the modem never finished is still worth seeing.
void ModemExchange::NoteUnfinished() {
    if (std::string rest = reply_.TakeUnfinished(); !rest.empty()) {
        Note(TranscriptLine::Direction::Received, std::move(rest));
    }
}

ModemExchange::Outcome ModemExchange::WriteAll(std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        if (Cancelled()) return Outcome::Cancelled;
        // Flow control may hold the bytes back (CTS low, XOFF): that is no answer too.
        if (Clock::now() >= deadline) return Outcome::NoAnswer;
        // Write removes what it sent from the front of bytes, so the next round goes on with the
        // rest; a Quiet result just leads back to the checks above.
        if (line_.Write(bytes, WaitUntil(deadline)) == SerialLine::Transfer::Failed) return Outcome::Failed;
    }
    return Outcome::Ok;
}

ModemExchange::Answer ModemExchange::AwaitFinal(Clock::time_point deadline) {
    Answer final{Outcome::NoAnswer, {}};
    std::string bytes;
    while (true) {
        if (Cancelled())
            final.outcome = Outcome::Cancelled;
        else if (Clock::now() >= deadline)
            final.outcome = Outcome::NoAnswer;
        else if (line_.Read(bytes, WaitUntil(deadline)) == SerialLine::Transfer::Failed)
            final.outcome = Outcome::Failed;
        else if (!NoteLines(std::exchange(bytes, {}), final))
            continue;
        break;
    }
    // Runs on every way out, even after a final code: "OK\r\nRI" ends the command and "RI" is
    // noted as its own line.
    NoteUnfinished();
    return final;
}

// True when the bytes finished a line with a final result code; every line they
// finish is noted, also any after that code.
bool ModemExchange::NoteLines(std::string_view bytes, Answer& final) {
    bool ended = false;
    for (std::string& line : reply_.Add(bytes)) {
        const ResultCode code = ResultCodeOf(line);
        // The first final code decides: "OK" and "ERROR" arriving in one read give Ok, and both
        // are noted. The line is copied into final because Note then moves it away.
        if (!ended && code != ResultCode::NotFinal) {
            ended = true;
            final = {OutcomeOf(code), line};
        }
        Note(TranscriptLine::Direction::Received, std::move(line));
    }
    return ended;
}
