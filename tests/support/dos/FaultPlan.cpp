/*
 * Counts Dos calls as they enter and answers each with the error planted for it, if there is one.
 * A number or a byte allowance counted from now is stored as an absolute value of the running
 * count, so faults can be planted at any moment of a run. Durable steps go into a record of their
 * own, and only the bytes of recorded writes raise the total from which room works out what the
 * disk still takes.
 */
#include "dos/FaultPlan.h"

#include <algorithm>
#include <utility>

namespace support {

const char* nameOf(dos::Call kind) {
    static constexpr const char* kNames[dos::kCallKinds] = {
        "Any",      "Open", "Create", "CreateUnique", "Close",    "Read",
        "Write",    "Seek", "Delete", "Rename",       "Replace",  "Commit",
        "Allocate", "Free", "Resize", "FindFirst",    "FindNext", "ChangeFolder"};
    const auto index = static_cast<size_t>(kind);
    return index < dos::kCallKinds ? kNames[index] : "?";
}

FaultPlan::FaultPlan(dos::Dos& dos) : installedOn_(&dos) {
    dos.setHook(this);
}

FaultPlan::~FaultPlan() {
    if (installedOn_) installedOn_->setHook(nullptr);
}

void FaultPlan::failCall(dos::Call kind, uint64_t nth, dos::Error error, bool persistent) {
    // With 3 reads already counted, nth = 2 is stored as 5, and the second read from now brings
    // the count to 5 and fails. An nth of 0 is taken as 1, since a one-time fault set at the
    // present count would never match.
    faults_.push_back(Fault{kind, callCount(kind) + std::max<uint64_t>(nth, 1), error, persistent});
}

void FaultPlan::diskFullAfter(uint64_t bytes) {
    diskFullAt_ = bytesWritten_ + bytes;
}

void FaultPlan::failStep(dos::DurableStep::Kind kind, dos::Error error) {
    failingSteps_.emplace_back(kind, error);
}

void FaultPlan::crashAtCall(uint64_t nth) {
    crashAt_ = callCount() + std::max<uint64_t>(nth, 1);
}

void FaultPlan::clearFaults() {
    // The counters, the records, crashed_ and the power-cut callback stay, so faults planted later
    // still count on from the right place.
    faults_.clear();
    crashAt_.reset();
    diskFullAt_.reset();
    failingSteps_.clear();
}

uint64_t FaultPlan::callCount(dos::Call kind) const {
    return counts_[static_cast<size_t>(kind)];
}

dos::Error FaultPlan::enter(dos::Call kind) {
    calls_.push_back(kind);
    writtenBefore_.push_back(bytesWritten_);
    ++counts_[static_cast<size_t>(dos::Call::Any)];
    // The Any slot holds the total, so a call of kind Any must not be added to it twice.
    if (kind != dos::Call::Any) ++counts_[static_cast<size_t>(kind)];
    if (crashAt_ && callCount() == *crashAt_) {
        crashAt_.reset();
        crashed_ = true;
        if (powerCut_) powerCut_();
    }
    dos::Error error = dos::kOk;
    // The walk goes on after a match: the fault planted first gives the error, but other one-time
    // faults that fall on this call are used up with it. After an erase i stays, because the next
    // fault has moved into its place.
    for (size_t i = 0; i < faults_.size();) {
        const Fault& f = faults_[i];
        const bool applies = f.kind == dos::Call::Any || f.kind == kind;
        const uint64_t n = callCount(f.kind);
        if (applies && (f.persistent ? n >= f.at : n == f.at)) {
            if (error == dos::kOk) error = f.error;
            if (!f.persistent) {
                faults_.erase(faults_.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
        }
        ++i;
    }
    return error;
}

uint64_t FaultPlan::room() {
    if (!diskFullAt_) return UINT64_MAX;
    // Comparing first keeps the unsigned subtraction from wrapping: a limit of 100 leaves 2 with
    // 98 bytes written, and 0 with 103.
    return *diskFullAt_ > bytesWritten_ ? *diskFullAt_ - bytesWritten_ : 0;
}

dos::Error FaultPlan::taking(const dos::DurableStep& step) {
    for (const auto& [kind, error] : failingSteps_)
        if (kind == step.kind) return error;
    return dos::kOk;
}

void FaultPlan::step(const dos::DurableStep& step) {
    steps_.push_back(step);
    if (step.kind == dos::DurableStep::Kind::Write) bytesWritten_ += step.bytes;
}

}  // namespace support
