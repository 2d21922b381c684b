// Another program (the server, an editor) rewrites OrvekS.ini in place: it cuts the
// file and writes it again in two steps. A save that reads the file between the two
// must not make the half file permanent: the sections the load saw must survive.
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "OtherProgram.h"
#include "ScratchFolder.h"
#include "SmallServer.h"
#include "config/ModemConfig.h"

namespace fs = std::filesystem;

namespace {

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

// Truncates and rewrites the file through one descriptor, half, a pause, the rest.
void RewriteInTwoSteps(const fs::path& file, const std::string& text) {
    const std::size_t half = text.size() / 2;
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) _exit(2);
    if (::write(fd, text.data(), half) != static_cast<ssize_t>(half)) _exit(3);
    Nap(1000);
    if (::write(fd, text.data() + half, text.size() - half) != static_cast<ssize_t>(text.size() - half)) _exit(3);
    ::close(fd);
    // A file rewritten every few milliseconds never rests long enough to be
    // trusted, and every save against it is refused; resting between rounds, the
    // writer leaves room for saves that must still never keep a half file.
    Nap(20000);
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

    OtherProgram standIn([&](long) { RewriteInTwoSteps(channels, text); });

    const std::string refusal = UnableToWrite(channels) + ": the file is being changed by another program";
    // A stand-in held up mid-write for longer than the save looks (a busy machine)
    // leaves a file that does not change and lacks sections, as one whose sections
    // were removed: that refusal names them instead, and is as safe.
    const std::string removed = UnableToWrite(channels) + ": another program has removed the section";
    long written = 0, refused = 0, takenForRemoved = 0, lost = 0;
    for (long i = 0; i < saves; ++i) {
        list.SetField(0, fRingCount, std::to_string(100 + i));
        standIn.Resume();
        Nap(i % 7 * 300);  // lands the save at changing points of the other program's round
        const std::string message = SaveMessage(list, folder.Path(), seen);
        standIn.Pause();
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
    const int status = standIn.Quit();
    EXPECT_EQ(status, 0) << "wait status " << status;
    std::cout << "saves " << saves << ": written " << written << ", refused " << refused << ", taken for removed "
              << takenForRemoved << ", sections lost " << lost << " (the other program rewrote the file "
              << standIn.Rounds() << " times)\n";
    EXPECT_EQ(lost, 0);
    EXPECT_GT(written, 0);
}

}  // namespace
#endif
