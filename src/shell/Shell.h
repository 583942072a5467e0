// The application shell: the shared bytes every dialog reads and writes, the window toolkit
// (placement, origin and save-buffer stacks, pointer routines), the ready-made boxes, and the
// program's start-up, main menu and shut-down.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "dos/Dos.h"
#include "dos/MemoryBlock.h"
#include "host/HostServices.h"

namespace shell {

// A rectangle of text cells, corners inclusive, as a placement gives it.
struct WindowRect {
    uint8_t top = 0, left = 0, bottom = 0, right = 0;
    uint16_t width = 0, height = 0;  // right - left + 1 and bottom - top + 1, in byte arithmetic
};

// A rectangle of pixels (8 to a text cell), corners inclusive.
struct PixelRect {
    uint16_t left = 0, top = 0, right = 0, bottom = 0;
    uint16_t width = 0, height = 0;
};

struct OriginStack {
    static constexpr size_t kMaxPushed = 20;
    struct Origin {
        uint8_t row = 0, column = 0;
    };
    std::array<Origin, kMaxPushed + 1> entries{};  // entry 0 is the screen, (0, 0)
    size_t pushed = 0;
    Origin current() const { return entries[pushed]; }
};

// The screen-save buffers of the open windows, oldest first; slot 0 is the
// reservedMessageBuffer. A slot whose block could not be obtained is empty (segment 0).
struct SaveBufferStack {
    static constexpr size_t kMaxDepth = 20;
    std::array<dos::MemoryBlock, kMaxDepth> slots{};
    uint16_t depth = 0;
    // The save area the host should use now: the newest buffer's segment, or 0 for none.
    uint16_t newest() const { return depth > 0 ? slots[depth - 1u].segment() : uint16_t{0}; }
};

// quitRequested: whether the main loop ends.
enum QuitRequest : uint8_t { kKeepRunning = 0, kLeaveMainLoop = 1 };

struct ShellState {
    uint8_t quitRequested = kKeepRunning;
    uint8_t pointerPresent = 0;  // host::kPointerIsPresent, or any other value for none
    uint8_t lastItem = 0;
    uint8_t lastKey = 0;
    uint8_t statusCode = 0;
    uint8_t screenRows = 25;
    uint16_t saveFactor = 1;
    uint8_t middleRow = 13;
    bool helpShown = false;  // the F1 help box is open
    OriginStack origins;
    SaveBufferStack saveBuffers;
};

// What every dialog works with. The lifetimes of `dos` and `host` exceed the shell's.
struct Shell {
    dos::Dos& dos;
    host::HostServices& host;
    ShellState state{};
};

// ---- start-up steps ----
void shrinkProgramMemory(Shell& shell);
void readScreenLayout(Shell& shell);

// ---- geometry ----
// Rows anchor + topOffset to anchor + bottomOffset (anchor is middleRow), columns left to right.
WindowRect placeWindow(uint8_t anchor, int8_t topOffset, int8_t bottomOffset, uint8_t left,
                       uint8_t right);
// Offsets from a window's origin; with a bottom-right offset of (0, 0) only top and left count.
WindowRect placeInWindow(OriginStack::Origin origin, uint8_t topOffset, uint8_t leftOffset,
                         uint8_t bottomOffset, uint8_t rightOffset);
PixelRect placePixels(uint16_t x, uint16_t y, uint16_t leftOffset, uint16_t topOffset,
                      uint16_t rightOffset, uint16_t bottomOffset);
// Moves a dialog's `focus`, the part of it whose choice runs next, on Up and Down (`lastKey`,
// the key that ended the last choice) within first..last, wrapping; true when the key is Esc.
bool moveFocus(uint8_t lastKey, uint8_t& focus, uint8_t first, uint8_t last);

// The stacks themselves. A window holds its levels through ScopedSaveBuffer and ScopedOrigin,
// which give them back on every way out; the bare calls are for start-up and the tests.
void pushOrigin(Shell& shell, uint8_t row, uint8_t column);
void popOrigin(Shell& shell);
// kOk, or the DOS error of the buffer's memory, which was not granted: the level is held either
// way, with no save area, so that the matching pop stays balanced.
dos::Error pushSaveBuffer(Shell& shell, uint8_t columns, uint8_t rows);
void popSaveBuffer(Shell& shell);

// A save buffer for the life of a window: pushed when made, popped by pop() as the window
// closes, or on any other way out (an exception unwinding through the window, an early return)
// when it goes. Only the stack changes then: nothing is drawn, so the screen stays as the
// window left it. The shell outlives it.
class ScopedSaveBuffer {
  public:
    // A buffer whose memory is not granted still holds its level: the window draws with no save
    // area.
    ScopedSaveBuffer(Shell& shell, uint8_t columns, uint8_t rows) : shell_(&shell) {
        pushSaveBuffer(shell, columns, rows);
    }
    ~ScopedSaveBuffer() { pop(); }
    ScopedSaveBuffer(const ScopedSaveBuffer&) = delete;
    ScopedSaveBuffer& operator=(const ScopedSaveBuffer&) = delete;

