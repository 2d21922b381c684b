// The Win32 probe. Under Wine, COM n is the host's /dev/ttyS(n-1), which a test
// cannot make busy (Wine hands out a second handle onto a held port), so verdicts
// are arranged with files and folders through the port seam.
#ifdef _WIN32
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <windows.h>

#include <gtest/gtest.h>

#include "PortSeamTest.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPort = 7;

// Closes a handle the test holds while the probe runs.
class HeldFile {
public:
    HeldFile(const fs::path& file, DWORD share)
        : h_(CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldFile() {
        if (held()) CloseHandle(h_);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
};

class Win32ProbeTest : public PortSeamTest {
public:
    fs::path File(const char* name) const {
        const fs::path file = scratch() / name;
        std::ofstream(file, std::ios::binary) << "a port";
        return file;
    }
    void PointAt(const fs::path& device) {
        places().comDevice = [this, device](int n) { return n == kPort ? device : missingPath(); };
    }
};

struct VerdictCase {
    const char* name;
    std::function<fs::path(Win32ProbeTest&)> device;
    DWORD heldWithSharing;  // kNotHeld: nobody holds it
    ProbeResult expected;
};

constexpr DWORD kNotHeld = 0xFFFFFFFF;

void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

class Win32VerdictTest : public Win32ProbeTest, public testing::WithParamInterface<VerdictCase> {};

TEST_P(Win32VerdictTest, ReportsWhatTheDeviceIs) {
    const VerdictCase& c = GetParam();
    const fs::path device = c.device(*this);
    std::unique_ptr<HeldFile> holder;
    if (c.heldWithSharing != kNotHeld) {
        holder = std::make_unique<HeldFile>(device, c.heldWithSharing);
        ASSERT_TRUE(holder->held());
    }
    PointAt(device);
    EXPECT_EQ(ProbeComPort(kPort, places()), c.expected);
    EXPECT_EQ(ProbeComPort(kPort + 1, places()), ProbeResult::Absent);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Devices, Win32VerdictTest,
    testing::Values(
        VerdictCase{"FileNobodyHoldsIsFree", [](Win32ProbeTest& t) { return t.File("port"); }, kNotHeld,
                    ProbeResult::Free},
        // What Windows answers for a port that another program holds.
        VerdictCase{"AccessDeniedIsBusy", [](Win32ProbeTest& t) { return t.scratch(); }, kNotHeld,
                    ProbeResult::Busy},
        VerdictCase{"MissingDeviceIsAbsent", [](Win32ProbeTest& t) { return t.missingPath(); }, kNotHeld,
                    ProbeResult::Absent},
        VerdictCase{"MissingFolderIsAbsent", [](Win32ProbeTest& t) { return t.scratch() / "none" / "port"; },
                    kNotHeld, ProbeResult::Absent},
        // Any refusal but ERROR_ACCESS_DENIED leaves the port out, a sharing violation too.
        VerdictCase{"SharingViolationIsAbsent", [](Win32ProbeTest& t) { return t.File("port"); }, 0,
                    ProbeResult::Absent},
        // The probe asks for the device alone, so a holder that shares it still keeps it out.
        VerdictCase{"HeldWithSharingIsAbsent", [](Win32ProbeTest& t) { return t.File("port"); },
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, ProbeResult::Absent}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(Win32ProbeTest, ClosesTheDeviceAtOnce) {
    const fs::path device = File("port");
    PointAt(device);
    ASSERT_EQ(ProbeComPort(kPort, places()), ProbeResult::Free);
    HeldFile alone(device, 0);
    EXPECT_TRUE(alone.held()) << "the probe left its handle open";
}

TEST_F(Win32ProbeTest, ChangesNothingInTheDevice) {
    const fs::path device = File("port");
    const auto before = fs::last_write_time(device);
    PointAt(device);
    ASSERT_EQ(ProbeComPort(kPort, places()), ProbeResult::Free);
    EXPECT_EQ(fs::file_size(device), 6u);
    EXPECT_EQ(fs::last_write_time(device), before);
}

struct MappingCase {
    int port;
    const wchar_t* device;
};

void PrintTo(const MappingCase& c, std::ostream* os) { *os << "COM" << c.port; }

class Win32MappingTest : public testing::TestWithParam<MappingCase> {};

// Without the \\.\ prefix COM10 and above cannot be opened.
TEST_P(Win32MappingTest, ComNIsTheWin32DeviceName) {
    EXPECT_EQ(DefaultComDevicePath(GetParam().port).wstring(), GetParam().device);
    EXPECT_EQ(PortPlaces{}.ComDevice(GetParam().port).wstring(), GetParam().device);
    PortPlaces mapped;
    mapped.comDevice = [](int) { return fs::path(L"C:\\elsewhere"); };
    EXPECT_EQ(mapped.ComDevice(GetParam().port).wstring(), L"C:\\elsewhere");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Ports, Win32MappingTest,
                         testing::Values(MappingCase{1, L"\\\\.\\COM1"}, MappingCase{9, L"\\\\.\\COM9"},
                                         MappingCase{10, L"\\\\.\\COM10"}, MappingCase{32, L"\\\\.\\COM32"}));
// clang-format on

bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// What opening the device directly gives, in the probe's terms.
ProbeResult OpenDirectly(const wchar_t* device) {
    const HANDLE h = CreateFileW(device, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return ProbeResult::Free;
    }
    return GetLastError() == ERROR_ACCESS_DENIED ? ProbeResult::Busy : ProbeResult::Absent;
}

// The real devices, unmapped: under Wine COM n is the host's /dev/ttyS(n-1) (drive
// Z: is the host's root), so the probe must say what that device says.
TEST(Win32RealPort, ComNIsTheHostsSerialDeviceUnderWine) {
    if (!UnderWine()) GTEST_SKIP() << "COM ports are the machine's own outside Wine";
    for (int n = 1; n <= 4; ++n) {
        const std::wstring host = L"Z:\\dev\\ttyS" + std::to_wstring(n - 1);
        EXPECT_EQ(ProbeComPort(n, PortPlaces{}), OpenDirectly(host.c_str())) << "COM" << n;
    }
}

}  // namespace
#endif  // _WIN32
