/*
 * Finds places in a clean run's list of calls, from which a sweep plants its faults, and puts a
 * planted fault into words for the failure messages.
 */
#include "dos/FaultSweep.h"

#include <algorithm>

namespace support {

size_t Trace::first(dos::Call kind) const {
    auto at = std::find(calls.begin(), calls.end(), kind);
    return at == calls.end() ? 0 : static_cast<size_t>(at - calls.begin()) + 1;
}

uint64_t Trace::countBefore(size_t n, dos::Call kind) const {
    // Call n sits at index n - 1, so the call itself is left out. For Open, Write, Write and n = 3
    // the count of Write is 1, and the sweep adds 1 to fail the second Write.
    const size_t end = std::min(n - 1, calls.size());
    return static_cast<uint64_t>(
        std::count(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(end), kind));
}

std::string Planted::describe() const {
    const std::string at = "call " + std::to_string(call) + " (" + nameOf(callKind) + ")";
    switch (kind) {
        case Kind::FailOnce:
            return at + " failing once";
        case Kind::FailFromThenOn:
            return at + " failing from then on";
        case Kind::DiskFull:
            return "the disk full after " + std::to_string(room) + " bytes, at " + at;
        case Kind::PowerCut:
            return "the power cut before " + at;
    }
    return at;
}

}  // namespace support