    // Pops it now, at the window protocol's step; the first call only.
    void pop() {
        if (shell_ != nullptr) popSaveBuffer(*std::exchange(shell_, nullptr));
    }

  private:
    Shell* shell_;
};

// A window's origin, pushed and popped as ScopedSaveBuffer holds its buffer. The shell outlives
// it.
class ScopedOrigin {
  public:
    ScopedOrigin(Shell& shell, uint8_t row, uint8_t column) : shell_(&shell) {
        pushOrigin(shell, row, column);
    }
    ~ScopedOrigin() { pop(); }
    ScopedOrigin(const ScopedOrigin&) = delete;
    ScopedOrigin& operator=(const ScopedOrigin&) = delete;

    void pop() {
        if (shell_ != nullptr) popOrigin(*std::exchange(shell_, nullptr));
    }

  private:
    Shell* shell_;
};

// ---- the pointer routines: no host call at all unless pointerPresent is 1 ----
// Asks the host whether a pointer device is present (A1h with AL 1, 2, 0) into pointerPresent.
void detectPointer(Shell& shell);
void showPointer(Shell& shell);
void hidePointer(Shell& shell);
void clearPointerZones(Shell& shell);
void registerPointerZones(Shell& shell, std::span<const uint8_t> table);

// ---- the ready-made boxes ----
// The message box saves under itself into slot 0, the reservedMessageBuffer, and gives the
// newest buffer back to the host afterwards; it changes neither stack.
void showMessage(Shell& shell, host::Text text);
void showMessage(Shell& shell, std::string_view text);
void showHelpBox(Shell& shell);
void showNoFontsBox(Shell& shell, std::string_view text);

// "One moment please...", over work that awaits no input: up from show() until hide(), holding
// a level of each stack, which any other way out gives back. The shell outlives it.
class BusyNotice {
  public:
    explicit BusyNotice(Shell& shell) : shell_(shell) {}
    BusyNotice(const BusyNotice&) = delete;
    BusyNotice& operator=(const BusyNotice&) = delete;

    void show();  // nothing more once it is up
    void hide();  // nothing when it is not up
    bool shown() const { return saved_.has_value(); }

  private:
    Shell& shell_;
    std::optional<ScopedSaveBuffer> saved_;
    std::optional<ScopedOrigin> origin_;
};

// ---- the program ----
// What the shell calls in the layers above it.
struct ProgramHooks {
    std::function<void()> locateLibrary;            // start-up: the library's path, made to exist
    std::function<std::string()> scratchFileName;   // shut-down: the scratch file to delete
    std::array<std::function<void()>, 5> commands;  // menu items 1 to 5
};

// Start-up, the main menu until Esc or Quit, shut-down.
void runProgram(Shell& shell, const ProgramHooks& hooks);
// Draws and runs the menu, calling the chosen commands, until Esc or Quit sets quitRequested.
void runMainMenu(Shell& shell, const ProgramHooks& hooks);

}  // namespace shell
