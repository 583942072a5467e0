// A glance at a library: its kind and font count from its header alone, for what is shown of the
// current library beside the screen (the status line, the window title) and for the command
// line's listing. The file is only opened for reading, never created, and never waited on.
#pragma once

#include <cstdint>
#include <string_view>

#include "dos/Dos.h"
#include "library/Format.h"

namespace library {

// What the signature says: None for a file shorter than a header.
enum class Kind : uint8_t { None, Proportional, Monospaced, Unknown };

Kind kindOf(const LibraryHeader& header, uint64_t fileSize);
// The kind as a word of the command line's JSON: "none", "proportional", "monospaced",
// "unknown".
std::string_view kindName(Kind kind);
// The kind as people read it: "no signature", "proportional", "monospaced", "of no known kind".
std::string_view kindWords(Kind kind);

struct Glance {
    bool readable = false;     // false: the file could not be opened or read
    bool missing = false;      // no file (or no folder) of that path: not even opened
    uint32_t headerBytes = 0;  // of the header that could be read, up to 10
    LibraryHeader header;      // ten zero bytes past what could be read

    Kind kind() const { return kindOf(header, headerBytes); }
};

// The first 10 bytes of the library at the DOS path `path`. Goes through the operating system's
// services, which open nothing but a regular file (a FIFO or a device is not waited on, but
// refused); a drive with no disk ready fails quietly, whatever critical-error handler is
// installed, so that a glance never moves a dialog that is open.
Glance glance(dos::Dos& dos, std::string_view path);

}  // namespace library
