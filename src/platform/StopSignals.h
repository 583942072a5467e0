// SIGHUP, SIGINT and SIGTERM, caught so that the program ends through its shut-down: the handler
// only notes the signal, and the backends act on it where the program waits for input, so that
// work under way (a rewrite) is finished or abandoned first.
#pragma once

#include <memory>

namespace platform {

class StopSignals {
  public:
    // Catches the three signals until it goes; nothing when another StopSignals exists or the
    // wake-up pipe cannot be made. A signal that was ignored (nohup) stays ignored.
    static std::unique_ptr<StopSignals> install();
    // Puts back the handlers from before.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first stop signal caught; 0 while there is none.
    int pending() const;
    // A descriptor that becomes readable once a stop signal has been caught, for a backend that
    // waits in poll.
    int wakeDescriptor() const;

  private:
    StopSignals() = default;
};

}  // namespace platform
