#pragma once
#include <string>
#include <vector>

#include "DifferentialReport.h"
#include "WindowsProfile.h"
#include "ini/IniFile.h"

// What both readers are asked about one file: every section name either of them
// sees or the file's lines suggest, each in several cases, and in each the keys
// Wine lists there, the keys the lines under that name (and the lines after them)
// suggest, in several cases, and two keys the tool uses.
struct ReadQuery {
    std::string section;
    std::string key;
};
using ReadQueries = std::vector<ReadQuery>;

ReadQueries QueriesFor(const std::string& bytes, const IniFile& ours, const WindowsProfile& wine);

// Compares one ReadString; a disagreement goes into the report, explained where a
// deliberate difference explains it.
// `bytes` are the file's.
void CompareRead(const std::string& caseName, const std::string& bytes, const IniFile& ours, const WindowsProfile& wine,
                 const std::string& section, const std::string& key, DifferentialReport& report);

// Compares ReadSections and every ReadString of the queries; each disagreement goes
// into the report, explained where a deliberate difference explains it.
void CompareReads(const std::string& caseName, const std::string& bytes, const IniFile& ours,
                  const WindowsProfile& wine, const ReadQueries& queries, DifferentialReport& report);
