#include "bench/StartupGoal.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/ChildProcess.h"
#include "bench/Timing.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLabels = 10;

struct Painted {
    double ms;
    std::string size;  // "width height"
};

Painted Run(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder) {
    const double start = MonotonicSeconds();
    std::istringstream out(RunChild(program, arguments, folder));
    double paintedAt = 0;
    std::string width, height;
    out >> paintedAt >> width >> height;
    return {(paintedAt - start) * 1000.0, width + " " + height};
}

}  // namespace

StartupRatio MeasureStartup(const std::string& benchFolder, int rounds) {
    const std::string program = benchFolder + "/orvek_startup_program";
    const std::string floor = benchFolder + "/orvek_startup_floor";
    if (!fs::exists(program) || !fs::exists(floor)) return {};
    // A display of its own when there is one (xvfb-run), else Qt's offscreen one.
    if (std::getenv("DISPLAY") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const fs::path runtime = fs::temp_directory_path() / "orvek-bench-runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // Started in a server folder, the program shows its window without a dialog.
    // The folder and the user's settings (the folder remembered) are this bench's
    // own: another bench on the machine removes its folder at its end, and a
    // program started in a folder gone asks for one and waits; a start in a folder
    // other than the one remembered rewrites the settings file.
    const fs::path own = fs::temp_directory_path() / ("orvek-bench-startup-" + std::to_string(::getpid()));
    const fs::path folder = own / "server";
    fs::remove_all(own);
    fs::create_directories(own / "config");
    ::setenv("XDG_CONFIG_HOME", (own / "config").c_str(), 1);
    fs::copy(fs::path(ORVEK_SOURCE_DIR) / "examples" / "server", folder, fs::copy_options::recursive);
    std::string size = Run(program, {}, folder.string()).size;  // the window's size, and a warm cache
    std::istringstream sizes(size);
    std::string width, height;
    sizes >> width >> height;
    Run(floor, {width, height}, folder.string());
    std::vector<double> programs, floors, textFloors;
    for (int round = 0; round < rounds; ++round) {
        floors.push_back(Run(floor, {width, height}, folder.string()).ms);
        programs.push_back(Run(program, {}, folder.string()).ms);
        textFloors.push_back(Run(floor, {width, height, std::to_string(kLabels)}, folder.string()).ms);
    }
    fs::remove_all(own);
    StartupRatio r;
    r.floorMs = Median(floors);
    r.programMs = Median(programs);
    r.median = r.programMs / r.floorMs;
    r.minimum = *std::min_element(programs.begin(), programs.end()) / *std::min_element(floors.begin(), floors.end());
    r.textFloorMs = Median(textFloors);
    r.textFloorRatio = r.textFloorMs / r.floorMs;
    return r;
}
