// The operating-system services the utility runs on: drives mapped to host folders, DOS paths,
// file handles, the conventional-memory arena, directory search, drives and the critical-error
// vector, with a place for a test's hook. Everything above this layer reaches files, memory,
// drives and folders only through a Dos object.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/UniqueFd.h"

namespace dos {

class Hook;

// DOS error codes, as the services return them.
enum Error : uint16_t {
    kOk = 0,
    kInvalidFunction = 0x01,
    kFileNotFound = 0x02,
    kPathNotFound = 0x03,
    kTooManyOpenFiles = 0x04,
    kAccessDenied = 0x05,
    kInvalidHandle = 0x06,
    kArenaDamaged = 0x07,
    kInsufficientMemory = 0x08,
    kInvalidBlock = 0x09,
    kInvalidAccess = 0x0C,
    kInvalidDrive = 0x0F,
    kNotSameDevice = 0x11,
    kNoMoreFiles = 0x12,
    kNotReady = 0x15,
    kSeekError = 0x19,
    kWriteFault = 0x1D,
    kReadFault = 0x1E,
    kGeneralFailure = 0x1F,
    kSharingViolation = 0x20,  // the replace: the file is no longer the one that was loaded
    kLockViolation = 0x21,     // the replace: another program held the file's lock throughout
    kHandleEof = 0x26,         // a whole read that met the file's end first
    kDiskFull = 0x27,
    kFileExists = 0x50,
};

// A service's result: a value, or the DOS error code that took its place.
template <typename T>
struct Result {
    T value{};
    Error error = kOk;
    bool ok() const { return error == kOk; }
};

// Handles run from 5 (after DOS's five standard handles); at most 20 files are open at once.
using Handle = uint16_t;  // never 0

enum class Access : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };
enum class SeekFrom : uint8_t { Start = 0, Current = 1, End = 2 };

// File attributes of the directory search.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolume = 0x08;
inline constexpr uint8_t kAttrFolder = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

// The 43-byte disk transfer area that find first / find next fill, laid out as DOS lays it out.
inline constexpr size_t kDtaSize = 43;
inline constexpr size_t kDtaAttribute = 21;  // byte
inline constexpr size_t kDtaTime = 22;       // word
inline constexpr size_t kDtaDate = 24;       // word
inline constexpr size_t kDtaSize32 = 26;     // dword, the file's size
inline constexpr size_t kDtaName = 30;       // 13 bytes, NUL-terminated 8.3 name

// A critical error (interrupt 24h): the drive (0 = A:) and the DOS error code.
struct CriticalError {
    uint8_t drive;
    Error error;
};
// The interrupt 24h handler. A handler that returns lets the failed call fail with kNotReady;
// the file chooser's handler instead throws to its resume step.
using CriticalErrorHandler = std::function<void(const CriticalError&)>;

struct DriveMapping {
    char letter;                   // 'A'..'Z'
    std::filesystem::path folder;  // host folder that is the drive's root
};

// What a file is and how it stands: the same file, unchanged, keeps its stamp; a change of its
// bytes, its size or its attributes, or another file in its place, gives another.
struct FileStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0, changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The new file of a rewrite, from createReplacement to its replace or discard.
struct NewFile {
    uint32_t id = 0;
};

// The new file of a rewrite, made: the handle that writes it, and the file itself, for the
// replace or the discard.
struct Replacement {
    Handle handle = 0;
    NewFile file;
};

// A replace that was made: the new file has the old one's name. `folderFlush` is kOk once the
// folder was flushed after the rename, so that the replace outlasts a power cut; otherwise it
// is why the folder could not be flushed, and a power cut may still bring the old file back.
struct Replaced {
    Error folderFlush = kOk;
};

struct MemoryConfig {
    // Conventional memory left free for the program's requests once it has shrunk its own block.
    uint32_t freeParagraphs = 36864;  // 576 KiB: 640 KiB less the program's own 64 KiB
    // The program's own load image; the program block holds all memory until it is shrunk.
    uint16_t programParagraphs = 4096;
};

