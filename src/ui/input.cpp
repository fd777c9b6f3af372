/*
 * Waits for keys and answers prompts on top of the keyboard buffer and the console. wait_key,
 * wait_key_quiet and wait_then_peek share wait_for_key, which redraws the clock between short
 * sleeps; read_key and the pauses leave the clock alone. Waiting and taking are separate steps, so
 * wait_then_peek can hand out a key that stays in the buffer.
 */
#include "ui/input.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace crv::ui {
namespace {

// A key wait wakes up at the next minute change to redraw the clock, and at
// least once a second in case the system time is set.
constexpr uint32_t kMaxClockWaitMs = 1000;
constexpr uint32_t kMinuteChangeMarginMs = 10;

}  // namespace

Input::Input(Console& console, platform::Keyboard& keyboard)
    : console_(console), keyboard_(keyboard) {}

void Input::wait_for_key(bool clock_runs) {
  for (;;) {
    if (clock_runs) console_.update_clock(kClockRow, kClockCol);
    if (keyboard_.peek()) return;
    console_.present();
    uint32_t timeout_ms = kMaxClockWaitMs;
    if (clock_runs) {
      const platform::DosTime t = console_.clock().time();
      // At 59.50 seconds this gives 1000 - 500 = 500 ms, and the margin makes the wait end 10 ms
      // after the minute has changed; at 30 seconds the 30000 ms are cut to one second.
      const uint32_t to_next_minute = (60u - t.second) * 1000u - t.hundredths * 10u;
      timeout_ms = std::clamp(to_next_minute + kMinuteChangeMarginMs, kMinuteChangeMarginMs,
                              kMaxClockWaitMs);
    }
    if (keyboard_.wait(std::chrono::milliseconds(timeout_ms))) return;
  }
}

platform::BiosKey Input::wait_key() {
  console_.show_cursor();
  platform::BiosKey key = wait_key_quiet();
  return key;
}

platform::BiosKey Input::wait_key_quiet() {
  wait_for_key(true);
  console_.hide_cursor();
  platform::BiosKey key = keyboard_.read();
  key.ch = upper_case(key.ch);
  return key;
}

platform::BiosKey Input::wait_then_peek() {
  console_.show_cursor();
  wait_for_key(true);
  console_.hide_cursor();
  // wait_for_key returns only once a key waits.
  return keyboard_.peek().value_or(platform::BiosKey{});
}

platform::BiosKey Input::read_key() {
  console_.present();
  return keyboard_.read();
}

void Input::pause(bool keep_esc) {
  platform::Clock& clock = console_.clock();
  const uint64_t deadline_ms = clock.monotonic_ms() + kTimedPauseMs;
  console_.present();
  for (;;) {
    if (const auto key = keyboard_.peek()) {
      // The key that ends the pause is taken out of the buffer, except an Esc under keep_esc,
      // which the next read then gets.
      if (!(keep_esc && key->ch == kKeyEsc)) keyboard_.read();
      return;
    }
    const uint64_t now_ms = clock.monotonic_ms();
    if (now_ms >= deadline_ms) return;
    keyboard_.wait(std::chrono::milliseconds(deadline_ms - now_ms));
  }
}

void Input::timed_pause() { pause(false); }

void Input::pause_keep_esc() { pause(true); }

void Input::flush_then_pause() {
  while (keyboard_.peek()) keyboard_.read();
  timed_pause();
}

bool yes_no_answer(platform::BiosKey key, char default_letter, bool esc_is_no) {
  const uint8_t ch = upper_case(key.ch);
  // With default Y, Enter or a stray letter means yes; with default N the same keys mean no.
  if (upper_case(static_cast<uint8_t>(default_letter)) == 'Y')
    return !(ch == 'N' || (esc_is_no && ch == kKeyEsc));
  return ch == 'Y';
}

bool Input::ask_yes_no(const char* question, Colour colour, bool esc_is_no) {
  const size_t length = std::strlen(question);
  // The question's last character is the default letter; an empty question counts as N.
  const char default_letter = length > 0 ? question[length - 1] : 'N';
  console_.print_text(question, colour);
  console_.print_text("\b", colour);
  return yes_no_answer(wait_key(), default_letter, esc_is_no);
}

}  // namespace crv::ui
