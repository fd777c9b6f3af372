#pragma once
// One computer for the copy tests: a temporary drive C: (and D:), a memory
// screen, scripted keys and the whole window context, with the copy context
// on it. The windows start on C:\SRC (left) and D:\DST (right), Local.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/copy_context.h"
#include "copy_test_files.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/host_dos_fs.h"
#include "platform/keyboard.h"
#include "platform/temp_tree.h"
#include "platform/text_screen.h"
#include "ui/console.h"
#include "ui/input.h"
#include "ui/menu_engine.h"
#include "windows/read_listing.h"
#include "windows/window_context.h"

namespace crv::commands::testing {

// Keys typed before the program looks (push) and keys typed only once the
// program waits for one (push_when_asked), so that a key meant for a question
// is not taken by an earlier look at the keyboard.
class TestKeyboard final : public platform::Keyboard {
 public:
  void push(platform::BiosKey k) { typed_.push_back(k); }
  void push_char(char c) { push({static_cast<uint8_t>(c), 0}); }
  void push_esc() { push({0x1B, 0x01}); }
  void push_when_asked(platform::BiosKey k) { later_.push_back(k); }
  void push_char_when_asked(char c) { push_when_asked({static_cast<uint8_t>(c), 0}); }
  // A key that turns up while the program runs: after `looks` looks at the
  // keyboard.
  void push_after_looks(platform::BiosKey k, int looks) {
    delayed_ = k;
    looks_left_ = looks;
  }
  // A key typed once `ready` holds (looked at on every look at the keyboard).
  void push_when(platform::BiosKey k, std::function<bool()> ready) {
    when_key_ = k;
    when_ = std::move(ready);
  }
  size_t pending() const { return typed_.size() + later_.size(); }

  std::optional<platform::BiosKey> peek() override {
    if (when_ && when_()) {
      typed_.push_back(when_key_);
      when_ = nullptr;
    }
    if (delayed_ && --looks_left_ <= 0) {
      typed_.push_back(*delayed_);
      delayed_.reset();
    }
    if (typed_.empty()) return std::nullopt;
    return typed_.front();
  }
  platform::BiosKey read() override {
    if (typed_.empty()) release();
    if (typed_.empty()) throw platform::ScriptExhausted();
    platform::BiosKey k = typed_.front();
    typed_.pop_front();
    return k;
  }
  bool wait(std::chrono::milliseconds timeout) override {
    if (typed_.empty()) release();
    if (typed_.empty()) {
      if (++empty_waits_ > 1000) throw platform::ScriptExhausted();
      if (clock) clock->advance_ms(static_cast<uint64_t>(timeout.count()));  // nobody typed
    }
    return !typed_.empty();
  }
  platform::ManualClock* clock = nullptr;
  uint8_t shift_state() override { return 0; }

 private:
  void release() {
    if (later_.empty()) return;
    typed_.push_back(later_.front());
    later_.pop_front();
  }
  std::deque<platform::BiosKey> typed_;
  std::deque<platform::BiosKey> later_;
  std::optional<platform::BiosKey> delayed_;
  platform::BiosKey when_key_{};
  std::function<bool()> when_;
  int looks_left_ = 0;
  int empty_waits_ = 0;
};

class RecordingMainScreen final : public windows::MainScreen {
 public:
  void draw_status_line() override { ++status_lines; }
  void draw_title_and_frame() override {}
  void write_report_line(std::string_view line) override { report_lines.emplace_back(line); }
  int status_lines = 0;
  std::vector<std::string> report_lines;
};

class RecordingReport final : public CopyReport {
 public:
  struct List {
    std::string source;
    std::string target;
    std::vector<std::pair<uint8_t, std::string>> entries;
  };
  void work_list(std::string_view source, std::string_view target, bool,
                 std::span<const Entry> entries) override {
    List l{std::string(source), std::string(target), {}};
    for (const Entry& e : entries) l.entries.emplace_back(e.decision, std::string(e.name));
    lists.push_back(std::move(l));
  }
  void copy_summary(const CopyCounters& c, bool, bool aborted, bool, CopyCheck check) override {
    summaries.push_back(c);
    summary_aborted.push_back(aborted);
    checks.push_back(check);
  }
  std::vector<List> lists;
  std::vector<CopyCounters> summaries;
  std::vector<bool> summary_aborted;
  std::vector<CopyCheck> checks;
};

class TestCopyShell final : public CopyShell {
 public:
  bool batch_running() override { return batch; }
  void set_remote_in_control(bool on) override { remote_in_control = on; }
  void redraw_main_screen() override { ++redraws; }
  bool batch = true;  // summaries do not wait unless a test wants them to
  bool remote_in_control = false;
  int redraws = 0;
};

struct CopyRig {
  test::TempTree c_tree;
  test::TempTree d_tree;
  platform::HostDosFs fs{drives()};
  platform::TextScreen screen;
  platform::NullDisplay display;
  TestKeyboard keyboard;
  platform::ManualClock clock;
  records::SettingsRecord settings = local_settings();
  ui::Console console{screen, display, clock, settings};
  ui::Input input{console, keyboard};
  ui::MenuEngine menus{console};
  RecordingMainScreen main_screen;
  windows::WindowModel model;
  windows::LocalWindowLink link;
  uint8_t pending_operation = 0;
  windows::WindowContext win{screen, keyboard,    fs,    settings, console,          input,
                             menus,  main_screen, model, link,     pending_operation};
  CopyState state;
  RecordingReport report;
  TestCopyShell copy_shell;
  CopyContext ctx{win, state, report, copy_shell};

  CopyRig() {
    keyboard.clock = &clock;
    c_tree.make_dir("src");
    d_tree.make_dir("dst");
    model.left_header.set_path("C:\\SRC");
    model.right_header.set_path("D:\\DST");
  }

  platform::DriveMap drives() {
    platform::DriveMap map = c_tree.drives();
    map.set('D', d_tree.root());
    return map;
  }
  static records::SettingsRecord local_settings() {
    records::SettingsRecord s;
    s.right_window_local = records::kYes;
    return s;
  }
  // Reads both windows' listings from their directories.
  void read_listings() {
    const bool right = model.right_current;
    for (bool r : {false, true}) {
      model.right_current = r;
      windows::read_listing(win);
    }
    model.right_current = right;
    model.load_window_state();
  }
  // The index of a name in a half's listing.
  size_t index_of(windows::Half h, std::string_view name) {
    for (size_t i = 0; i < model.listing.entry_count(h); ++i)
      if (windows::record_name(model.listing.record(h, i)) == name) return i;
    ADD_FAILURE() << "no entry " << name;
    return 0;
  }
  void tag(windows::Half h, std::string_view name, uint8_t value = windows::kTagTagged) {
    model.listing.record(h, index_of(h, name))[windows::dir_entry_offset::kTag] = value;
  }
  uint8_t tag_of(windows::Half h, std::string_view name) {
    return model.listing.record(h, index_of(h, name))[windows::dir_entry_offset::kTag];
  }
  // Every text on the screen's rows, joined by newlines (trailing blanks cut).
  std::string screen_text() const {
    std::string out;
    for (int r = 0; r < platform::kScreenRows; ++r) {
      std::string row;
      for (int c = 0; c < platform::kScreenCols; ++c)
        row.push_back(static_cast<char>(screen.cell(r, c).ch));
      while (!row.empty() && row.back() == ' ') row.pop_back();
      out += row + "\n";
    }
    return out;
  }
};

}  // namespace crv::commands::testing
