/*
 * Classifies a modem line by trimming its ends and comparing the whole remainder with a table of
 * known codes. A line that matches neither the table nor the CONNECT prefix leaves the command
 * running.
 */
#include "port/ResultCode.h"

#include <array>
#include <utility>

namespace {

struct Code {
    std::string_view text;
    ResultCode meaning;
};

// The codes of the V.250 basic set and their numeric forms.
// clang-format off
constexpr std::array kCodes = {
    Code{"OK", ResultCode::Ok},           Code{"0", ResultCode::Ok},
    Code{"ERROR", ResultCode::Error},     Code{"4", ResultCode::Error},
    Code{"CONNECT", ResultCode::Other},   Code{"1", ResultCode::Other},
    Code{"NO CARRIER", ResultCode::Other}, Code{"3", ResultCode::Other},
    Code{"NO DIALTONE", ResultCode::Other}, Code{"NO DIAL TONE", ResultCode::Other},
    Code{"6", ResultCode::Other},         Code{"BUSY", ResultCode::Other},
    Code{"7", ResultCode::Other},         Code{"NO ANSWER", ResultCode::Other},
    Code{"8", ResultCode::Other},
};
// clang-format on

constexpr std::string_view kConnect = "CONNECT ";

bool IsNoise(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte >= 0x7f;
}

// Only the ends are trimmed, so noise inside a code still prevents a match. The result points into
// the caller's text and is valid only as long as that is.
std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && (IsNoise(line.front()) || line.front() == ' ')) line.remove_prefix(1);
    while (!line.empty() && (IsNoise(line.back()) || line.back() == ' ')) line.remove_suffix(1);
    return line;
}

}  // namespace

ResultCode ResultCodeOf(std::string_view line) {
    const std::string_view code = Trimmed(line);
    for (const Code& known : kCodes) {
        // The match is exact and case-sensitive: "0" is Ok, while "01" and "ok" are not final.
        if (code == known.text) return known.meaning;
    }
    // "CONNECT 33600/ARQ" and the like: the speed follows the code.
    if (code.starts_with(kConnect)) return ResultCode::Other;
    return ResultCode::NotFinal;
}