class Dos {
  public:
    // The current drive starts as `currentDrive` (a mapped letter).
    Dos(const std::vector<DriveMapping>& drives, char currentDrive, MemoryConfig memory = {});
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // ---- files (3Ch, 3Dh, 3Eh, 3Fh, 40h, 41h, 42h, 56h, 68h) ----
    // Paths are DOS paths ("D:\FONTS\ARIAL.FNT", "D:TMP.ZUV", "..\X"), ending at a NUL if they
    // hold one; "/" counts as "\". Names are looked up case-insensitively, cut to 8.3 as DOS
    // cuts them, and new files get upper-case names. A mapped drive whose folder is missing or
    // unreadable, or A: or B: when not mapped, has no disk ready: reaching into it is a critical
    // error (the handler of criticalErrorVector() is called; the call then fails with
    // kNotReady). The services hold nothing when they call the handler, so it may throw.
    //
    // A handle holds back what is written through it, as DOS's buffers do, and sends it to the
    // file in pieces that end on a 256 KiB boundary; until then a power cut loses it. Every
    // service that looks at a file (a read, seek, commit or close through any of its handles, an
    // open or create of it, a rename, replace, delete or directory search) sends it first, so
    // each sees the file as written; so does a write through another of its handles, so that
    // bytes reach the file in the order they were written. A full disk therefore shows at the
    // write that completes a piece or at the commit or close (kDiskFull): the piece goes out as
    // far as it fits and the rest is lost, and from then on the handle's writes fall short.
    Result<Handle> open(std::string_view path, Access access);  // 3Dh
    // 3Ch: a new, empty file. An old file or link of that name goes as a name first, so
    // nothing is ever written into what was there; kAccessDenied for a folder, FIFO, device or
    // read-only file of that name.
    Result<Handle> create(std::string_view path, uint8_t attributes = 0);
    Error close(Handle handle);  // 3Eh
    // 3Fh: reads up to buffer.size() (at most 65,535) bytes; the count read, 0 at the end.
    Result<uint16_t> read(Handle handle, std::span<uint8_t> buffer);
    // 40h: writes the bytes; a count below data.size() means the disk is full. Writing 0 bytes
    // truncates the file at the current position.
    Result<uint16_t> write(Handle handle, std::span<const uint8_t> data);
    // 42h: the new position; a position before 0 or beyond 32 bits fails with kSeekError.
    Result<uint32_t> seek(Handle handle, int32_t offset, SeekFrom from);
    // 41h: a link goes as a name, whatever it leads to; kAccessDenied for folders and
    // read-only files.
    Error remove(std::string_view path);
    // 56h: kAccessDenied when `to` exists; a file may move to another folder of the same drive
    // (kNotSameDevice for another drive), a folder may only be renamed where it is.
    Error rename(std::string_view from, std::string_view to);
    Error commit(Handle handle);  // 68h: flushes the file to disk

    // 3Ch for the file of this program's own, the scratch file: made as create makes it, but
    // readable and writable by its owner only, and from then on opened again only while its
    // name still leads to that very file, never through a link; anything else put in its place
    // meanwhile is kAccessDenied until this name is deleted or made anew. Counted as Create.
    Result<Handle> createOwn(std::string_view path);

    // ---- the safe replace of a library (not DOS services) ----
    // A new, empty file to take the place of the file that `path` leads to through its links,
    // made beside that file (so a library linked onto another file system is rewritten there),
    // exclusively, under a hidden name only Glyphary makes (".FONTS.FNT." and a random suffix),
    // marked as Glyphary's by an extended attribute that repeats that name, and locked for as
    // long as it exists; new files of that library that carry both the name and the mark and
    // that no live instance holds, left by a crash, are removed first. It carries the library's
    // extended attributes (ACLs among them), owner and group as far as the system allows, and
    // its mode. kFileNotFound without a library; kAccessDenied for a read-only one or one that
    // is no file. Counted as CreateUnique.
    Result<Replacement> createReplacement(std::string_view path);
    // Puts the new file in the place of the file that `path` leads to with one rename and then
    // flushes the folder; the links stay links. The new file is flushed first, unless it was
    // committed (68h) since it was last written. It does so only if, under the lock that every
    // instance takes for this commit of this file (the lock is held for the commit alone), the
    // file is still exactly the one `loaded` describes: otherwise nothing changes and the result
    // is kSharingViolation, or kLockViolation when another instance held the lock for as long as
    // a commit waits (10 s). Counted as Replace.
    Result<Replaced> replace(NewFile newFile, std::string_view path, const FileStamp& loaded);
    // Deletes a new file that is to replace nothing. Counted as Delete.
    Error discard(NewFile newFile);

    // ---- memory (48h, 49h, 4Ah), in 16-byte paragraphs ----
    // The arena starts at the program segment (0800h). Until the program shrinks its own block
    // with resize(programSegment(), programParagraphs()), that block holds all memory. Blocks
    // are handed out first fit; a request for 0 paragraphs gets 1. Block bookkeeping lives
    // outside the arena, so a block costs exactly its paragraphs. Resize grows in place only.
    // 48h: a new block's segment; on kInsufficientMemory `largest` holds the largest block free.
    Result<uint16_t> allocate(uint16_t paragraphs, uint16_t* largest = nullptr);
    Error free(uint16_t segment);  // 49h
    // 4Ah: on kInsufficientMemory `largest` holds the largest size the block could have.
    Error resize(uint16_t segment, uint16_t paragraphs, uint16_t* largest = nullptr);
    uint16_t programSegment() const;     // the program segment prefix: the program's own block
    uint16_t programParagraphs() const;  // the program's own load image size
    // The bytes of the block that starts at `segment` (empty when no block starts there).
    std::span<uint8_t> memory(uint16_t segment);
    uint32_t largestFreeParagraphs() const;

