/*
 * Reads at most the 10 header bytes of a library and tells its kind by length and signature.
 * glance() fills the record, whose kind() comes back through kindOf with the count of bytes read;
 * kindName and kindWords turn that kind into text. A failure shows in the record's flags, with no
 * error code passed on.
 */
#include "library/Glance.h"

#include <utility>

#include "dos/OpenFile.h"
#include "library/FileIo.h"

namespace library {

Kind kindOf(const LibraryHeader& header, uint64_t fileSize) {
    // Length goes first: a 3-byte file holding just "MLC" is None, not Proportional.
    if (fileSize < kHeaderSize) return Kind::None;
    if (header.hasSignature(kProportionalSignature)) return Kind::Proportional;
    if (header.hasSignature(kMonospacedSignature)) return Kind::Monospaced;
    return Kind::Unknown;
}

std::string_view kindName(Kind kind) {
    switch (kind) {
        case Kind::None:
            return "none";
        case Kind::Proportional:
            return "proportional";
        case Kind::Monospaced:
            return "monospaced";
        case Kind::Unknown:
            break;
    }
    return "unknown";
}

std::string_view kindWords(Kind kind) {
    switch (kind) {
        case Kind::None:
            return "no signature";
        case Kind::Unknown:
            return "of no known kind";
        default:
            return kindName(kind);
    }
}

namespace {

// Puts the critical-error handler aside for as long as it lives; a drive with no disk ready
// then only fails the call.
class QuietCriticalErrors {
  public:
    explicit QuietCriticalErrors(dos::Dos& dos)
        : vector_(dos.criticalErrorVector()), saved_(std::exchange(vector_, {})) {}
    ~QuietCriticalErrors() { vector_ = std::move(saved_); }
    QuietCriticalErrors(const QuietCriticalErrors&) = delete;
    QuietCriticalErrors& operator=(const QuietCriticalErrors&) = delete;

  private:
    // Must stay declared before saved_: members are initialised in this order, and saved_ is
    // filled through this reference.
    dos::CriticalErrorHandler& vector_;
    dos::CriticalErrorHandler saved_;
};

}  // namespace

Glance glance(dos::Dos& dos, std::string_view path) {
    // Made first, so destroyed last: the handler comes back only after the opened file has gone.
    QuietCriticalErrors quiet(dos);
    Glance seen;
    const dos::Result<dos::OpenFile> opened = dos::OpenFile::open(dos, path, dos::Access::Read);
    if (!opened.ok()) {
        seen.missing = opened.error == dos::kFileNotFound || opened.error == dos::kPathNotFound;
        return seen;
    }
    const dos::Result<size_t> read = readUpTo(dos, opened.value.handle(), seen.header.bytes);
    if (!read.ok()) {
        // A failed read may have filled part of the header; with it zeroed and headerBytes still
        // 0, kind() gives None.
        seen.header = LibraryHeader{};
        return seen;
    }
    seen.readable = true;
    // A short file is not a failure: 4 bytes give readable, headerBytes 4 and kind None.
    seen.headerBytes = static_cast<uint32_t>(read.value);
    return seen;
}

}  // namespace library
