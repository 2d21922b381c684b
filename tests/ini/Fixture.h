#pragma once
#include <filesystem>
#include <string>

#include "FileBytes.h"

// The bytes of a file of tests/ini/fixtures.
inline std::string Fixture(const std::string& name) {
    return ReadBytes(std::filesystem::path(ORVEK_FIXTURES) / name).value();
}
