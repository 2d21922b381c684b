#include "ini/platform/FileOps.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

// What every system's file operations share: the retry policy, when a state of a
// file counts as finished, and the pieces of a write in place.
namespace ini_platform {
namespace {

constexpr int kAttempts = 6;
// What a read or comparison takes at a time: a buffer that stays in the cache.
constexpr std::size_t kReadPiece = std::size_t{64} << 10;
constexpr std::chrono::milliseconds kFirstPause{2};
// A writer that keeps a file's bytes but rewrites it on and on (the same status never
// rests) is given up on after this many looks.
constexpr int kLooksAtAStirringFile = 8;

using Clock = std::chrono::steady_clock;

[[noreturn]] void Changed() { throw ChangedMeanwhile("the file changed before it was written"); }

// How much longer the file must rest, judged by the system's record of its last
// change; where that record lies ahead of our clock, by how long we have seen this
// very state ourselves.
std::chrono::nanoseconds StillToRest(const FileStatus& status, Clock::time_point firstSeen) {
    const std::chrono::nanoseconds needed = kQuietTime + kClockTick;
    const std::chrono::nanoseconds since = SinceChange(status);
    if (since >= std::chrono::nanoseconds::zero()) return needed - since;
    return needed - (Clock::now() - firstSeen);
}

}  // namespace

std::string ReadAll(const ReadCall& read, std::uint64_t expected, std::uint64_t limit) {
    const std::size_t most = static_cast<std::size_t>(std::min(limit, std::uint64_t{SIZE_MAX - 1})) + 1;
    std::string bytes;
    // With room to spare for what a flush's edits add, which then go in without a
    // new copy of the whole file; room never written takes no memory.
    bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(expected + expected / 64 + 1, most)));
    PreferLargePages(bytes.data(), bytes.capacity());
    // Read a piece at a time into a small buffer, left unfilled, and appended: sizing
    // the string first would write every byte twice, zeros first.
    const auto piece = std::make_unique_for_overwrite<char[]>(kReadPiece);
    while (bytes.size() < most) {
        const std::size_t got = read(piece.get(), std::min(kReadPiece, most - bytes.size()), bytes.size());
        if (got == 0) break;
        bytes.append(piece.get(), got);
    }
    return bytes;
}

bool HoldsExactly(const ReadCall& read, std::string_view expected) {
    const auto piece = std::make_unique_for_overwrite<char[]>(kReadPiece);
    for (std::size_t at = 0;;) {
        // A byte more than is left, to see that the file ends where `expected` does.
        const std::size_t got = read(piece.get(), std::min(kReadPiece, expected.size() - at + 1), at);
        if (got == 0) return at == expected.size();
        if (got > expected.size() - at || std::memcmp(piece.get(), expected.data() + at, got) != 0) return false;
        at += got;
    }
}

void RetryWithPauses(const std::function<bool(bool lastAttempt)>& attempt) {
    std::chrono::milliseconds pause = kFirstPause;
    for (int n = 1; !attempt(n == kAttempts); ++n) {
        std::this_thread::sleep_for(pause);
        pause *= 2;
    }
}

bool HasRested(const FileStatus& status) { return !status.exists || SinceChange(status) >= kQuietTime + kClockTick; }

FileStatus ExpectSettled(const std::function<FileLook(std::string_view expected)>& look, const Basis& basis) {
    FileStatus seen;
    Clock::time_point firstSeen = Clock::now();
    for (int n = 0;; ++n) {
        FileLook now;
        try {
            now = look(basis.bytes);
        } catch (const std::system_error&) {
            Changed();
        }
        if (now.status.exists != basis.status.exists || !now.holds) Changed();
        if (!now.status.exists || (basis.ours && now.status == basis.status)) return now.status;
        if (!(now.status == seen)) {
            seen = now.status;
            firstSeen = Clock::now();
        }
        const std::chrono::nanoseconds wait = StillToRest(now.status, firstSeen);
        if (wait <= std::chrono::nanoseconds::zero()) return now.status;
        if (n == kLooksAtAStirringFile) Changed();
        std::this_thread::sleep_for(wait);
    }
}

std::string Filler(std::string_view text, std::size_t length) {
    std::string filler(length, ' ');
    if (length > 0 && !text.empty() && text.back() != '\n' && text.back() != '\r') filler.front() = '\n';
    return filler;
}

Difference DifferenceOf(std::string_view old, std::string_view now) {
    Difference d;
    while (d.from < old.size() && d.from < now.size() && old[d.from] == now[d.from]) ++d.from;
    d.to = now.size();
    if (old.size() == now.size()) {
        while (d.to > d.from && old[d.to - 1] == now[d.to - 1]) --d.to;
    }
    return d;
}

}  // namespace ini_platform
