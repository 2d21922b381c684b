#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A text that is not an integer where one is required.
// Message: "'<text>' is not a valid integer value".
struct ConvertError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The platform's integer conversion: leading spaces (only spaces), then an optional
// sign and decimal digits, or a hex prefix ($, x, X, 0x, 0X) and at most eight
// significant hex digits taken as a 32-bit two's-complement pattern. Nothing may follow.
std::optional<int> TryStrToInt(std::string_view text);
int StrToInt(std::string_view text);  // throws ConvertError
int StrToIntDef(std::string_view text, int fallback);

// Check fields (LockDTE, CheckDCD).
bool ReadCheckField(std::string_view text);
std::string WriteCheckField(bool checked);

// HwFlowCtrl: the chosen item index, clamped to -1 (none) .. 1. Throws ConvertError.
int ReadFlowControl(std::string_view text);

// The item whose whole text equals `text` without regard to case, or -1.
int FindItemText(const std::vector<std::string>& items, std::string_view text);
// Port look-up: the first item whose port number, written in decimal, is the
// whole value, whatever its label says of the port's state; or -1.
int FindPortItem(const std::vector<int>& numbers, std::string_view portValue);
