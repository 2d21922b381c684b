#pragma once
#include <string>

#include "cli/ModemJson.h"
#include "port/ModemCheck.h"

// How check-modem words the exchange and its outcome, in Russian.
class ModemCheckReport {
public:
    // "   12 мс  → ATZ" for a command sent, "← OK" for a line received.
    static std::string Line(const TranscriptLine& line);
    // What the outcome means for the user, one sentence.
    static std::string Verdict(const ModemCheckResult& result, const ModemCheckSettings& settings);
    // The modem took the init string with OK, whatever came after it.
    static bool InitAnsweredOk(const ModemCheckResult& result);
    // The whole result for --json: verdict, step, result code, the sentence and
    // the transcript with its times.
    static Json ToJson(const ModemCheckResult& result, const ModemCheckSettings& settings);
};
