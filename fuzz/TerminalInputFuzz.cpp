// Feeds arbitrary bytes to the terminal's key decoder, as a terminal would send them, with the
// Esc delay running out where the input says. The first byte chooses UTF-8 (bit 0) and the
// byte that stands for the delay running out (the other bits: a byte the input may never use).
// Each byte and each delay gives at most one event; every event is a key the program knows,
// a printable character, or a cell of the terminal; and once the delay has run out nothing
// waits for more.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/HostServices.h"
#include "platform/TerminalInput.h"

namespace {

void check(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", promise);
    std::abort();
}

bool knownScan(uint8_t scan) {
    for (uint8_t known :
         {host::kScanEsc, host::kScanBackspace, host::kScanTab, host::kScanEnter, host::kScanF1,
          host::kScanHome, host::kScanUp, host::kScanPageUp, host::kScanLeft, host::kScanRight,
          host::kScanEnd, host::kScanDown, host::kScanPageDown, host::kScanDelete})
        if (scan == known) return true;
    return false;
}

void checkEvent(const platform::TerminalEvent& event, bool utf8) {
    using Kind = platform::TerminalEvent::Kind;
    if (event.kind != Kind::Key) {
        check(event.row >= 0 && event.column >= 0, "a click or wheel turn is on a cell");
        check(event.ch == 0 && event.scan == 0, "a click or wheel turn is no key");
        return;
    }
    check(event.row == 0 && event.column == 0, "a key has no cell");
    if (event.scan != 0) {
        check(knownScan(event.scan), "a key is one the program knows");
    } else {
        check(event.ch >= 0x20 && event.ch != 0x7F, "a character is printable");
        check(event.ch < 0x80 || utf8, "a character past ASCII comes only as UTF-8");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool utf8 = (data[0] & 1u) != 0;
    const uint8_t delay = data[0] >> 1;
    platform::TerminalDecoder decoder(utf8);
    std::vector<platform::TerminalEvent> events;
    size_t given = 0;
    for (size_t i = 1; i < size; ++i) {
        const size_t before = events.size();
        if (data[i] == delay) {
            decoder.timeout(events);
            check(!decoder.waiting(), "nothing waits once the delay has run out");
        } else {
            decoder.feed(data[i], events);
        }
        check(events.size() - before <= 1, "a byte gives at most one event");
        ++given;
    }
    decoder.timeout(events);
    check(!decoder.waiting(), "nothing waits at the end");
    check(events.size() <= given + 1, "no more events than bytes and delays");
    for (const platform::TerminalEvent& event : events)
        checkEvent(event, utf8);
    return 0;
}
