#include "cli/Console.h"

namespace {

constexpr std::size_t kMaxPending = 4096;

// Where the text can be cut without splitting a UTF-8 character: before the last
// lead byte when its character is not complete yet.
std::size_t WholeCharacters(std::string_view text) {
    std::size_t end = text.size();
    std::size_t back = 0;
    while (back < 4 && back < end && (static_cast<unsigned char>(text[end - 1 - back]) & 0xC0) == 0x80) ++back;
    if (back == end) return end;
    const auto lead = static_cast<unsigned char>(text[end - 1 - back]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length > back + 1 ? end - 1 - back : end;
}

}  // namespace

ConsoleBuffer::int_type ConsoleBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
}

std::streamsize ConsoleBuffer::xsputn(const char* text, std::streamsize count) {
    pending_.append(text, static_cast<std::size_t>(count));
    if (pending_.find('\n') != std::string::npos || pending_.size() > kMaxPending) Flush(false);
    return count;
}

int ConsoleBuffer::sync() {
    Flush(true);
    return 0;
}

void ConsoleBuffer::Flush(bool all) {
    const std::size_t end = all ? pending_.size() : WholeCharacters(pending_);
    if (end == 0) return;
    console::Write(stream_, std::string_view(pending_).substr(0, end));
    pending_.erase(0, end);
}
