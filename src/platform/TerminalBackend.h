// The backend for a person at a terminal: the 80 x 25 screen drawn through the terminal's
// terminfo description, centred in a larger terminal, with a status line below it where there
// is room; keys, left clicks and wheel turns read back as PC keys and cells.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/Backend.h"
#include "host/Screen.h"
#include "platform/Result.h"
#include "platform/StopSignals.h"

namespace platform {

// A text shown beside the screen, asked for whenever the screen is shown: UTF-8 with
// `unicode`, else ASCII alone. The status line shows up to 80 characters of its text; the
// window title shows all of its text, control characters left out.
using StatusText = std::function<std::string(bool unicode)>;
using TitleText = StatusText;

class TerminalBackend final : public host::Backend {
  public:
    // Takes over the terminal on standard input and output, or says why not. At most one exists
    // at a time, since a fatal signal must find the terminal to put back. With `stop`, a stop
    // signal ends nextEvent with host::StopRequested; its lifetime exceeds the backend's.
    static Result<std::unique_ptr<TerminalBackend>> open(const StopSignals* stop = nullptr);
    // Puts the terminal back as it was.
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    void setStatusText(StatusText status);
    // Where the terminal shows a window title; the title it had is given back at the end.
    void setTitleText(TitleText title);

    void present(const host::Screen& screen) override;
    // Throws host::StopRequested when a stop signal has come or the terminal has gone away.
    host::InputEvent nextEvent() override;
    bool pointerAvailable() const override;

  private:
    struct Impl;
    explicit TerminalBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
