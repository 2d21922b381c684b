// Our INI layer written against the Windows profile functions (Wine's): the same
// write on two copies of a file, ours through IniFile, theirs through
// WritePrivateProfileStringA. Wine writes the whole file anew where we change one
// line, so the files are compared as Wine reads them: each rewritten by Wine.
#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "DifferentialReport.h"
#include "FileBytes.h"
#include "LineChanges.h"
#include "ProfileCorpus.h"
#include "ProfileNames.h"
#include "ReadComparison.h"
#include "TempDir.h"
#include "WindowsProfile.h"
#include "WineRewrite.h"
#include "WriteOp.h"
#include "ini/Cp1251.h"
#include "ini/IniFile.h"

namespace fs = std::filesystem;
using namespace profile_names;

namespace {

std::string WriteWhat(const WriteOp& op) {
    return op.label + ": WriteString(" + Shown(op.section) + ", " + Shown(op.key) + ", " + Shown(op.value) + ")";
}

// The op with the names as the file spells them, when only the case of letters
// outside ASCII tells them apart: what Windows, which folds those too, would do.
std::optional<WriteOp> InTheFilesSpelling(const WriteOp& op, const std::string& bytes) {
    const std::optional<Spelling> spelled = SpelledAsTheFile(LooseBlocks(bytes), op.section, op.key);
    if (!spelled) return std::nullopt;
    if (!DiffersInNonAsciiCaseOnly(spelled->section, op.section) && !DiffersInNonAsciiCaseOnly(spelled->key, op.key)) {
        return std::nullopt;
    }
    return WriteOp{op.label, spelled->section, spelled->key, op.value};
}

class WriteDifferential : public testing::TestWithParam<profile_corpus::CorpusSlice> {
protected:
    fs::path Fresh(const std::string& what) { return dir_ / (what + "-" + std::to_string(files_++) + ".ini"); }

    // Wine's write on a copy of the file; the bytes it leaves.
    std::string WineWrites(const std::string& original, const WriteOp& op) {
        const fs::path file = Fresh("wine");
        WriteBytes(file, original);
        WindowsProfile wine(file);
        wine.WriteString(op.section, op.key, op.value);
        wine.Flush();
        return ReadBytes(file).value_or("");
    }

    std::string Rewritten(const std::string& bytes) { return WineRewrite(bytes, Fresh("rewrite")); }

    void Compare(const ProfileCase& c, const WriteOp& op);

    TempDir dir_;
    int files_ = 0;
    DifferentialReport report_;
};

void WriteDifferential::Compare(const ProfileCase& c, const WriteOp& op) {
    const std::string theirs = WineWrites(c.bytes, op);
    const fs::path ourFile = Fresh("ours");
    WriteBytes(ourFile, c.bytes);
    IniFile ours(ourFile);
    report_.CountComparison();
    try {
        ours.WriteString(op.section, op.key, op.value);
        ours.UpdateFile();
    } catch (const IniError& e) {
        const bool untouched = ReadBytes(ourFile) == c.bytes;
        if (HasByteOrderMark(c.bytes)) {
            report_.Add({c.name, WriteWhat(op), std::string("refused, file untouched: ") + e.what(),
                         cp1251::Decode(theirs), untouched ? KnownDifference::UnicodeFile : KnownDifference::None});
            return;
        }
        report_.Add({c.name, WriteWhat(op), std::string("refused, file untouched: ") + e.what(), cp1251::Decode(theirs),
                     untouched ? KnownDifference::Refusal : KnownDifference::None});
        return;
    }
    const std::string mine = ReadBytes(ourFile).value();
    if (const std::size_t changed = ChangedLines(c.bytes, mine); changed > 1) {
        report_.Add({c.name, WriteWhat(op) + " changed " + std::to_string(changed) + " lines", cp1251::Decode(mine),
                     cp1251::Decode(c.bytes)});
    }
    const std::size_t first = report_.Size();
    // Reading back what was written, ours and Windows' on our file.
    CompareRead(c.name, mine, ours, WindowsProfile(ourFile), op.section, op.key, report_);
    if (mine == theirs) return;
    if (HasByteOrderMark(c.bytes)) {
        // Wine wrote it as UTF-8 text: there is nothing byte for byte to compare.
        report_.Add({c.name, WriteWhat(op), cp1251::Decode(mine), cp1251::Decode(theirs)});
        report_.ExplainFrom(first, KnownDifference::UnicodeFile);
        return;
    }
    const std::string mineRewritten = Rewritten(mine);
    KnownDifference known = KnownDifference::None;
    // Wine's own output is rewritten too: it keeps the blanks after a written value,
    // which its next read (and rewrite) trims.
    if (mineRewritten == Rewritten(theirs)) {
        known = KnownDifference::WholeFileRewrite;
    } else if (mine == c.bytes && ours.ReadString(op.section, op.key, "") == op.value) {
        known = KnownDifference::UnchangedLineKept;
    } else if (const auto spelled = InTheFilesSpelling(op, c.bytes)) {
        if (Rewritten(WineWrites(c.bytes, *spelled)) == mineRewritten) known = KnownDifference::CyrillicCaseFolding;
    }
    report_.Add({c.name, WriteWhat(op), cp1251::Decode(mine), cp1251::Decode(theirs), known});
}

TEST_P(WriteDifferential, AgreesWithTheWindowsFunctions) {
    for (const ProfileCase& c : GetParam().Cases()) {
        const fs::path original = Fresh("original");
        WriteBytes(original, c.bytes);
        for (const WriteOp& op : WriteOpsFor(WindowsProfile(original))) Compare(c, op);
    }
    report_.Print(std::cout, std::string("writes, ") + GetParam().name + " cases");
    EXPECT_EQ(report_.Unexplained(), 0u) << "see the disagreements listed above";
}

// Of the generated files every fourth: each write costs a dozen calls of the
// functions, which are slow under Wine.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Corpus, WriteDifferential,
                         testing::Values(profile_corpus::CorpusSlice{"HandWritten", profile_corpus::HandWritten, 1, 0, 1},
                                         profile_corpus::CorpusSlice{"Generated1of2", profile_corpus::Generated, 4, 0, 2},
                                         profile_corpus::CorpusSlice{"Generated2of2", profile_corpus::Generated, 4, 1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
