#pragma once
#include <string>
#include <string_view>
#include <vector>

// Cuts what the modem sends into lines: a reply comes in pieces of any size,
// and modems end lines with CR, LF or both in any order (numeric results end
// with a lone CR), so every run of CR and LF ends one line and empty lines are
// dropped.
class ReplyLines {
public:
    // The lines the bytes complete, in order.
    std::vector<std::string> Add(std::string_view bytes);
    // The bytes of an unfinished line, taken out; empty when there are none.
    std::string TakeUnfinished();

private:
    std::string pending_;
};
