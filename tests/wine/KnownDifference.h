#pragma once
#include <string>

// The points where our INI layer and the Windows profile functions under Wine
// disagree on purpose. Each has its reason in KnownDifference.cpp; a disagreement
// that none of them explains fails the test.
enum class KnownDifference {
    None,
    // Wine 8 matches names without regard to case for ASCII letters only; Windows,
    // and we, fold every letter of the code page.
    CyrillicCaseFolding,
    // The tool read values through 2048-byte and section names through 16384-byte
    // buffers; we read everything whole.
    NoTruncation,
    // Wine writes the whole file anew on any write; we change only the written line.
    WholeFileRewrite,
    // The key already reads as the value written: we leave its line as it is.
    UnchangedLineKept,
    // We refuse a write that would corrupt the file or land above its first
    // header; Wine carries it out.
    Refusal,
    // Wine's rewrite of the file changes what it reads there itself.
    WineRewriteChangesReads,
    // A file with a byte-order mark: Unicode text to the Windows functions, bytes
    // in Windows-1251 to us; never written by us when it is UTF-16.
    UnicodeFile,
};

// Whether the file opens with a UTF-16 or UTF-8 byte-order mark; with a UTF-16 one.
bool HasByteOrderMark(const std::string& bytes);
bool IsUtf16(const std::string& bytes);

const char* Reason(KnownDifference difference);
const char* Label(KnownDifference difference);
