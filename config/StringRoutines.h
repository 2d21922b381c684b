#pragma once
#include <string>
#include <string_view>

// Removes every leading and trailing occurrence of ch from text. Only a
// one-character ch ever matches; byte for byte, case counts.
std::string TrimChar(std::string_view text, std::string_view ch);
