/*
 * Puts a KnownDifference into words for a report: a short label to sort failures by and a full
 * reason for the reader. Both lookups are plain switches over the enum and return string literals,
 * so the caller frees nothing. The byte-order-mark checks look at the first bytes of a file's
 * content; CompareReads uses them to decide whether a whole file's disagreements share one cause.
 */
#include "KnownDifference.h"

const char* Label(KnownDifference difference) {
    switch (difference) {
        // Upper case makes the one label that fails a test stand out among the lower-case ones.
        case KnownDifference::None: return "UNEXPLAINED";
        case KnownDifference::CyrillicCaseFolding: return "cyrillic-case";
        case KnownDifference::NoTruncation: return "no-truncation";
        case KnownDifference::WholeFileRewrite: return "whole-file-rewrite";
        case KnownDifference::UnchangedLineKept: return "unchanged-line-kept";
        case KnownDifference::Refusal: return "refusal";
        case KnownDifference::WineRewriteChangesReads: return "wine-rewrite-changes-reads";
        case KnownDifference::UnicodeFile: return "unicode-file";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that warns about unhandled enumerators points here when one is added.
    return "?";
}

// Little-endian mark first, then big-endian. Content shorter than two bytes has neither.
bool IsUtf16(const std::string& bytes) { return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"); }

bool HasByteOrderMark(const std::string& bytes) { return IsUtf16(bytes) || bytes.starts_with("\xEF\xBB\xBF"); }

const char* Reason(KnownDifference difference) {
    switch (difference) {
        case KnownDifference::None:
            return "no deliberate difference explains this: a fault of ours or an unknown point of Wine's";
        // ExplainRead gives this one after asking Wine again with the file's own spelling.
        case KnownDifference::CyrillicCaseFolding:
            return "Wine 8 compares section and key names without case for ASCII letters only; Windows under "
                   "code page 1251 folds every letter ([МОДЕМ 1] is \"модем 1\"), and so do we. Our answer "
                   "equals Wine's for the name spelled as the file spells it.";
        // Given only when the cut answer proves to be a prefix of ours; other mismatches stay
        // None.
        case KnownDifference::NoTruncation:
            return "the original read values through a 2048-byte buffer and section names through a 16384-byte "
                   "one, cutting long values (which a save then wrote back cut) and hiding later sections; we "
                   "read whole. Wine's answer through those buffers is the start of ours.";
        // For example, a write to another key turns the line "Port = 1" into "Port=1" under Wine,
        // while ours keeps its blanks.
        case KnownDifference::WholeFileRewrite:
            return "Wine writes the whole file anew on any write (blanks around '=' removed, blank lines "
                   "dropped, every line ending CRLF); we change only the written line and keep every other "
                   "byte. Rewritten by Wine, both files are the same.";
        case KnownDifference::UnchangedLineKept:
            return "the key already reads as the value written (its line has blanks or quotes), so we leave the "
                   "line as it is and a save without edits changes no byte; Wine rewrites it. Both read alike.";
        case KnownDifference::Refusal:
            return "we refuse a line break, a NUL, a key holding '=' or opening with '[', an empty section name "
                   "(section \"\" is the lines above the first header) and text without a Windows-1251 form, "
                   "leaving the file untouched; Wine writes the break raw (splitting the section), writes above "
                   "the first header, or puts '?' for what the code page lacks.";
        case KnownDifference::WineRewriteChangesReads:
            return "Wine's rewrite is lossy here (it drops the header of a section with an empty name, which moves "
                   "that section's keys into the one before): Wine reads its own rewritten copy of the unchanged "
                   "file differently. Windows edits the file in place.";
        // CompareReads puts this on the whole batch of disagreements from such a file, not on
        // single reads.
        case KnownDifference::UnicodeFile:
            return "the file opens with a UTF-16 or UTF-8 byte-order mark, and Wine reads it as Unicode text "
                   "(Windows does so for UTF-16 only, and takes a UTF-8 mark as bytes of the first line); the "
                   "server writes its files in Windows-1251, and so our reads take the bytes, while a load "
                   "refuses such a file with its reason and no write touches it (lines in the code page would "
                   "corrupt it).";
    }
    return "?";
}
