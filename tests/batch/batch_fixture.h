#pragma once
// One computer on a real drive (a temporary host tree as C:, CRV.EXE in
// C:\BIN), a memory screen and a keyboard whose waits move a manual clock,
// started through the shell's start-up with the batch subsystem installed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/batch_file.h"
#include "batch/batch_record.h"
#include "platform/bios_key.h"
#include "platform/host_dos_fs.h"
#include "platform/temp_tree.h"
#include "records/settings_fakes.h"
#include "shell/computer.h"
#include "shell/computer_fixture.h"
#include "shell/main_loop.h"
#include "shell/startup.h"
#include "ui/ui_fixture.h"

namespace crv::batch::testing {

// A process whose command tail a test sets; CRV.EXE is C:\BIN\CRV.EXE.
class TailProcess final : public platform::Process {
 public:
  std::string tail;
  platform::DosVersion version() const override { return {5, 0}; }
  platform::CountryInfo country() const override { return {}; }
  char switch_char() const override { return '-'; }
  std::vector<uint8_t> environment_block() const override {
    return test::EnvProcess::block({"PATH=C:\\"}, "C:\\BIN\\CRV.EXE");
  }
  std::optional<std::string> get_env(std::string_view) const override { return std::nullopt; }
  std::string command_tail() const override { return tail; }
  uint32_t available_paragraphs() const override { return 0xA000; }
  std::optional<int> run_program(std::string_view, std::string_view) override {
    return std::nullopt;
  }
};

// A display that keeps every message line it was shown, so that messages
// cleared after their timed pause can still be checked.
class MessageDisplay final : public platform::Display {
 public:
  void present(const platform::TextScreen& screen) override {
    std::string line;
    for (int col = 0; col < platform::kScreenCols; ++col)
      line.push_back(static_cast<char>(screen.cell(23, col).ch));
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty() && (messages.empty() || messages.back() != line)) messages.push_back(line);
    std::string frame;
    std::string attrs;
    for (int r = 0; r < platform::kScreenRows; ++r)
      for (int col = 0; col < platform::kScreenCols; ++col) {
        frame.push_back(static_cast<char>(screen.cell(r, col).ch));
        attrs.push_back(static_cast<char>(screen.cell(r, col).attr));
      }
    if (frames.empty() || frames.back() != frame || frame_attrs.back() != attrs) {
      frames.push_back(frame);
      frame_attrs.push_back(attrs);
    }
  }
  void beep() override { ++beeps; }
  void suspend() override {}
  void resume() override {}
  bool has_colours() const override { return true; }

  // Whether a message line began with `text`.
  bool shown(std::string_view text) const {
    for (const std::string& m : messages)
      if (m.starts_with(text)) return true;
    return false;
  }

  // Whether some frame shown had `text` at (row, col).
  bool showed_at(int row, int col, std::string_view text) const {
    const size_t at = static_cast<size_t>(row * platform::kScreenCols + col);
    for (const std::string& f : frames)
      if (f.compare(at, text.size(), text) == 0) return true;
    return false;
  }

  std::vector<std::string> messages;
  // The first frame index from `from` on that has `text` at (row, col).
  std::optional<size_t> frame_with(int row, int col, std::string_view text, size_t from = 0) const {
    const size_t at = static_cast<size_t>(row * platform::kScreenCols + col);
    for (size_t i = from; i < frames.size(); ++i)
      if (frames[i].compare(at, text.size(), text) == 0) return i;
    return std::nullopt;
  }
  std::string frame_row(size_t frame, int row, int from = 0, int to = platform::kScreenCols) const {
    return frames[frame].substr(static_cast<size_t>(row * platform::kScreenCols + from),
                                static_cast<size_t>(to - from));
  }
  uint8_t frame_attr(size_t frame, int row, int col) const {
    return static_cast<uint8_t>(frame_attrs[frame][static_cast<size_t>(row * platform::kScreenCols + col)]);
  }

  std::vector<std::string> frames;  // every screen shown, consecutive repeats once
  std::vector<std::string> frame_attrs;
  int beeps = 0;
};

// A batch job in a few words.
struct Job {
  Job(std::string p = "", uint8_t f = kFunctionWildcopy, std::string inc = "", std::string exc = "")
      : path(std::move(p)), function(f), include(std::move(inc)), exclude(std::move(exc)) {}
  std::string path;
  uint8_t function;
  std::string include;
  std::string exclude;
};

inline WindowJob window_job(const Job& j) {
  WindowJob w;
  set_field_text(w.path, j.path);
  w.function = j.function;
  set_field_text(w.include, j.include);
  set_field_text(w.exclude, j.exclude);
  return w;
}

// Settings for a batch that runs with the right window Local and reports.
inline records::SettingsRecord local_settings() {
  records::SettingsRecord s = records::factory_settings();
  s.right_window_local = records::kYes;
  s.generate_report = records::kYes;
  return s;
}

inline BatchRecord record_of(const Job& left, const Job& right, uint8_t when_complete,
                             const std::string& next = "", const std::string& comment = "") {
  BatchRecord r;
  r.left = window_job(left);
  r.right = window_job(right);
  r.when_complete = when_complete;
  set_field_text(r.next_batch, next);
  set_field_text(r.comment, comment);
  return r;
}

class BatchFixture : public ::testing::Test {
 protected:
  BatchFixture() {
    tree.make_dir("bin");
    tree.write("bin/CRV.EXE", "program");
  }

  // Start-up with this command tail; nothing when the main loop is to run.
  std::optional<int> start(const std::string& tail) {
    process.tail = tail;
    fs.change_dir("C:\\");
    shell::bind_shell_handlers(computer);
    return shell::startup(computer, input, nullptr);
  }

  void write_batch(const std::string& name, const BatchRecord& record,
                   const records::SettingsRecord& settings) {
    const BatchFileBytes bytes = encode_batch_file({record, settings, {}});
    tree.write("bin/" + name, std::string(bytes.begin(), bytes.end()));
  }
  // Main loop passes until the batch has run (or the program quit).
  void run_batch_passes(int limit = 5) {
    for (int i = 0; i < limit && !computer.shell.batch_name.empty() && !computer.shell.quit; ++i)
      shell::main_loop_pass(computer);
  }
  // Main loop passes until every key given has been taken.
  void run_keys(int limit = 50) {
    for (int i = 0; i < limit && keyboard.pending() > 0 && !computer.shell.quit; ++i)
      shell::main_loop_pass(computer);
  }

  void key(platform::BiosKey k) { keyboard.push(k); }
  void type(const std::string& text) {
    for (char ch : text) keyboard.push_char(ch);
  }

  std::string row(int r, int from = 0, int to = platform::kScreenCols) const {
    std::string s;
    for (int col = from; col < to; ++col) s.push_back(static_cast<char>(screen.cell(r, col).ch));
    return s;
  }
  std::string report() const { return tree.read("bin/crv.rpt"); }
  static int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  test::TempTree tree;
  platform::HostDosFs fs{tree.drives()};
  platform::TextScreen screen;
  MessageDisplay display;
  platform::ManualClock clock;
  ui::testing::TimedKeyboard keyboard{clock};
  TailProcess process;
  shell::testing::NoPorts ports;
  shell::Computer computer{platform::Host{screen, display, keyboard, clock, fs, process, ports}};
  shell::StartupInput input;
};

}  // namespace crv::batch::testing
