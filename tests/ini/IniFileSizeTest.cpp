#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempDir.h"
#include "ini/IniFile.h"
#include "ini/platform/FileOps.h"

namespace {

const std::string kHead = "[S]\r\nK=1\r\n";
const std::string kTail = "[T]\r\nK=2\r\n";

// A sparse file of `size` bytes: the head, NULs, and the tail as its last bytes.
// It takes a few blocks of disk however large it is.
void WriteSparse(const std::filesystem::path& file, std::uint64_t size) {
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(kHead.data(), static_cast<std::streamsize>(kHead.size()));
    }
    std::filesystem::resize_file(file, size - kTail.size());
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out.write(kTail.data(), static_cast<std::streamsize>(kTail.size()));
}

std::string Head(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(kHead.size(), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

class IniFileTooLarge : public testing::TestWithParam<std::uint64_t> {};

// Just past the limit, and past 4 GiB with a key there that 32-bit offsets would
// lose: refused with the reason before a byte is read, for reading and for writing.
TEST_P(IniFileTooLarge, IsRefusedUnreadAndLeftAsItWas) {
    TempDir dir;
    const std::filesystem::path file = dir / "f.ini";
    WriteSparse(file, GetParam());
    IniFile ini(file);

    try {
        ini.CheckReadable();
        FAIL() << "a file of " << GetParam() << " bytes was taken for readable";
    } catch (const IniError& e) {
        EXPECT_NE(std::string(e.what()).find("larger than 256 MB"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_EQ(ini.ReadString("T", "K", "default"), "default");

    ini.WriteString("S", "K", "3");
    EXPECT_THROW(ini.UpdateFile(), IniError);
    EXPECT_EQ(std::filesystem::file_size(file), GetParam());
    EXPECT_EQ(Head(file), kHead);
}

INSTANTIATE_TEST_SUITE_P(Sizes, IniFileTooLarge,
                         testing::Values(IniFile::kMaxFileSize + 1, (std::uint64_t{4} << 30) + 64));

// Whatever size the file claims, or reaches while it is read, no more than one byte
// past the limit is taken into memory: a sparse file of 8 GiB costs a megabyte.
TEST(ReadWhole, ReadsNoMoreThanOneBytePastTheLimit) {
    TempDir dir;
    const std::filesystem::path file = dir / "f.ini";
    WriteSparse(file, std::uint64_t{8} << 30);
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 20;

    const ini_platform::FileContents contents = ini_platform::ReadWhole(file, kLimit);

    EXPECT_EQ(contents.bytes.size(), kLimit + 1);
    EXPECT_TRUE(contents.bytes.starts_with(kHead));
    EXPECT_EQ(contents.status.size, std::uint64_t{8} << 30);
    // Up to the limit, the file whole.
    std::filesystem::resize_file(file, kHead.size());
    EXPECT_EQ(ini_platform::ReadWhole(file, kHead.size()).bytes, kHead);
    EXPECT_EQ(ini_platform::ReadWhole(file, kHead.size() - 1).bytes, kHead);
    EXPECT_EQ(ini_platform::ReadWhole(file, 2).bytes, kHead.substr(0, 3));
}

#ifdef __linux__
// A file with more text than its size says (as one growing while it is read has):
// the kernel's view of our own memory map says size 0 and holds kilobytes.
TEST(ReadWhole, StopsOnePastTheLimitInAFileLongerThanItsSize) {
    const std::filesystem::path maps = "/proc/self/maps";
    ASSERT_EQ(std::filesystem::file_size(maps), 0u);
    const ini_platform::FileContents contents = ini_platform::ReadWhole(maps, 100);
    EXPECT_EQ(contents.bytes.size(), 101u);
    EXPECT_GT(ini_platform::ReadWhole(maps).bytes.size(), 101u);
}
#endif

}  // namespace
