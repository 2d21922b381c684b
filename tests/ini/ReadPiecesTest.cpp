// Reading a file a piece at a time, and comparing it with the bytes expected
// without reading it whole: the shared part of every system's reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "ini/platform/FileOps.h"

namespace {

using ini_platform::HoldsExactly;
using ini_platform::ReadAll;

constexpr std::size_t kPiece = std::size_t{64} << 10;  // what a read asks for at most

// A file as the system's read call serves it: `text`, at most `most` bytes a call
// (a pipe or a slow file system gives less than asked), from the offset asked for.
struct ServedFile {
    std::string text;
    std::size_t most = SIZE_MAX;
    int calls = 0;

    ini_platform::ReadCall Call() {
        return [this](char* into, std::size_t length, std::uint64_t offset) {
            ++calls;
            if (offset >= text.size()) return std::size_t{0};
            const std::size_t n = std::min({length, most, text.size() - static_cast<std::size_t>(offset)});
            std::memcpy(into, text.data() + offset, n);
            return n;
        };
    }
};

std::string Pattern(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i * 7 % 26);
    return text;
}

struct Shape {
    std::size_t size;
    std::size_t most;  // bytes per read call
};

class ReadPieces : public testing::TestWithParam<Shape> {};

TEST_P(ReadPieces, ReadsEveryByteWhateverTheSizeSays) {
    ServedFile file{Pattern(GetParam().size), GetParam().most};
    // Right, too small and too large: the size is only where the reading starts.
    for (const std::uint64_t said : {std::uint64_t{GetParam().size}, std::uint64_t{0}, std::uint64_t{1} << 20}) {
        EXPECT_EQ(ReadAll(file.Call(), said, ini_platform::kMaxReadSize), file.text) << said;
    }
}

TEST_P(ReadPieces, HoldsOnlyTheSameBytes) {
    ServedFile file{Pattern(GetParam().size), GetParam().most};
    EXPECT_TRUE(HoldsExactly(file.Call(), file.text));
    EXPECT_FALSE(HoldsExactly(file.Call(), file.text + "x"));  // the file ends first
    EXPECT_FALSE(HoldsExactly(file.Call(), file.text + std::string(1, '\0')));
    if (file.text.empty()) return;
    EXPECT_FALSE(HoldsExactly(file.Call(), file.text.substr(0, file.text.size() - 1)));  // the file goes on
    for (const std::size_t at : {std::size_t{0}, file.text.size() / 2, file.text.size() - 1}) {
        std::string other = file.text;
        other[at] = static_cast<char>(other[at] ^ 1);
        EXPECT_FALSE(HoldsExactly(file.Call(), other)) << at;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ReadPieces,
                         testing::Values(Shape{0, SIZE_MAX}, Shape{1, SIZE_MAX}, Shape{100, 7}, Shape{kPiece - 1, SIZE_MAX},
                                         Shape{kPiece, SIZE_MAX}, Shape{kPiece + 1, SIZE_MAX}, Shape{3 * kPiece + 5, 1000},
                                         Shape{2 * kPiece, kPiece / 2 + 1}));
// clang-format on

TEST(ReadPieces, StopsOneBytePastTheLimit) {
    ServedFile file{Pattern(3 * kPiece)};
    // A file whose size says less than it holds (it grew, or the system lies).
    EXPECT_EQ(ReadAll(file.Call(), 10, 100), file.text.substr(0, 101));
    EXPECT_EQ(ReadAll(file.Call(), 10, kPiece), file.text.substr(0, kPiece + 1));
    EXPECT_EQ(ReadAll(file.Call(), 10, 3 * kPiece), file.text);
}

// A file that another program rewrites while it is read, longer or shorter than its
// size said when the reading started: what comes back is what the reads served,
// to where the file then ended, however far that is from the size.
struct Rewritten {
    std::size_t before;  // what the size says
    std::size_t after;   // the file's length from the second read call on
};

class ReadWhileRewritten : public testing::TestWithParam<Rewritten> {};

TEST_P(ReadWhileRewritten, ReadsToWhereTheFileEnds) {
    const std::string before = Pattern(GetParam().before);
    const std::string after = Pattern(GetParam().after);
    constexpr std::size_t kFirstRead = 1000;  // bytes the first call gives
    int calls = 0;
    const ini_platform::ReadCall call = [&](char* into, std::size_t length, std::uint64_t offset) {
        const std::string& text = ++calls == 1 ? before : after;
        if (offset >= text.size()) return std::size_t{0};
        const std::size_t n = std::min({length, calls == 1 ? kFirstRead : SIZE_MAX, text.size() - offset});
        std::memcpy(into, text.data() + offset, n);
        return n;
    };
    const std::string got = ReadAll(call, before.size(), ini_platform::kMaxReadSize);
    // The pattern's bytes do not depend on the length, so the first call's are the
    // same in both: a shorter file that ends inside them still gives them whole.
    EXPECT_EQ(got, after.size() >= kFirstRead ? after : before.substr(0, kFirstRead));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ReadWhileRewritten,
                         testing::Values(Rewritten{5000, 5001}, Rewritten{5000, 3 * kPiece + 5},
                                         Rewritten{kPiece, 4 * kPiece}, Rewritten{5000, 2000}, Rewritten{5000, 500},
                                         Rewritten{3 * kPiece, kPiece + 1}));
// clang-format on

TEST(ReadPieces, AComparisonAsksForNoMoreThanOneByteBeyondTheBytes) {
    // A huge file (sparse, say) that differs from what was read only by going on is
    // found different after one read past the bytes, not read to its end.
    ServedFile file{Pattern(10 * kPiece)};
    EXPECT_FALSE(HoldsExactly(file.Call(), file.text.substr(0, 10)));
    EXPECT_EQ(file.calls, 1);
}

}  // namespace
