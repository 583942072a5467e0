// The backend of a run without a terminal: plays the events of a key script in order and keeps
// nothing of the screens it is shown.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "host/Backend.h"

namespace host {

class HeadlessBackend final : public Backend {
  public:
    explicit HeadlessBackend(std::vector<InputEvent> events) : events_(std::move(events)) {}

    void present(const Screen&) override { ++presented_; }
    // Throws ScriptEnded once every event has been played.
    InputEvent nextEvent() override;
    bool pointerAvailable() const override { return true; }

    size_t presented() const { return presented_; }
    size_t remaining() const { return events_.size() - next_; }

  private:
    std::vector<InputEvent> events_;
    size_t next_ = 0;
    size_t presented_ = 0;
};

}  // namespace host
