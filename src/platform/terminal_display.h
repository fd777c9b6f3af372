#pragma once
// The text screen on the real terminal (ncursesw): drawn at the top-left in
// the 16 colours, code page 437 shown as Unicode, only changed cells redrawn.
// A terminal smaller than 80 x 25 shows a notice until it is made larger.
// The terminal is given back on every way out of the program.

#include <memory>
#include <string>

#include "platform/display.h"

namespace crv::platform {

// The notice shown on a terminal too small for the screen.
std::string terminal_size_notice(int cols, int rows);

class TerminalDisplay final : public Display {
 public:
  // Takes over the terminal on standard input and output; throws
  // std::runtime_error when there is no usable terminal.
  TerminalDisplay();
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  // Also notices a change of the terminal's size: call it on every pass of
  // an idle loop (it costs nothing when nothing changed).
  void present(const TextScreen& screen) override;
  void beep() override;
  void suspend() override;
  void resume() override;
  void suspend_showing(std::string_view cp437_text) override;
  bool has_colours() const override;
  bool fits() override;

  // The terminal's input, for TerminalKeyboard.
  int input_fd() const;
  // Readable after a resize, for TerminalKeyboard's waits to wake on.
  int resize_fd() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace crv::platform
