#pragma once
#include <string>
#include <string_view>
#include <vector>

// A text as pieces, in order: a flush writes a file as the runs of the bytes it read
// and the edited text between them, one after another, so that a big file is never
// put together in memory to be written.
using Pieces = std::vector<std::string_view>;

inline std::string Joined(const Pieces& pieces) {
    std::size_t size = 0;
    for (const std::string_view piece : pieces) size += piece.size();
    std::string text;
    text.reserve(size);
    for (const std::string_view piece : pieces) text.append(piece);
    return text;
}
