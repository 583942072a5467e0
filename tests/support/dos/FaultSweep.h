// The one harness of the fault sweeps: a command run again and again on a fresh world, each time
// with one fault planted on another of the calls that its clean run makes (failing once, failing
// from then on, the disk full at a write, the power cut before a call), each outcome judged by
// the test.
//
//   support::FaultSweep<Outcome> sweep([&](support::FaultPlan& plan) {
//       Rig r;                                  // a fresh world
//       Outcome o;
//       plan.onPowerCut([&] { o = lookAt(r); });
//       r.dos.setHook(&plan);                   // just before the command starts
//       command(r);
//       r.dos.setHook(nullptr);                 // the command's calls end here
//       ...                                     // what the command left, into o
//       return o;
//   });
//   sweep.failEachCall(support::Persist::EveryKind, [](dos::Call) { return dos::kGeneralFailure; },
//                      [&](const Outcome& o, const support::Planted& fault, const FaultPlan&)
//                      {...});
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dos/FaultPlan.h"

namespace support {

// What the clean run did, call by call.
struct Trace {
    std::vector<dos::Call> calls;         // calls[n - 1]: the kind of call n
    std::vector<uint64_t> writtenBefore;  // writtenBefore[n - 1]: bytes put down before call n
    std::vector<dos::DurableStep> steps;
    uint64_t written = 0;  // all the bytes put down

    // The number (from 1) of the first call of `kind`, or 0 when there is none.
    size_t first(dos::Call kind) const;
    // How many of the calls before call `n` are of `kind`.
    uint64_t countBefore(size_t n, dos::Call kind) const;
};

// Which later calls a failure planted on one call carries on to.
enum class Persist : uint8_t {
    SameKind,   // every later call of the failed call's kind
    EveryKind,  // every later call
};

// The fault of one run.
struct Planted {
    enum class Kind : uint8_t { FailOnce, FailFromThenOn, DiskFull, PowerCut };
    Kind kind;
    size_t call = 0;  // the call it is planted on, from 1
    dos::Call callKind = dos::Call::Any;
    uint64_t room = 0;  // DiskFull: the bytes the disk takes
    std::string describe() const;
};

template <typename Outcome>
class FaultSweep {
  public:
    // Runs the command once on a fresh world: installs `plan` on its Dos just before the
    // command starts (with the power cut set to take the outcome as the disk stands then), takes
    // it away when the command ends, and returns what the command left.
    using Run = std::function<Outcome(FaultPlan& plan)>;
    using Check = std::function<void(const Outcome&, const Planted&, const FaultPlan&)>;

    explicit FaultSweep(Run run) : run_(std::move(run)) {}

    // The clean run: the calls it makes and what it leaves.
    const Trace& trace() {
        if (!trace_) {
            FaultPlan plan;
            clean_ = run_(plan);
            trace_ = Trace{plan.calls(), plan.writtenBefore(), plan.steps(), plan.bytesWritten()};
        }
        return *trace_;
    }
    const Outcome& clean() {
        trace();
        return *clean_;
    }

    // Each call of the clean run from call `first` on, made to fail with `errorFor` its kind:
    // once, and from then on.
    void failEachCall(Persist persist, const std::function<dos::Error(dos::Call)>& errorFor,
                      const Check& check, size_t first = 1) {
        const Trace& t = trace();
        for (size_t n = first; n <= t.calls.size(); ++n) {
            const dos::Call kind = t.calls[n - 1];
            for (bool fromThenOn : {false, true}) {
                const Planted fault{
                    fromThenOn ? Planted::Kind::FailFromThenOn : Planted::Kind::FailOnce, n, kind};
                judge(fault, check, [&](FaultPlan& plan) {
                    if (persist == Persist::EveryKind)
                        plan.failCall(dos::Call::Any, n, errorFor(kind), fromThenOn);
                    else
                        plan.failCall(kind, t.countBefore(n, kind) + 1, errorFor(kind), fromThenOn);
                });
            }
        }
    }

    // The power cut before each call of the clean run from call `first` on.
    void crashAtEachCall(const Check& check, size_t first = 1) {
        const size_t calls = trace().calls.size();
        for (size_t n = first; n <= calls; ++n) {
            const Planted fault{Planted::Kind::PowerCut, n, trace_->calls[n - 1]};
            judge(
                fault, check, [n](FaultPlan& plan) { plan.crashAtCall(n); }, true);
        }
    }

    // The disk full at each write of the clean run: with no room for any of its bytes, and
    // with room for one.
    void fillTheDiskAtEachWrite(const Check& check) {
        const Trace& t = trace();
        for (size_t n = 1; n <= t.calls.size(); ++n) {
            if (t.calls[n - 1] != dos::Call::Write) continue;
            for (uint64_t extra : {uint64_t{0}, uint64_t{1}}) {
                const Planted fault{Planted::Kind::DiskFull, n, dos::Call::Write,
                                    t.writtenBefore[n - 1] + extra};
                judge(fault, check, [&](FaultPlan& plan) { plan.diskFullAfter(fault.room); });
            }
        }
    }

  private:
    void judge(const Planted& fault, const Check& check,
               const std::function<void(FaultPlan&)>& plant, bool crashes = false) {
        SCOPED_TRACE(fault.describe());
        FaultPlan plan;
        plant(plan);
        const Outcome outcome = run_(plan);
        if (crashes) {
            EXPECT_TRUE(plan.crashed()) << "the run never came to the call";
        }
        check(outcome, fault, plan);
    }

    Run run_;
    std::optional<Trace> trace_;
    std::optional<Outcome> clean_;
};

}  // namespace support
