#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ini/IniError.h"
#include "ini/SeenSections.h"

// An INI file read and written as the Windows private-profile functions read and
// write it, keeping every line it does not write byte for byte. All of its rules:
//
// Lines and sections, on the file's bytes
// - A line ends in LF, CRLF or a lone CR; the last line may have no ending. Every
//   line keeps its own ending. Lines we add end like the file's first line that has
//   an ending, or in CRLF when none has.
// - Blanks are space, tab, vertical tab, form feed and ^Z.
// - A header is a line whose first non-blank character is '[' and that has a ']'
//   after it. The section name runs to the last ']' on the line, trimmed of blanks.
//   The section holds the lines up to the next header. A line that opens with '['
//   but has no ']' is a key line like any other.
// - The lines above the first header are read as the section named "" (so a header
//   "[]" names a section that nothing can reach). ReadSections lists no section with
//   an empty name.
// - Inside a section a blank line is nothing. Any other line is a key: the text up
//   to its first '=' (the whole line when there is no '='), trimmed. After the '='
//   comes the value, trimmed; a value of two or more characters between double
//   quotes, or between single quotes, loses them. A key with no '=' has no value:
//   reading it gives the default, and it still hides a later line of the same key.
// - There are no comments: ";Port=3" is the key ";Port".
// - Names compare without case, Cyrillic included (cp1251::FoldByte). The first
//   section of a name is the only one read or written, and within it the first key.
//
// Edits
// - A key's line is rewritten as key (as the file spells it) '=' value, with the
//   line's ending, unless the value already reads so. A new key follows the last
//   non-blank line of its section; a new section goes at the file's end, after a line
//   break if the file lacks a final one. Nothing else changes a byte.
//
// Text
// - Files are bytes in Windows-1251, our strings UTF-8; cp1251 converts with its own
//   table, so every byte value survives a read and a write back.
// - Section and key names given to us are trimmed of blanks, as names in the file are.
// - A section name, key or value holding CR, LF or NUL, or text with no Windows-1251
//   form, is refused with an IniError naming the file, section and key; so is an
//   empty section name, and a key holding '=' or starting with '[' (written, it
//   would read back as another key or as a new section). The file never sees any
//   of a refused write.
// - Names and values are read whole, however long, and every section is listed.
//
// Reading and writing
// - The file is read at the first read or write. ReadSections (or
//   ReadSectionsWithKey), which opens every group of reads, reads it again when its
//   size, time stamps or identity changed; ReadString and WriteString work on what
//   was read, with this object's writes on top.
// - WriteString changes this object's view at once and keeps the write. UpdateFile
//   reads the file afresh (at its first try only when its size, time stamps or
//   identity changed since the read: its bytes are compared right before the
//   replacement all the same), replays the kept writes on it when it changed, and
//   replaces it atomically (see ini_platform::ReplaceContents) unless not a byte
//   changed, so another program's edit made before the flush is kept. A file that
//   opens with a byte-order mark (UTF-16, or UTF-8 with its mark) is never
//   written: a line in the server's code page would corrupt it.
// - UpdateFile replaces only a finished state of what it read: when the file changed
//   between its read and the replacement (its bytes are compared, right before the
//   replacement, after the new file is written and synced), when it changed less
//   than a quiet time before (ini_platform::HasRested; another program may be
//   between two steps of its rewrite) unless this object wrote it so, or when the
//   read lacks a section this object has seen in the file, or was given as seen, or
//   stops inside a line where the file seen ended in a line break (the other
//   program has cut the file and not yet written the rest), it pauses and starts
//   again from a fresh read, a few times, then refuses. A file that lacked the
//   section all that time, unchanged, had it removed: that refusal is a SectionsGone.
// - When UpdateFile fails it raises IniError("Unable to write to <file>..."), the
//   file is as it was and the writes are kept for a later UpdateFile. The
//   destructor writes nothing.
// - One object is used by one thread at a time: it has no locks, and even its const
//   reads may read the file again and replace what the object holds.
class IniFile {
public:
    // `seen`: what an earlier object found in the file (its Seen()), which this one
    // holds the file to as well.
    explicit IniFile(std::filesystem::path file, SeenSections seen = {});
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const std::filesystem::path& FileName() const;
    // The sections this object has seen in its file: those it was given, then what
    // its reads and flushes found.
    const SeenSections& Seen() const;

    // Files are read whole, and a server's INI files are kilobytes: a larger file is
    // refused for reading and writing before any of it is read (CheckReadable and
    // UpdateFile say so; reads give defaults).
    static constexpr std::uint64_t kMaxFileSize = std::uint64_t{256} << 20;

    // Section names as the file spells them, in file order. None with an empty name:
    // as for the Windows functions, section "" is the lines above the first header.
    std::vector<std::string> ReadSections() const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    struct SectionValue {
        std::string section;
        std::string value;
    };
    // For each section ReadSections lists, in file order and each name once (the
    // first of a name, which reads find), what ReadString gives for the key, where
    // it finds a value (a key line without '=' has none): in one walk over the
    // file's lines, for a load that asks every section for the same key.
    std::vector<SectionValue> ReadSectionsWithKey(std::string_view key) const;
    // Throws IniError, and changes nothing, for a write the rules above refuse.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    // Refuses, writing nothing, when the system refuses the write, when the file
    // keeps changing under the flush, or lacks sections this object saw in it before:
    // another program is then in the middle of writing it, or removed them
    // (SectionsGone).
    void UpdateFile();
    // Forgets the writes kept since the last flush: reads give what the file held.
    // For trying writes out on what was read, with nothing to undo on disk.
    void DiscardWrites();

    // Throws IniError naming the file and the reason when the file exists but could
    // not be read, or opens with a byte-order mark (UTF-16 text, or UTF-8 text with
    // its mark, whose first section the mark hides), which the writes here would
    // corrupt.
    void CheckReadable() const;
    // Throws the IniError a flush would throw for what can be seen before writing:
    // the file cannot be read, or neither replaced nor written in place, or it is a
    // link planted by another user (see ForeignLinkRefusal), or it is cut short,
    // lacks sections seen in it or keeps changing (as UpdateFile waits and refuses).
    // Writes nothing.
    void CheckWritable() const;
    // The message a flush would be refused with because the file is, or goes
    // through, a link that another user made to a file that user does not own;
    // empty when it is no such link. Reading through it is allowed.
    std::string ForeignLinkRefusal() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
