/*
 * Stands in for the link and the file windows in Options tests: nothing is sent or read, and each
 * action adds a word to one ordered list that a test can compare. Tests set hold_answers and
 * port_exists beforehand to choose the answers of take_control() and select_port(). The pending
 * flag ties the window calls to idle_poll(), which clears it.
 */
#pragma once
// An OptionsHost that writes down every call, in order, as short words.

#include <string>
#include <vector>

#include "options/options_host.h"

namespace crv::options::testing {

class RecordingOptionsHost final : public OptionsHost {
 public:
  std::vector<std::string> calls;
  bool hold_answers = true;
  bool port_exists = true;
  bool pending = false;                     // listing_changed or cursor_moved
  std::vector<records::SettingsRecord> sent;  // every settings message
  int help_shown = 0;

  // Calls other than set_chunk_size, which the form makes at every change.
  std::vector<std::string> link_calls() const {
    // Keeps the order of the remaining calls, so tests can compare whole sequences.
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.rfind("chunk", 0) != 0) out.push_back(c);
    return out;
  }

  bool take_control() override {
    calls.push_back("hold");
    return hold_answers;
  }
  void clear_pending_operation() override { calls.push_back("clear pending"); }
  void release_control() override { calls.push_back("release"); }
  void leave_link() override { calls.push_back("leave"); }
  void clear_seven_wire_used() override { calls.push_back("seven wire off"); }
  // Stores a copy, so later changes to the caller's record do not alter what was sent.
  void send_settings(const records::SettingsRecord& from) override {
    sent.push_back(from);
    calls.push_back("settings");
  }
  bool select_port(uint8_t port) override {
    calls.push_back("select port " + std::to_string(port));
    return port_exists;
  }
  void set_port_missing() override { calls.push_back("port missing"); }
  void program_uart(uint8_t baud_index) override {
    // to_string() writes the byte as a decimal number; appending it directly would add a character
    // with that code.
    calls.push_back("uart " + std::to_string(baud_index));
  }
  void set_chunk_size(const records::SettingsRecord& from) override {
    // Flags are reduced to 0 or 1 whatever non-zero byte they hold: parallel, turbo and index 7
    // give "chunk 117".
    calls.push_back("chunk " + std::to_string(from.parallel_mode != 0) +
                    std::to_string(from.turbo_copy != 0) + std::to_string(from.baud_index));
  }
  void reset_right_window() override {
    pending = true;
    calls.push_back("reset right");
  }
  void right_window_to_remote() override {
    pending = true;
    calls.push_back("right to remote");
  }
  void init_local_right_window() override { calls.push_back("local right"); }
  void reset_both_cursors() override { calls.push_back("reset cursors"); }
  void read_both_listings() override { calls.push_back("read listings"); }
  void mark_listing_pending() override {
    pending = true;
    calls.push_back("mark pending");
  }
  // A pure query that adds nothing to calls, so the number of times it is asked does not affect a
  // comparison.
  bool listing_pending() override { return pending; }
  void sort_both_listings() override { calls.push_back("sort"); }
  void report_start() override { calls.push_back("report start"); }
  void report_stop() override { calls.push_back("report stop"); }
  void idle_poll() override {
    // One poll completes any pending work, so a loop that polls until listing_pending() is false
    // ends after a single pass.
    pending = false;
    calls.push_back("idle poll");
  }
  void show_options_help() override {
    ++help_shown;
    calls.push_back("help");
  }
};

}  // namespace crv::options::testing
