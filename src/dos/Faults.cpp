/*
 * Counts service calls and holds the counts against planned failures and one crash point. enter
 * raises the counts before it looks, so a plan names the count that its call will reach.
 */
#include "dos/Faults.h"

#include <algorithm>
#include <utility>

namespace dos {

Error FaultInjector::enter(Call kind) {
    ++counts_[static_cast<size_t>(Call::Any)];
    if (kind != Call::Any) ++counts_[static_cast<size_t>(kind)];
    if (crashAt_ && count(Call::Any) == crashAt_->at) {
        PowerCut cut = std::move(crashAt_->powerCut);
        // Disarmed before the cut runs, so it fires once even if the cut throws.
        crashAt_.reset();
        cut();
    }
    Error error = kOk;
    for (size_t i = 0; i < faults_.size();) {
        const Fault& f = faults_[i];
        bool applies = f.kind == Call::Any || f.kind == kind;
        uint64_t n = count(f.kind);
        if (applies && (f.persistent ? n >= f.at : n == f.at)) {
            // The first matching fault in planning order gives the error; other one-shot faults
            // due at this call are used up with it.
            if (error == kOk) error = f.error;
            if (!f.persistent) {
                faults_.erase(faults_.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
        }
        ++i;
    }
    return error;
}

void FaultInjector::wrote(uint64_t bytes) {
    if (diskBudget_) *diskBudget_ -= bytes;
}

void FaultInjector::failCall(Call kind, uint64_t nth, Error error, bool persistent) {
    // Planned from now on: after 7 calls of this kind, nth 1 fails the 8th, and nth 0 counts as 1.
    faults_.push_back(Fault{kind, count(kind) + std::max<uint64_t>(nth, 1), error, persistent});
}

void FaultInjector::crashAtCall(uint64_t nth, PowerCut powerCut) {
    crashAt_ = CrashPoint{count(Call::Any) + std::max<uint64_t>(nth, 1), std::move(powerCut)};
}

void FaultInjector::clear() {
    faults_.clear();
    crashAt_.reset();
    diskBudget_.reset();
}

}  // namespace dos
