// The fault layer that tests wrap around a Dos, as its hook: it counts the calls, keeps them and
// the durable steps in order, and makes the calls it is told to fail, fills the disk after so
// many bytes, or cuts the power before a call.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "dos/Dos.h"
#include "dos/Hook.h"

namespace support {

// The kind's name as the Call enumeration spells it ("Write").
const char* nameOf(dos::Call kind);

class FaultPlan : public dos::Hook {
  public:
    // A plan for the test to install with dos.setHook (and to take away before it goes).
    FaultPlan() = default;
    // A plan installed on `dos` for as long as it lives.
    explicit FaultPlan(dos::Dos& dos);
    ~FaultPlan() override;
    FaultPlan(const FaultPlan&) = delete;
    FaultPlan& operator=(const FaultPlan&) = delete;

    // Calls are counted from the plan's installation: nth = 1 is the next call of `kind` (Any:
    // of any kind) from now. That call fails with `error` (see dos::Hook::enter); `persistent`:
    // it and every later call of that kind fail.
    void failCall(dos::Call kind, uint64_t nth, dos::Error error, bool persistent = false);
    // After `bytes` more bytes have been put down (in any file), the disk is full: what goes out
    // then goes as far as it fits (dos::Dos::write tells where that shows). A write of 0 bytes
    // (a truncation) still works.
    void diskFullAfter(uint64_t bytes);
    // Every durable step of `kind` from now on fails with `error` (see dos::Hook::taking), as a
    // host that cannot take it: a flush of a folder that fails, for one.
    void failStep(dos::DurableStep::Kind kind, dos::Error error);
    // Just before the `nth` call from now (of any kind) runs, the power cut is called to look at
    // the disk as a crash there would leave it; then the call and the run go on. (Nothing is
    // thrown, so a crash may fall on a call made by a destructor.)
    void crashAtCall(uint64_t nth);
    void onPowerCut(std::function<void()> look) { powerCut_ = std::move(look); }
    bool crashed() const { return crashed_; }
    void clearFaults();

    // The calls made since the plan was installed: how many of `kind`, and all of them in
    // order, each with the bytes put down before it.
    uint64_t callCount(dos::Call kind = dos::Call::Any) const;
    const std::vector<dos::Call>& calls() const { return calls_; }
    const std::vector<uint64_t>& writtenBefore() const { return writtenBefore_; }
    // The durable steps taken since the plan was installed, in order, and the bytes written.
    const std::vector<dos::DurableStep>& steps() const { return steps_; }
    uint64_t bytesWritten() const { return bytesWritten_; }

    dos::Error enter(dos::Call kind) override;
    uint64_t room() override;
    dos::Error taking(const dos::DurableStep& step) override;
    void step(const dos::DurableStep& step) override;

  private:
    struct Fault {
        dos::Call kind;
        uint64_t at;  // the value of that kind's count at which it fails
        dos::Error error;
        bool persistent;
    };

    dos::Dos* installedOn_ = nullptr;
    std::array<uint64_t, dos::kCallKinds> counts_{};
    std::vector<dos::Call> calls_;
    std::vector<uint64_t> writtenBefore_;
    std::vector<dos::DurableStep> steps_;
    uint64_t bytesWritten_ = 0;
    std::vector<Fault> faults_;
    std::optional<uint64_t> crashAt_;  // the value of the Any count at which the power goes
    std::function<void()> powerCut_;
    bool crashed_ = false;
    std::optional<uint64_t> diskFullAt_;  // the value of bytesWritten_ at which the disk is full
    std::vector<std::pair<dos::DurableStep::Kind, dos::Error>> failingSteps_;
};

}  // namespace support
