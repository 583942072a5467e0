// The backend for a person at a terminal: the 80 x 25 screen shown through ncurses, centred in a
// larger terminal, with keys and left clicks read back as PC keys and cells.
#pragma once

#include <memory>
#include <string>

#include "host/Backend.h"
#include "host/Screen.h"

namespace host {

class TerminalBackend final : public Backend {
  public:
    // Takes over the terminal on standard input and output, or gives nothing and says why in
    // `whyNot`. At most one exists at a time, since a fatal signal must find the terminal to put
    // back.
    static std::unique_ptr<TerminalBackend> open(std::string& whyNot);
    // Puts the terminal back as it was.
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    void present(const Screen& screen) override;
    InputEvent nextEvent() override;
    bool pointerAvailable() const override;

  private:
    struct Impl;
    explicit TerminalBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace host
