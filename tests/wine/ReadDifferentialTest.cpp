// Our INI layer read against the Windows profile functions (Wine's), file by file
// over the corpus. Every disagreement is printed; one that no deliberate
// difference explains fails the test.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "DifferentialReport.h"
#include "FileBytes.h"
#include "ProfileCorpus.h"
#include "ReadComparison.h"
#include "TempDir.h"
#include "WindowsProfile.h"
#include "ini/IniFile.h"

namespace {

using profile_corpus::CorpusSlice;

class ReadDifferential : public testing::TestWithParam<CorpusSlice> {};

TEST_P(ReadDifferential, AgreesWithTheWindowsFunctions) {
    TempDir dir;
    DifferentialReport report;
    const std::vector<ProfileCase> cases = GetParam().Cases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // A file of its own per case: the functions cache what they read.
        const auto file = dir / ("read-" + std::to_string(i) + ".ini");
        WriteBytes(file, cases[i].bytes);
        const IniFile ours(file);
        const WindowsProfile wine(file);
        const std::size_t before = report.Unexplained();
        CompareReads(cases[i].name, cases[i].bytes, ours, wine, QueriesFor(cases[i].bytes, ours, wine), report);
        if (report.Unexplained() != before) std::cout << cases[i].name << " is " << ShownBytes(cases[i].bytes) << "\n";
        EXPECT_EQ(ReadBytes(file), cases[i].bytes) << cases[i].name << ": reading changed the file";
    }
    report.Print(std::cout, std::string("reads, ") + GetParam().name + " cases");
    EXPECT_EQ(report.Unexplained(), 0u) << "see the disagreements listed above";
}

INSTANTIATE_TEST_SUITE_P(Corpus, ReadDifferential,
                         testing::Values(CorpusSlice{"HandWritten", profile_corpus::HandWritten, 1, 0, 1},
                                         CorpusSlice{"Generated1of3", profile_corpus::Generated, 1, 0, 3},
                                         CorpusSlice{"Generated2of3", profile_corpus::Generated, 1, 1, 3},
                                         CorpusSlice{"Generated3of3", profile_corpus::Generated, 1, 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
