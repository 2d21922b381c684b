#pragma once
#include <string>
#include <vector>

// The files of a large installation, Windows-1251 with CRLF: Modems.ini with the
// bound modems among many unbound sections, OrvekS.ini with their channels among
// thousands of the server's own sections (about 400 KB). What a save may change is
// given per bound modem, so that a test can build the exact bytes of any state.
namespace big_server {

inline constexpr int kBoundModems = 32;
inline constexpr int kUnboundModems = 500;
inline constexpr int kOtherSections = 5000;

// The name of the k-th bound modem (from 0), in UTF-8; it sits on port k+1.
std::string ModemName(int k);
// The values a loaded file holds before any save.
std::string InitialCmdInit(int k);
std::string InitialRingCount(int k);

std::string ModemFile(const std::vector<std::string>& cmdInit);
std::string ChannelFile(const std::vector<std::string>& ringCount);

std::vector<std::string> InitialCmdInits();
std::vector<std::string> InitialRingCounts();

}  // namespace big_server
