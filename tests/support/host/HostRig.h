// A whole host for tests: the virtual screen over a headless backend that plays a key script,
// with save areas and work buffers in a small fake memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/KeyScriptEvents.h"
#include "host/VirtualHost.h"
#include "platform/HeadlessBackend.h"

namespace support {

// Blocks of memory by segment; a segment with no block resolves to nothing.
class FakeMemory {
  public:
    std::vector<uint8_t>& add(uint16_t segment, size_t size, uint8_t fill = 0) {
        return blocks_[segment] = std::vector<uint8_t>(size, fill);
    }
    std::vector<uint8_t>& at(uint16_t segment) { return blocks_.at(segment); }
    host::MemoryResolver resolver() {
        return [this](uint16_t segment) -> std::span<uint8_t> {
            auto found = blocks_.find(segment);
            if (found == blocks_.end()) return {};
            return found->second;
        };
    }

  private:
    std::map<uint16_t, std::vector<uint8_t>> blocks_;
};

// The file chooser's bar of three buttons, as it runs them with 1Eh.
inline host::ChoiceParams chooserButtonBar() {
    host::ChoiceParams bar;
    bar.items = 3;
    bar.firstHighlighted = 1;
    bar.columns = 3;
    bar.itemHeight = 2;
    bar.itemWidth = 16;
    bar.row = 19;
    bar.column = 12;
    bar.columnGap = 3;
    return bar;
}

// The lifetime of `memory` and `backend` exceeds that of `host` (members in that order).
struct HostRig {
    explicit HostRig(std::string_view script = "", char drive = 'C')
        : backend(scriptEvents(script)), host(backend, memory.resolver(), drive) {}

    FakeMemory memory;
    platform::HeadlessBackend backend;
    host::VirtualHost host;

    std::string region(int top, int left, int bottom, int right) const {
        return host.screen().regionText(top, left, bottom, right);
    }
    uint8_t attr(int row, int column) const { return host.screen().at(row, column).attr; }
};

}  // namespace support
