#pragma once
// Where the text screen becomes visible. The terminal renderer draws it with
// ncursesw; tests use NullDisplay and read the TextScreen directly.

#include <string>
#include <string_view>

#include "platform/text_screen.h"

namespace crv::platform {

class Display {
 public:
  virtual ~Display() = default;
  // Show the screen's current contents (only changed cells need redrawing).
  virtual void present(const TextScreen& screen) = 0;
  // The speaker beep.
  virtual void beep() = 0;
  // Give the real terminal back (for a child program) and take it again.
  virtual void suspend() = 0;
  virtual void resume() = 0;
  // Gives the terminal up and shows `cp437_text` on it (CR and LF as written),
  // for what the user must read while a child program runs. Suspending again
  // while suspended does nothing.
  virtual void suspend_showing(std::string_view cp437_text) {
    (void)cp437_text;
    suspend();
  }
  // True while the display is large enough to show the whole screen (checked
  // now); while it is not, present() shows a notice instead.
  virtual bool fits() { return true; }
  // True when the display can show colours; a monochrome display is reported
  // to the program as video mode 7.
  virtual bool has_colours() const = 0;
};

class NullDisplay final : public Display {
 public:
  void present(const TextScreen&) override { ++presents; }
  void beep() override { ++beeps; }
  void suspend() override { ++suspends; }
  void resume() override { ++resumes; }
  void suspend_showing(std::string_view text) override {
    ++suspends;
    shown_on_suspend = std::string(text);
  }
  bool has_colours() const override { return colours; }

  int presents = 0;
  int beeps = 0;
  int suspends = 0;
  int resumes = 0;
  bool colours = true;
  std::string shown_on_suspend;
};

}  // namespace crv::platform
