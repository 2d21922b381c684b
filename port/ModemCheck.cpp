/*
 * Builds the list of commands, refuses it if one of them would take the line, then opens the port
 * and sends them in order until one does not end in OK. CheckModem fills a single result on the
 * way, and its initial verdict, Cancelled, stands until something replaces it. The refusal has to
 * come before the port is opened, so that a dial in a late step stops even the first AT from being
 * sent.
 */
#include "port/ModemCheck.h"

#include <optional>

#include "port/CaretCommands.h"
#include "port/LineTaking.h"
#include "port/ModemExchange.h"
#include "port/Port.h"
#include "port/SerialLine.h"

namespace {

struct Step {
    ModemCheckStep step;
    std::vector<std::string> commands;
};

// An empty stored string gives a step with no commands, which sends nothing; the default "AT&F^M"
// gives the single command "AT&F\r".
std::vector<Step> StepsOf(const ModemCheckSettings& settings) {
    return {
        {ModemCheckStep::Attention, {"AT\r"}},  // wakes the modem; one that detects the speed learns it here
        {ModemCheckStep::Init, CaretCommands(settings.initString)},
        {ModemCheckStep::Identify, {"ATI\r"}},
        {ModemCheckStep::HangUp, CaretCommands(settings.hangUpString)},
    };
}

// The stored strings are the user's: one of them may dial or answer, which the check never does.
std::optional<ModemCheckStep> StepTakingTheLine(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        for (const std::string& command : step.commands) {
            // The first hit in sending order is reported: with a dial in both stored strings the
            // answer is Init.
            if (TakesTheLine(command)) return step.step;
        }
    }
    return std::nullopt;
}

// A null flag counts as not raised.
bool IsRaised(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

ModemVerdict VerdictOfOpening(SerialLine::Opening opening) {
    switch (opening) {
        case SerialLine::Opening::Busy: return ModemVerdict::PortBusy;
        case SerialLine::Opening::NoAccess: return ModemVerdict::PortNoAccess;
        case SerialLine::Opening::Missing: return ModemVerdict::PortMissing;
        case SerialLine::Opening::SpeedNotSupported: return ModemVerdict::SpeedNotSupported;
        case SerialLine::Opening::Opened:
        case SerialLine::Opening::Failed: break;
    }
    // Opened would land here too, but CheckModem asks only when the opening did not succeed.
    return ModemVerdict::PortFailed;
}

PortDetail DetailOfOpening(int port, SerialLine::Opening opening, const PortPlaces& places) {
    switch (opening) {
        case SerialLine::Opening::Busy: return PortDetailOf({port, PortState::Busy}, places);
        case SerialLine::Opening::NoAccess: return PortDetailOf({port, PortState::NoAccess}, places);
        // A missing port has no holder or group to look up, so PortDetailOf is not asked.
        case SerialLine::Opening::Missing: return {PortState::Missing, std::nullopt, std::nullopt};
        case SerialLine::Opening::Opened:
        case SerialLine::Opening::SpeedNotSupported:
        case SerialLine::Opening::Failed: break;
    }
    return {};
}

ModemVerdict VerdictOfAnswer(ModemExchange::Outcome outcome) {
    switch (outcome) {
        case ModemExchange::Outcome::Ok: return ModemVerdict::AnsweredOk;
        case ModemExchange::Outcome::Error: return ModemVerdict::AnsweredError;
        case ModemExchange::Outcome::Other: return ModemVerdict::AnsweredOther;
        case ModemExchange::Outcome::NoAnswer: return ModemVerdict::NoAnswer;
        case ModemExchange::Outcome::Failed: return ModemVerdict::PortFailed;
        case ModemExchange::Outcome::Cancelled: break;
    }
    return ModemVerdict::Cancelled;
}

// Runs the steps on an open line; the line is closed by the caller.
void Exchange(SerialLine& line, const std::vector<Step>& steps, ModemExchange& exchange, ModemCheckResult& result) {
    for (const Step& step : steps) {
        // Set before sending, so a command that fails leaves its own step in the result; a step
        // without commands still moves it on.
        result.step = step.step;
        for (const std::string& command : step.commands) {
            const ModemExchange::Answer answer = exchange.Send(command);
            result.verdict = VerdictOfAnswer(answer.outcome);
            result.resultCode = answer.resultCode;
            if (answer.outcome == ModemExchange::Outcome::Failed) result.systemError = line.systemError();
            // Once a command ends in anything but OK, the later steps are dropped, the hang-up
            // included.
            if (answer.outcome != ModemExchange::Outcome::Ok) return;
        }
    }
    result.verdict = ModemVerdict::AnsweredOk;
}

}  // namespace

ModemCheckResult CheckModem(const ModemCheckSettings& settings, const PortPlaces& places,
                            const TranscriptCallback& onLine, const std::atomic<bool>* cancel) {
    const auto start = ModemExchange::Clock::now();
    ModemCheckResult result;
    const std::vector<Step> steps = StepsOf(settings);
    if (const std::optional<ModemCheckStep> taking = StepTakingTheLine(steps)) {
        result.verdict = ModemVerdict::WouldTakeLine;
        result.step = *taking;
        return result;
    }
    // The verdict is still the initial Cancelled, so the result goes back as it is.
    if (IsRaised(cancel)) return result;
    if (settings.baud <= 0) {
        result.verdict = ModemVerdict::SpeedNotSupported;
        return result;
    }
    SerialLine line(places, settings.port, settings.baud, settings.flow);
    if (line.opening() != SerialLine::Opening::Opened) {
        result.verdict = VerdictOfOpening(line.opening());
        result.port = DetailOfOpening(settings.port, line.opening(), places);
        result.systemError = line.systemError();
        return result;
    }
    // Declared after the line it uses, so it is destroyed first and the line outlives every Send.
    ModemExchange exchange(line, settings.commandTimeout, start, onLine, cancel, result.transcript);
    Exchange(line, steps, exchange, result);
    return result;
}
