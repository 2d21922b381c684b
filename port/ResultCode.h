#pragma once
#include <string_view>

// What a line from the modem says about the command it answers: a final result
// code ends the command (OK, ERROR, or another such as NO CARRIER), anything
// else (echo, information text, RING, noise) does not.
enum class ResultCode { NotFinal, Ok, Error, Other };

// Reads verbose (ATV1) and numeric (ATV0) codes. Line noise before the code
// (control and high-bit bytes) and blanks around it are ignored; "RING" and "2"
// come unasked, so they end nothing.
ResultCode ResultCodeOf(std::string_view line);
