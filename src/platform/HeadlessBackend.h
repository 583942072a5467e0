// The backend of a run without a terminal: plays the events of a key script in order and keeps
// nothing of the screens it is shown.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "host/Backend.h"
#include "platform/StopSignals.h"

namespace platform {

class HeadlessBackend final : public host::Backend {
  public:
    // With `stop`, a stop signal ends the script at the next event; its lifetime exceeds the
    // backend's.
    explicit HeadlessBackend(std::vector<host::InputEvent> events,
                             const StopSignals* stop = nullptr)
        : events_(std::move(events)), stop_(stop) {}

    void present(const host::Screen&) override { ++presented_; }
    // Throws host::ScriptEnded once every event has been played, host::StopRequested after a stop
    // signal.
    host::InputEvent nextEvent() override;
    bool pointerAvailable() const override { return true; }

    size_t presented() const { return presented_; }
    size_t remaining() const { return events_.size() - next_; }

  private:
    std::vector<host::InputEvent> events_;
    const StopSignals* stop_;
    size_t next_ = 0;
    size_t presented_ = 0;
};

}  // namespace platform