    // ---- drives and folders (0Eh, 19h, 30h, 3Bh, 44h/04h, 47h, interrupt 11h) ----
    // Drives that exist: A: and B: always (diskette drives; unmapped = no diskette in them) and
    // every mapped letter. The probe follows DOS's numbering: C: onward up to the first letter
    // that is not mapped; a mapped letter beyond that gap is reached by its letter only.
    uint8_t currentDrive() const;  // 19h: 0 = A:
    // 0Eh: 0 = A:; a drive that does not exist leaves the current one. The result is the number
    // of logical drives: the highest existing drive's number, at least 5 (LASTDRIVE=E).
    uint8_t selectDrive(uint8_t drive);
    // 47h: the current folder of `drive` (0 = default, 1 = A:) without drive and leading "\",
    // upper-case DOS names, NUL-filled; kInvalidDrive for a drive that does not exist. It does
    // not reach into the drive.
    Error currentFolder(uint8_t drive, std::array<char, 64>& folder);
    // 3Bh: sets the current folder of the path's drive (not the current drive); kPathNotFound
    // for a missing folder or one whose path would pass 63 characters.
    Error changeFolder(std::string_view path);
    uint16_t version() const;  // 30h: major in the low byte, minor in the high byte (5.0)
    // 44h/04h with 0 bytes: drive 1 = A: (0 = default); kOk for A:, B: and C: onward up to the
    // first letter not mapped, whether or not a disk is ready in it; kInvalidDrive otherwise.
    Error probeBlockDevice(uint8_t drive);
    // Interrupt 11h: an 80 x 25 colour display (bits 4-5 = 10b); bit 0 and bits 6-7 = count - 1
    // for the diskette drives: two when B: is mapped, one when only A: is.
    uint16_t equipmentWord() const;

    // ---- directory search (1Ah, 4Eh, 4Fh) ----
    // 1Ah: only findFirst and findNext write the DTA, so it must live while searches are made
    // with it. Until one is set, an internal DTA is used.
    void setDiskTransferArea(std::span<uint8_t, kDtaSize> dta);
    // 4Eh: `pattern` is a DOS path whose last component may hold "?" and "*". Ordinary files
    // (read-only ones included) are always found, folders only with kAttrFolder in the mask,
    // "." and ".." too in a folder that is not a root; host entries whose names start with "."
    // never. Entries come in DOS-name order. kFileNotFound when nothing matches, kPathNotFound
    // for a missing folder. The entries are taken when the search starts; the search belongs to
    // the current DTA (a few DTAs may each have one going).
    Error findFirst(std::string_view pattern, uint8_t attributeMask);
    Error findNext();  // 4Fh: kNoMoreFiles at the end or without a search for this DTA

    // ---- the critical-error interrupt 24h, as its vector in the interrupt table ----
    CriticalErrorHandler& criticalErrorVector();

    // ---- host-side helpers (not DOS services; for the launcher, tests and tools) ----
    // The host path that a DOS path names (the file and its folders need not exist: missing
    // parts are taken in upper case), if its drive is mapped and the path is well formed.
    std::optional<std::filesystem::path> hostPath(std::string_view path);
    bool isMapped(char letter) const;
    size_t openHandleCount() const;
    // The stamp of the file open as `handle`.
    Result<FileStamp> stamp(Handle handle);
    // A handle for reading the host file open as `fd`, a regular file the caller opened by its
    // host path `host`, outside every drive. The handle owns the descriptor from then on; it is
    // closed at once when the call fails (kTooManyOpenFiles when no handle is free). Counted as
    // Open.
    Result<Handle> adoptForReading(posix::UniqueFd fd, const std::filesystem::path& host);
    // Holds the folder of drive `letter` for as long as this object lives, so that no other
    // instance runs on that folder at once, whatever letter or link it reaches the folder by:
    // kAccessDenied when another instance holds it. The hold is an advisory lock on the folder
    // itself and leaves nothing behind; a folder that cannot be opened is not held.
    Error holdDrive(char letter);

    // ---- the hook of a test (Hook.h) ----
    // Installs `hook` (nullptr: none), which sees every service call and every durable step
    // from then on and may make calls fail; it must stay until it is replaced. The program
    // itself installs none.
    void setHook(Hook* hook);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace dos
