// Fault injection for tests: the count of calls of each kind, the failures and the crash point
// planned on them, and a disk that fills up after so many bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "dos/BufferedFile.h"
#include "dos/Dos.h"

namespace dos {

class FaultInjector : public DiskSpace {
  public:
    // Counts a service call; cuts the power at a crash point; the injected error for it, or 0.
    Error enter(Call kind);
    // How many bytes the disk takes before it is full.
    uint64_t room() const override { return diskBudget_.value_or(UINT64_MAX); }
    void wrote(uint64_t bytes) override;

    void failCall(Call kind, uint64_t nth, Error error, bool persistent);
    void diskFullAfter(uint64_t bytes) { diskBudget_ = bytes; }
    void crashAtCall(uint64_t nth, PowerCut powerCut);
    void clear();
    uint64_t count(Call kind) const { return counts_[static_cast<size_t>(kind)]; }

  private:
    static constexpr size_t kCallKinds = static_cast<size_t>(Call::ChangeFolder) + 1;
    struct Fault {
        Call kind;
        uint64_t at;  // the value of that kind's count at which it fails
        Error error;
        bool persistent;
    };
    struct CrashPoint {
        uint64_t at;  // the value of the Any count at which it crashes
        PowerCut powerCut;
    };

    std::array<uint64_t, kCallKinds> counts_{};
    std::vector<Fault> faults_;
    std::optional<CrashPoint> crashAt_;
    std::optional<uint64_t> diskBudget_;
};

}  // namespace dos
