/*
 * Plays the script's events one per call; a pending stop signal is thrown before the next event.
 */
#include "platform/HeadlessBackend.h"

namespace platform {

host::InputEvent HeadlessBackend::nextEvent() {
    if (stop_ != nullptr && stop_->pending() != 0) throw host::StopRequested(stop_->pending());
    if (next_ >= events_.size()) throw host::ScriptEnded{};
    return events_[next_++];
}

}  // namespace platform
