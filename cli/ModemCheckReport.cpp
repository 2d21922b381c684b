/*
 * Turns the result of a modem check into text for people and JSON for programs. Line words one
 * line of the exchange, Verdict the outcome as a whole, and ToJson reuses that sentence beside
 * fixed English keys. InitAnsweredOk reduces the result to yes or no. The methods keep no state
 * and work only from their arguments.
 */
#include "cli/ModemCheckReport.h"

#include <cstdio>

#include "ini/Utf8.h"
#include "port/PortDetailWording.h"

namespace {

// Worded in the accusative, because Verdict puts the step after "на", as in "не ответил на строку
// инициализации".
std::string StepName(ModemCheckStep step) {
    switch (step) {
        case ModemCheckStep::Attention: return "AT";
        case ModemCheckStep::Init: return "строку инициализации";
        case ModemCheckStep::Identify: return "ATI";
        case ModemCheckStep::HangUp: return "команду отключения";
    }
    return {};
}

// Fixed keys for the JSON output, kept apart from the Russian wording so that rewording a sentence
// does not change what programs read.
std::string StepKey(ModemCheckStep step) {
    switch (step) {
        case ModemCheckStep::Attention: return "Attention";
        case ModemCheckStep::Init: return "Init";
        case ModemCheckStep::Identify: return "Identify";
        case ModemCheckStep::HangUp: return "HangUp";
    }
    return {};
}

std::string VerdictKey(ModemVerdict verdict) {
    switch (verdict) {
        case ModemVerdict::AnsweredOk: return "AnsweredOk";
        case ModemVerdict::AnsweredError: return "AnsweredError";
        case ModemVerdict::AnsweredOther: return "AnsweredOther";
        case ModemVerdict::NoAnswer: return "NoAnswer";
        case ModemVerdict::PortBusy: return "PortBusy";
        case ModemVerdict::PortNoAccess: return "PortNoAccess";
        case ModemVerdict::PortMissing: return "PortMissing";
        case ModemVerdict::SpeedNotSupported: return "SpeedNotSupported";
        case ModemVerdict::WouldTakeLine: return "WouldTakeLine";
        case ModemVerdict::PortFailed: return "PortFailed";
        case ModemVerdict::Cancelled: return "Cancelled";
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can warn
    // when a new verdict is not handled.
    return {};
}

std::string Port(const ModemCheckSettings& settings) { return "Com" + std::to_string(settings.port); }

// One decimal and a decimal comma, as Russian writes it: 1500 ms gives 1.5 and comes out as "1,5".
std::string Seconds(std::chrono::milliseconds time) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(time.count()) / 1000.0);
    std::string seconds(text);
    for (char& c : seconds) {
        if (c == '.') c = ',';
    }
    return seconds;
}

}  // namespace

std::string ModemCheckReport::Line(const TranscriptLine& line) {
    std::string time = std::to_string(line.sinceStart.count());
    // Pads the time on the left to six characters, so 12 gets four blanks. The size test matters
    // because the subtraction is unsigned: a seven-digit time would wrap to a huge count, and is
    // printed unpadded instead.
    time.insert(0, time.size() < 6 ? 6 - time.size() : 0, ' ');
    const char* arrow = line.direction == TranscriptLine::Direction::Sent ? "→" : "←";
    return time + " мс  " + arrow + " " + utf8::Printable(line.text);
}

std::string ModemCheckReport::Verdict(const ModemCheckResult& result, const ModemCheckSettings& settings) {
    const std::string step = StepName(result.step);
    switch (result.verdict) {
        case ModemVerdict::AnsweredOk: return "Модем ответил OK на все команды, на строку инициализации тоже";
        case ModemVerdict::AnsweredError: return "Модем ответил ERROR на " + step + ": эту команду он не принимает";
        case ModemVerdict::AnsweredOther: return "Модем ответил " + utf8::Printable(result.resultCode) + " на " + step;
        case ModemVerdict::NoAnswer:
            // The time named is the limit for one command from the settings, not the time the
            // whole check took.
            return "Модем не ответил на " + step + " за " + Seconds(settings.commandTimeout) +
                   " с: он выключен, не подключён к " + Port(settings) + " или работает на другой скорости";
        case ModemVerdict::PortBusy:
        // Both verdicts share one form; the wording that tells them apart comes from the port
        // result.
        case ModemVerdict::PortNoAccess: return Port(settings) + ": " + PortDetailWording::Of(result.port);
        case ModemVerdict::PortMissing: return "Порта " + Port(settings) + " на этом компьютере нет";
        case ModemVerdict::SpeedNotSupported:
            return "Система не может установить на " + Port(settings) + " скорость " + std::to_string(settings.baud);
        case ModemVerdict::WouldTakeLine:
            return "Команда в поле «" + step +
                   "» набирает номер или отвечает на вызов; она не отправлена, чтобы "
                   "не занять линию";
        case ModemVerdict::PortFailed:
            return "Порт " + Port(settings) + " отказал во время проверки: " + utf8::Printable(result.systemError);
        case ModemVerdict::Cancelled: return "Проверка прервана";
    }
    return {};
}

// A step after Init is taken as proof that the init string got its OK. ERROR at Identify therefore
// gives true, and ERROR at Init gives false. A port failure or a cancelled check gives false even
// at a later step, because those verdicts are not counted as answers.
bool ModemCheckReport::InitAnsweredOk(const ModemCheckResult& result) {
    if (result.verdict == ModemVerdict::AnsweredOk) return true;
    const bool afterInit = result.step == ModemCheckStep::Identify || result.step == ModemCheckStep::HangUp;
    const bool answered = result.verdict == ModemVerdict::AnsweredError ||
                          result.verdict == ModemVerdict::AnsweredOther || result.verdict == ModemVerdict::NoAnswer ||
                          result.verdict == ModemVerdict::WouldTakeLine;
    return afterInit && answered;
}

Json ModemCheckReport::ToJson(const ModemCheckResult& result, const ModemCheckSettings& settings) {
    // Made an array from the start, so an exchange without lines prints as [] and not as null.
    Json transcript = Json::array();
    for (const TranscriptLine& line : result.transcript) {
        transcript.push_back({{"direction", line.direction == TranscriptLine::Direction::Sent ? "sent" : "received"},
                              {"text", line.text},
                              {"ms", line.sinceStart.count()}});
    }
    // Each inner pair with a string first becomes a key and its value, and the ordered Json type
    // prints them in the order written here.
    return {{"verdict", VerdictKey(result.verdict)},
            {"initAnsweredOk", InitAnsweredOk(result)},
            {"step", StepKey(result.step)},
            {"resultCode", result.resultCode},
            {"message", Verdict(result, settings)},
            {"port", settings.port},
            {"speed", settings.baud},
            {"transcript", transcript}};
}
