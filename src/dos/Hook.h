// What a test may install on a Dos to watch it and to make it fail, as a fault layer wrapped
// around the real one: the hook is told of each service call as it starts, may fail it, says how
// much room the disk has left, may fail a step that puts something on the disk for good, and is
// told of each such step, in the order the layer takes them. The program itself installs none.
#pragma once

#include <cstdint>
#include <filesystem>

#include "dos/Dos.h"

namespace dos {

// The kinds of service call a hook is told of. Every service that can fail or change something
// is one call: those below, and selectDrive, currentFolder, probeBlockDevice and
// setDiskTransferArea, which come as Any. The three queries that can do neither
// (currentDrive, version, equipmentWord), the host-side helpers, memory(), programSegment(),
// programParagraphs(), largestFreeParagraphs() and the critical-error vector are no calls.
enum class Call : uint8_t {
    Any,
    Open,
    Create,
    CreateUnique,
    Close,
    Read,
    Write,
    Seek,
    Delete,
    Rename,
    Replace,
    Commit,
    Allocate,
    Free,
    Resize,
    FindFirst,
    FindNext,
    ChangeFolder,
};
inline constexpr size_t kCallKinds = static_cast<size_t>(Call::ChangeFolder) + 1;

// A step that puts something on the disk for good.
struct DurableStep {
    enum class Kind : uint8_t {
        Write,         // `bytes` bytes put down in the file `path` (0: the file cut short there)
        CommitFile,    // the file `path` flushed to the disk
        Rename,        // `path` renamed to `to`, replacing what `to` was
        CommitFolder,  // the entries of the folder `path` flushed to the disk
        Link,          // `path`, a file of no name or a hidden one, given the free name `to`
    };
    Kind kind;
    Call service;  // the service that took the step
    std::filesystem::path path;
    std::filesystem::path to;
    uint64_t bytes = 0;
};

class Hook {
  public:
    virtual ~Hook() = default;
    // As a call starts. An error other than kOk makes the call fail with it without doing
    // anything, except that a failed close still releases its handle; a failure aimed at
    // setDiskTransferArea, which cannot report one, has no effect, and selectDrive then leaves
    // the drive.
    virtual Error enter(Call kind) = 0;
    // How many more bytes the disk takes: bytes beyond it are not put down, as on a full disk
    // (Dos::write tells where that shows). Truncating needs no room.
    virtual uint64_t room() { return UINT64_MAX; }
    // Before each durable step but a write (whose room the hook gives): an error other than kOk
    // makes the step fail with it, as the host's failure would, without the step being taken.
    virtual Error taking(const DurableStep& step) {
        (void)step;
        return kOk;
    }
    // After each durable step, once it has succeeded.
    virtual void step(const DurableStep& step) { (void)step; }
};

// The hook as the parts of the layer reach it: nothing happens while none is installed.
class HookSlot {
  public:
    void set(Hook* hook) { hook_ = hook; }
    Error enter(Call kind) const { return hook_ ? hook_->enter(kind) : kOk; }
    uint64_t room() const { return hook_ ? hook_->room() : UINT64_MAX; }
    Error taking(DurableStep::Kind kind, Call service, const std::filesystem::path& path,
                 const std::filesystem::path& to = {}) const {
        return hook_ ? hook_->taking(DurableStep{kind, service, path, to, 0}) : kOk;
    }
    void step(DurableStep::Kind kind, Call service, const std::filesystem::path& path,
              const std::filesystem::path& to = {}, uint64_t bytes = 0) const {
        if (hook_) hook_->step(DurableStep{kind, service, path, to, bytes});
    }

  private:
    Hook* hook_ = nullptr;
};

}  // namespace dos
