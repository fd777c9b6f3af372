#pragma once
// The keyboard of a Corvane that runs without a terminal (crv --serve). No
// one types on it: a question asked here is declined at once (Esc), and no
// key ever waits, except that a stop request (SIGTERM, SIGINT, SIGHUP) comes
// in as an Esc, and then as an Esc for every later wait for a key, so that a
// copy or a wait under way ends the way Esc ends it.
// The signals are blocked and read from a descriptor, so a stop request is
// an event the program's waits wake on, never an interruption of a write.

#include <chrono>
#include <csignal>

#include "platform/keyboard.h"

namespace crv::platform {

class StopSignals {
 public:
  // Blocks the stop signals in the calling thread and in every thread it
  // starts afterwards: construct it before any other thread runs.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Readable while a stop signal waits to be taken.
  int descriptor() const { return fd_; }
  // Takes the waiting signals; true when one was there.
  bool take();
  // Waits up to `timeout` for a stop signal; true when one came.
  bool wait(std::chrono::milliseconds timeout);

 private:
  int fd_ = -1;
  sigset_t previous_{};
};

class ServeKeyboard final : public Keyboard {
 public:
  explicit ServeKeyboard(StopSignals& signals) : signals_(signals) {}

  std::optional<BiosKey> peek() override;
  // The Esc of a stop request, or Esc at once: no one is there to answer.
  BiosKey read() override;
  bool wait(std::chrono::milliseconds timeout) override;
  uint8_t shift_state() override { return 0; }
  int wake_descriptor() override { return signals_.descriptor(); }

  // Once a stop signal has come (the program then ends its run).
  bool stop_requested();

  static constexpr BiosKey kEsc{0x1B, 0x01};

 private:
  void take_signals();

  StopSignals& signals_;
  bool esc_waiting_ = false;
  bool stop_requested_ = false;
};

}  // namespace crv::platform
