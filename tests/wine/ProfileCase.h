#pragma once
#include <string>

// One INI file of the corpus: its name in the report and its bytes (Windows-1251).
struct ProfileCase {
    std::string name;
    std::string bytes;
};
