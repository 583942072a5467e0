#include "host/HeadlessBackend.h"

namespace host {

InputEvent HeadlessBackend::nextEvent() {
    if (next_ >= events_.size()) throw ScriptEnded{};
    return events_[next_++];
}

}  // namespace host
