#pragma once
#include <atomic>
#include <functional>
#include <memory>

// Another program, a forked process, that rewrites a file round after round while
// the test saves. The test lets it run and stops it again between two whole rounds,
// so that what the file holds then is that program's last word. On Windows it is a
// thread of the test's (files there are shared or not per handle, not per process).
class OtherProgram {
public:
    // Forks; the child runs `round(1)`, `round(2)`, ... while the test lets it.
    explicit OtherProgram(const std::function<void(long round)>& round);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    void Resume();
    // Returns once the round in progress is whole.
    void Pause();
    // Ends the child; its wait status (0 when it ended as asked).
    int Quit();

    long Rounds() const;
    // A number the child may keep for the test to read.
    std::atomic<long>& Note();

private:
    struct Shared;
    Shared* shared_;
    struct Runner;
    std::unique_ptr<Runner> runner_;
};

// A whole number from the environment, or `fallback`.
long EnvNumber(const char* name, long fallback);
// Sleeps for so many microseconds.
void Nap(long microseconds);
