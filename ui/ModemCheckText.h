#pragma once
#include <QString>

#include "port/ModemCheck.h"

// How the modem check's window words what the check found: each transcript line
// with its time, and the verdict in one sentence.
class ModemCheckText {
public:
    // "  12 мс  → AT&F": the time since the start, the direction (→ sent, ←
    // received) and the text with control bytes in caret notation (^M for CR),
    // other bytes beyond ASCII as <xx>.
    static QString Line(const TranscriptLine& line);
    static QString Verdict(const ModemCheckResult& result, const ModemCheckSettings& settings);
    // What is checked: "Com5, 115200 бит/с, аппаратный контроль передачи (CTS/RTS)".
    static QString Subject(const ModemCheckSettings& settings);

private:
    static QString Visible(const std::string& bytes);
    static QString StepName(ModemCheckStep step);
    static QString FlowName(FlowControl flow);
};
