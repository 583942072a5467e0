/*
 * Plays scripted events in order, checking for a pending stop before each one.
 */
#include "host/HeadlessBackend.h"

namespace host {

InputEvent HeadlessBackend::nextEvent() {
    if (stop_ != nullptr && stop_->pending() != 0) throw StopRequested(stop_->pending());
    if (next_ >= events_.size()) throw ScriptEnded{};
    return events_[next_++];
}

}  // namespace host
