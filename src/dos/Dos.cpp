// The Dos façade: each service is told to the hook, if one is installed, and handed to the part
// of the layer that does its job.
#include "dos/Dos.h"

#include <optional>

#include "dos/Arena.h"
#include "dos/DriveTable.h"
#include "dos/Entries.h"
#include "dos/Files.h"
#include "dos/Folders.h"
#include "dos/Hook.h"
#include "dos/HostFiles.h"
#include "dos/Paths.h"
#include "dos/Search.h"
#include "dos/Sharing.h"

namespace dos {
namespace {

// Base of the arena. It leaves 0x10000 - 0x0800 = 0xF800 paragraphs, or 992 KB, as the most the
// program and its free memory can have together.
constexpr uint16_t kProgramSegment = 0x0800;

}  // namespace

// Members are built in the order they are declared, and `paths`, `files` and `pending` are handed
// members that stand above them, so that order must be kept.
struct Dos::Impl {
    Impl(const std::vector<DriveMapping>& mappings, char current, MemoryConfig memory)
        : drives(mappings, current),
          arena(kProgramSegment, memory.programParagraphs, memory.freeParagraphs),
          programParagraphs(memory.programParagraphs) {}

    DriveTable drives;
    FolderCache cache;
    CriticalErrorHandler critical;
    HookSlot hook;
    PathResolver paths{drives, cache, critical};
    FileTable files{paths, hook};
    DirectorySearch search;
    Arena arena;
    uint16_t programParagraphs;
    PendingFiles pending{hook};
    UniqueFd driveHold;

