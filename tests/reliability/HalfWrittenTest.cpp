// Another program (the server, an editor) rewrites OrvekS.ini in place: it cuts the
// file and writes it again in two steps. A save that reads the file between the two
// must not make the half file permanent: the sections the load saw must survive.
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <string>

#include "ScratchFolder.h"
#include "SmallServer.h"
#include "config/ModemConfig.h"

namespace fs = std::filesystem;

namespace {

long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// The server's file: our channel first, the sections a half file lacks after it.
std::string ServerChannels() {
    std::string text = "[Server]\r\nName=Orvek\r\n[Channels\\Com1]\r\nModem=" + InCodePage("Модем 1") +
                       "\r\nMode=Server\r\nLine=Dialup\r\nRingCount=1\r\nCheckLineTime=0\r\n[Users]\r\n";
    for (int n = 0; n < 40; ++n) text += "User" + std::to_string(n) + "=operator" + std::to_string(n) + "\r\n";
    text += "[Log]\r\nFile=orvek.log\r\nLevel=3\r\n";
    return text;
}

bool HoldsEverySection(const std::string& text) {
    return text.find("[Server]") != std::string::npos && text.find("[Users]") != std::string::npos &&
           text.find("[Log]") != std::string::npos && text.find("Level=3") != std::string::npos;
}

// Shared with the stand-in: the test asks it to stop after a whole round and waits
// until it has.
struct Control {
    std::atomic<int> pauseAsked{1};
    std::atomic<int> paused{0};
    std::atomic<int> quit{0};
    std::atomic<long> rounds{0};
};

void Nap(long microseconds) { ::usleep(static_cast<useconds_t>(microseconds)); }

// Truncates and rewrites the file through one descriptor, half, a pause, the rest.
[[noreturn]] void StandIn(const fs::path& file, const std::string& text, Control& control) {
    const std::size_t half = text.size() / 2;
    for (;;) {
        if (control.pauseAsked.load()) {
            control.paused.store(1);
            while (control.pauseAsked.load() && !control.quit.load()) Nap(100);
            if (control.quit.load()) _exit(0);
            control.paused.store(0);
        }
        const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) _exit(2);
        if (::write(fd, text.data(), half) != static_cast<ssize_t>(half)) _exit(3);
        Nap(1000);
        if (::write(fd, text.data() + half, text.size() - half) != static_cast<ssize_t>(text.size() - half)) _exit(3);
        ::close(fd);
        control.rounds.fetch_add(1);
        Nap(1000);
    }
}

void Pause(Control& control) {
    control.pauseAsked.store(1);
    while (!control.paused.load()) Nap(100);
}

void Resume(Control& control) {
    control.pauseAsked.store(0);
    while (control.paused.load()) Nap(100);
}

TEST(HalfWrittenByAnotherProgram, NoSaveMakesAHalfFilePermanent) {
    const long saves = EnvNumber("ORVEK_HALF_WRITE_SAVES", 200);
    ScratchFolder folder;
    small_server::WriteTo(folder.Path());
    const fs::path channels = folder / kChannelFileName;
    const std::string text = ServerChannels();
    WriteBytes(channels, text);
    ModemList list;
    FolderSnapshot seen = LoadModems(list, folder.Path());
    ASSERT_EQ(list.Count(), 1);

    auto* control = static_cast<Control*>(
        ::mmap(nullptr, sizeof(Control), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(control, MAP_FAILED);
    new (control) Control;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) StandIn(channels, text, *control);
    Pause(*control);

    const std::string refusal = UnableToWrite(channels) + ": the file is being changed by another program";
    // A stand-in held up mid-write for longer than the save looks (a busy machine)
    // leaves a file that does not change and lacks sections, as one whose sections
    // were removed: that refusal names them instead, and is as safe.
    const std::string removed = UnableToWrite(channels) + ": another program has removed the section";
    long written = 0, refused = 0, takenForRemoved = 0, lost = 0;
    for (long i = 0; i < saves; ++i) {
        list.SetField(0, fRingCount, std::to_string(100 + i));
        Resume(*control);
        Nap(i % 7 * 300);  // lands the save at changing points of the other program's round
        const std::string message = SaveMessage(list, folder.Path(), seen);
        Pause(*control);
        if (message.empty()) {
            ++written;
        } else if (message.starts_with(removed)) {
            ++takenForRemoved;
        } else {
            EXPECT_EQ(message, refusal);
            ++refused;
        }
        // The stand-in is between rounds: what the file holds now stays.
        if (!HoldsEverySection(ReadBytes(channels).value_or(""))) {
            ++lost;
            WriteBytes(channels, text);
        }
    }
    control->quit.store(1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    std::cout << "saves " << saves << ": written " << written << ", refused " << refused << ", taken for removed "
              << takenForRemoved << ", sections lost " << lost << " (the other program rewrote the file "
              << control->rounds.load() << " times)\n";
    EXPECT_EQ(lost, 0);
    EXPECT_GT(written, 0);
    ::munmap(control, sizeof(Control));
}

}  // namespace
#endif
