/*
 * Holds the plain file operations that serve as yardsticks: two ways of reading lines, and a
 * replacement that goes through a temporary file and a rename. The rename comes last, so the
 * target's name leads to the old content until the new is fully written. Only the replacement
 * differs by platform.
 */
#include "bench/PlainFiles.h"

#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

std::size_t ReadAndSplitLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(fs::file_size(file)), '\0');
    // A file shorter than the size just asked for sets the fail bit, so a short read throws rather
    // than counting padding as lines.
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        // A last line without a newline still counts, while a closing newline adds no empty line:
        // "a\nb" and "a\nb\n" both give 2.
        if (end == std::string::npos) end = bytes.size();
        lines.emplace_back(bytes.data() + start, end - start);
        start = end + 1;
    }
    return lines.size();
}

std::size_t ReadLinesAsStrings(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(std::move(line));
    return lines.size();
}

#ifdef _WIN32

void AtomicRewrite(const fs::path& file, const std::string& bytes) {
    const fs::path temporary = fs::path(file) += L".new";
    // CREATE_NEW fails if the temporary file already exists, so two rewrites of one file cannot
    // share it.
    HANDLE handle =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + temporary.string());
    DWORD written = 0;
    const bool ok = WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    FlushFileBuffers(handle);
    // Opened with share mode 0, the temporary file must be closed before it can be moved.
    CloseHandle(handle);
    if (!ok || !MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        throw std::runtime_error("cannot replace " + file.string());
    }
}

#else

namespace {

// write may take fewer bytes than asked, so the loop goes on from where it stopped.
void WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) throw std::runtime_error("write failed");
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

void AtomicRewrite(const fs::path& file, const std::string& bytes) {
    const fs::path temporary = fs::path(file) += ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + temporary.string());
    WriteAll(fd, bytes);
    ::fsync(fd);
    ::close(fd);
    if (::rename(temporary.c_str(), file.c_str()) != 0) throw std::runtime_error("cannot replace " + file.string());
    // The new name lives in the folder, so the folder is synced as well. This step is skipped if
    // the folder cannot be opened, as with a bare file name, whose parent path is empty.
    const int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

#endif