    // The real file a library's path leads to, every link followed.
    Result<std::filesystem::path> realTarget(std::string_view path) {
        // Resolving can succeed for a name the host does not have; hostName is empty then, and
        // there is no file to follow links from.
        Result<Location> resolved = paths.resolve(path, Target::Entry);
        if (!resolved.ok()) return {{}, resolved.error};
        if (!resolved.value.hostName) return {{}, kFileNotFound};
        std::error_code error;
        // The overload with an error code reports a broken link or a missing file as a value
        // instead of throwing, so it can be turned into a DOS error.
        std::filesystem::path target =
            std::filesystem::canonical(resolved.value.entryPath(), error);
        if (error) return {{}, fromErrno(error.value())};
        return {std::move(target)};
    }
};

Dos::Dos(const std::vector<DriveMapping>& drives, char currentDrive, MemoryConfig memory)
    : impl_(std::make_unique<Impl>(drives, currentDrive, memory)) {}

// Defined here because unique_ptr can destroy Impl only where Impl is a complete type.
Dos::~Dos() = default;

// ---- files ----

Result<Handle> Dos::open(std::string_view path, Access access) {
    // An error from the hook ends the call before the file table hears of it. Most services below
    // begin the same way, each with the Call it stands for.
    if (Error e = impl_->hook.enter(Call::Open)) return {0, e};
    return impl_->files.open(path, access);
}

Result<Handle> Dos::create(std::string_view path, uint8_t attributes) {
    if (Error e = impl_->hook.enter(Call::Create)) return {0, e};
    return impl_->files.create(path, attributes);
}

Error Dos::close(Handle handle) {
    // An injected failure still releases the handle, as a close whose last flush failed does.
    Error injected = impl_->hook.enter(Call::Close);
    Error closed = impl_->files.close(handle);
    // A bad handle is reported as such even when a failure is injected, since nothing was closed.
    // Otherwise the injected error wins over the result of the real close, and without one that
    // result stands.
    return closed == kInvalidHandle || injected == kOk ? closed : injected;
}

Result<uint16_t> Dos::read(Handle handle, std::span<uint8_t> buffer) {
    if (Error e = impl_->hook.enter(Call::Read)) return {0, e};
    return impl_->files.read(handle, buffer);
}

Result<uint16_t> Dos::write(Handle handle, std::span<const uint8_t> data) {
    Impl& d = *impl_;
    if (Error e = d.hook.enter(Call::Write)) return {0, e};
    // Told before the write rather than after it, so that a write which fails or comes up short is
    // noted too: an earlier commit no longer covers the file.
    d.pending.written(d.files.hostPathOf(handle));
    return d.files.write(handle, data);
}

Result<uint32_t> Dos::seek(Handle handle, int32_t offset, SeekFrom from) {
    if (Error e = impl_->hook.enter(Call::Seek)) return {0, e};
    return impl_->files.seek(handle, offset, from);
}

Error Dos::remove(std::string_view path) {
    if (Error e = impl_->hook.enter(Call::Delete)) return e;
    // Bytes still waiting in open handles go out before the host's folder is changed.
    impl_->files.flushAll(Call::Delete);
    const Result<std::filesystem::path> removed = removeFile(impl_->paths, path);
    // Only a file that is really gone is forgotten; after a failed delete the file table keeps
    // what it knows.
    if (removed.ok()) impl_->files.forget(removed.value);
    return removed.error;
}

Error Dos::rename(std::string_view from, std::string_view to) {
    if (Error e = impl_->hook.enter(Call::Rename)) return e;
    impl_->files.flushAll(Call::Rename);
    return renameEntry(impl_->paths, impl_->hook, from, to);
}

Error Dos::commit(Handle handle) {
    Impl& d = *impl_;
    if (Error e = d.hook.enter(Call::Commit)) return e;
    const Error committed = d.files.commit(handle);
    // A new file committed whole needs no second flush at its replace.
    if (committed == kOk) d.pending.committed(d.files.hostPathOf(handle));
    return committed;
}

Result<Handle> Dos::createOwn(std::string_view path) {
    if (Error e = impl_->hook.enter(Call::Create)) return {0, e};
    // The hook sees the same Call::Create as for create, so a test cannot tell the two apart by
    // the call.
    return impl_->files.createOwn(path);
}

// First half of a safe save: makes a new file for the existing file at `path` and opens it for
// reading and writing. The caller writes through the handle and later passes the NewFile to
// replace, or to discard to give it up.
Result<Replacement> Dos::createReplacement(std::string_view path) {
    Impl& d = *impl_;
    if (Error e = d.hook.enter(Call::CreateUnique)) return {{}, e};
    d.files.flushAll(Call::CreateUnique);
    // The real file is the target, so that a path which is a link leads both here and in replace
    // to the file behind it.
    const Result<std::filesystem::path> target = d.realTarget(path);
    if (!target.ok()) return {{}, target.error};
    Result<PendingFiles::Made> made = d.pending.make(target.value);
    if (!made.ok()) return {{}, made.error};
    const NewFile file = made.value.file;
    const Result<Handle> handle =
        d.files.adopt(std::move(made.value.fd), Access::ReadWrite, d.pending.pathOf(file));
    if (!handle.ok()) {
        // Without a handle the caller never learns of the new file and could not discard it, so it
        // is removed here.
        d.pending.discard(file);
        return {{}, handle.error};
    }
    return {{handle.value, file}};
}

Result<Replaced> Dos::replace(NewFile newFile, std::string_view path, const FileStamp& loaded) {
    Impl& d = *impl_;
    if (Error e = d.hook.enter(Call::Replace)) return {{}, e};
    // What was written to the new file may still wait in a handle's buffer; it has to reach the
    // file before that takes the target's place.
    d.files.flushAll(Call::Replace);
    const Result<std::filesystem::path> target = d.realTarget(path);
    if (!target.ok()) return {{}, target.error};
    // The path was resolved afresh, so the target is the one it leads to now. `loaded` goes along
    // as the stamp of the file the caller started from.
    return d.pending.commit(newFile, target.value, loaded);
}

Error Dos::discard(NewFile newFile) {
    // To the hook, giving up a new file is a delete.
    if (Error e = impl_->hook.enter(Call::Delete)) return e;
    return impl_->pending.discard(newFile);
}

// ---- memory ----

Result<uint16_t> Dos::allocate(uint16_t paragraphs, uint16_t* largest) {
    if (Error e = impl_->hook.enter(Call::Allocate)) {
        // The arena sets `largest` when it runs out of memory; an injected failure never gets
        // there, so it is set here and the caller does not read an old value.
        if (largest) *largest = 0;
        return {0, e};
    }
    return impl_->arena.allocate(paragraphs, largest);
}

Error Dos::free(uint16_t segment) {
    if (Error e = impl_->hook.enter(Call::Free)) return e;
    return impl_->arena.free(segment);
}

Error Dos::resize(uint16_t segment, uint16_t paragraphs, uint16_t* largest) {
    if (Error e = impl_->hook.enter(Call::Resize)) {
        if (largest) *largest = 0;
        return e;
    }
    return impl_->arena.resize(segment, paragraphs, largest);
}

uint16_t Dos::programSegment() const {
    return impl_->arena.base();
}
uint16_t Dos::programParagraphs() const {
    // The size the program was configured with, not that of its block, which starts out with the
    // free memory included. With 0x1000 program and 0x9000 free paragraphs the block holds 0xA000,
    // and resizing it to this value frees 0x9000.
    return impl_->programParagraphs;
}
std::span<uint8_t> Dos::memory(uint16_t segment) {
    return impl_->arena.memory(segment);
}
uint32_t Dos::largestFreeParagraphs() const {
    return impl_->arena.largestFree();
}

// ---- drives and folders ----

uint8_t Dos::currentDrive() const {
    return impl_->drives.current();
}

uint8_t Dos::selectDrive(uint8_t drive) {
    // The call has no error to return, so an injected failure shows only in the current drive
    // staying as it was; the drive count is answered either way.
    if (impl_->hook.enter(Call::Any) == kOk) impl_->drives.select(drive);
    return impl_->drives.logicalDrives();
}

Error Dos::currentFolder(uint8_t drive, std::array<char, 64>& folder) {
    if (Error e = impl_->hook.enter(Call::Any)) return e;
    return impl_->drives.currentFolder(drive, folder);
}

Error Dos::changeFolder(std::string_view path) {
    Impl& d = *impl_;
    if (Error e = d.hook.enter(Call::ChangeFolder)) return e;
    // The path ends at its first NUL, as a DOS string does, so a path that starts with one is as
    // empty as "" and is refused.
    if (path.substr(0, path.find('\0')).empty()) return kPathNotFound;
    Result<Location> resolved = d.paths.resolve(path, Target::Folder);
    if (!resolved.ok()) return resolved.error;
    Location& loc = resolved.value;
    // A folder can exist and still be too long to be a current folder. This is checked before
    // anything is set, so a refused change keeps the old one.
    if (folderText(loc.folder).size() > kMaxFolderLength) return kPathNotFound;
    // Sets the folder of the drive the path names, which need not be the current drive; that one
    // stays selected.
    d.drives.setFolder(loc.drive, std::move(loc.folder));
    return kOk;
}

uint16_t Dos::version() const {
    // DOS gives the major version in the low byte and the minor in the high byte, so this is 5.0.
    return 0x0005;
}

Error Dos::probeBlockDevice(uint8_t drive) {
    if (Error e = impl_->hook.enter(Call::Any)) return e;
    return impl_->drives.probe(drive);
}

uint16_t Dos::equipmentWord() const {
    return impl_->drives.equipmentWord();
}

// ---- directory search ----

void Dos::setDiskTransferArea(std::span<uint8_t, kDtaSize> dta) {
    // The result is dropped because setting the transfer area cannot fail in DOS; the hook is only
    // told.
    impl_->hook.enter(Call::Any);
    impl_->search.setTransferArea(dta);
}

Error Dos::findFirst(std::string_view pattern, uint8_t attributeMask) {
    if (Error e = impl_->hook.enter(Call::FindFirst)) return e;
    impl_->files.flushAll(Call::FindFirst);  // the sizes it lists are those of the files as written
    return impl_->search.findFirst(impl_->paths, pattern, attributeMask);
}

Error Dos::findNext() {
    if (Error e = impl_->hook.enter(Call::FindNext)) return e;
    return impl_->search.findNext();
}

CriticalErrorHandler& Dos::criticalErrorVector() {
    return impl_->critical;
}

// ---- host-side helpers ----

std::optional<std::filesystem::path> Dos::hostPath(std::string_view path) {
    // The host-side helpers that only look something up bypass the hook, so a test does not see
    // them as DOS calls.
    return impl_->paths.hostPath(path);
}

bool Dos::isMapped(char letter) const {
    return impl_->drives.isMapped(letter);
}

size_t Dos::openHandleCount() const {
    return impl_->files.openCount();
}

Result<FileStamp> Dos::stamp(Handle handle) {
    return impl_->files.stamp(handle);
}

Result<Handle> Dos::adoptForReading(posix::UniqueFd fd, const std::filesystem::path& host) {
    // `fd` was passed by value, so it belongs to this call even when the hook refuses it.
    if (Error e = impl_->hook.enter(Call::Open)) return {0, e};
    return impl_->files.adopt(std::move(fd), Access::Read, host);
}

Error Dos::holdDrive(char letter) {
    Impl& d = *impl_;
    // Must come first: the root is dereferenced below, and only a mapped letter is sure to have
    // one.
    if (!d.drives.isMapped(letter)) return kInvalidDrive;
    // Both cases give the same zero-based number: 'c' and 'C' are 2.
    const auto drive = static_cast<uint8_t>(letter >= 'a' ? letter - 'a' : letter - 'A');
    Result<UniqueFd> held = holdFolder(*d.drives.root(drive));
    // There is one hold for the whole layer, so holding a second drive lets go of the first.
    d.driveHold = std::move(held.value);
    return held.error;
}

// ---- the hook of a test ----

void Dos::setHook(Hook* hook) {
    impl_->hook.set(hook);
}

}  // namespace dos
