#pragma once
// One computer's file windows on a memory screen over a temporary drive C:,
// with the real console, line editor and menu engine, in Local mode.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/host_dos_fs.h"
#include "platform/temp_tree.h"
#include "ui/ui_fixture.h"
#include "windows/cursor_keys.h"
#include "windows/read_listing.h"
#include "windows/window_context.h"
#include "windows/window_draw.h"
#include "windows/window_ops.h"

namespace crv::windows::testing {

inline constexpr uint8_t kScanDown = 0x50;
inline constexpr uint8_t kScanUp = 0x48;
inline constexpr uint8_t kScanLeft = 0x4B;
inline constexpr uint8_t kScanRight = 0x4D;
inline constexpr uint8_t kScanHome = 0x47;
inline constexpr uint8_t kScanEnd = 0x4F;
inline constexpr uint8_t kScanPgUp = 0x49;
inline constexpr uint8_t kScanPgDn = 0x51;
inline constexpr uint8_t kScanCtrlHome = 0x77;
inline constexpr uint8_t kScanCtrlEnd = 0x75;

inline constexpr uint8_t kLo = 0x07;
inline constexpr uint8_t kHi = 0x0F;
inline constexpr uint8_t kBar = 0x70;

// The shell's parts of the main screen, counted.
struct CountingMainScreen final : MainScreen {
  void draw_status_line() override { ++status_lines; }
  void draw_title_and_frame() override { ++frames; }
  void write_report_line(std::string_view line) override { report.emplace_back(line); }
  int status_lines = 0;
  int frames = 0;
  std::vector<std::string> report;
};

// Remembers the message line each time the screen is shown (before every
// key wait and pause), so tests see messages that are cleared afterwards.
struct SnapshotDisplay final : platform::Display {
  void present(const platform::TextScreen& s) override {
    std::string line;
    for (int c = 0; c < platform::kScreenCols; ++c) line += static_cast<char>(s.cell(23, c).ch);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) messages.push_back(line);
  }
  void beep() override { ++beeps; }
  void suspend() override {}
  void resume() override {}
  bool has_colours() const override { return true; }
  bool shown(std::string_view text) const {
    for (const std::string& m : messages)
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> messages;
  int beeps = 0;
};

class WindowFixture : public ::testing::Test {
 protected:
  WindowFixture() { settings.right_window_local = records::kYes; }

  // Makes the drive with the tree as it is now, reads the left window (in
  // `dir` when given) and copies it to the right, and draws both.
  void start(std::string_view dir = "") {
    settle();
    fs = std::make_unique<platform::HostDosFs>(tree.drives());
    ctx = std::make_unique<WindowContext>(WindowContext{screen, keys, *fs, settings, console, input,
                                                        menus, shell, model, link, pending});
    model.left_state = kInitialLeftState;
    model.right_state = kInitialRightState;
    if (!dir.empty()) {
      ASSERT_TRUE(fs->change_dir(dir));
    }
    read_startup_listings(*ctx);
    draw_all();
  }

  // Dates the tree's directories back: the drive reads a directory changed
  // within the last second again on every call, which makes big listings slow.
  void settle() {
    const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
    std::filesystem::last_write_time(tree.root(), past);
    for (const auto& e : std::filesystem::recursive_directory_iterator(tree.root()))
      if (e.is_directory()) std::filesystem::last_write_time(e.path(), past);
  }

  void draw_all() { draw_both_windows(*ctx); }

  // Files named NAME00.TXT ... in the tree's root (or a folder).
  void make_files(int count, std::string_view folder = "") {
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%04d.TXT", i);
      tree.write(folder.empty() ? std::string(name) : std::string(folder) + "/" + name, "x");
    }
  }

  std::string row_text(int row, int col = 0, int count = 38) const {
    std::string s;
    for (int c = col; c < col + count; ++c) s += static_cast<char>(screen.cell(row, c).ch);
    return s;
  }
  // The name shown on a window line (columns 2-13 of the line, blanks cut).
  std::string shown_name(int row, Half h = Half::kLeft) const {
    std::string s = row_text(row, (h == Half::kLeft ? 0 : 41) + 2, 12);
    std::string out;
    for (char c : s)
      if (c != ' ') out += c;
    return out;
  }
  uint8_t attr_at(int row, int col) const { return screen.cell(row, col).attr; }
  // The screen row that shows the bar (attribute 0x70) in a window, or -1.
  int bar_row(Half h = Half::kLeft) const {
    const int col = h == Half::kLeft ? 0 : 41;
    for (int r = kWindowTopRow; r <= kWindowBottomRow; ++r)
      if ((attr_at(r, col) & 0x70) == 0x70) return r;
    return -1;
  }
  std::vector<std::string> names(Half h = Half::kLeft) const {
    std::vector<std::string> out;
    for (size_t i = 0; i < model.listing.entry_count(h); ++i)
      out.emplace_back(record_name(model.listing.record(h, i)));
    return out;
  }
  size_t index_of(std::string_view name, Half h = Half::kLeft) const {
    for (size_t i = 0; i < model.listing.entry_count(h); ++i)
      if (record_name(model.listing.record(h, i)) == name) return i;
    ADD_FAILURE() << "no entry " << name;
    return 0;
  }
  uint8_t tag_of(std::string_view name, Half h = Half::kLeft) const {
    return model.listing.record(h, index_of(name, h))[dir_entry_offset::kTag];
  }
  // Moves the cursor of the current window onto an entry, as the keys would.
  void cursor_to(std::string_view name) {
    const size_t target = index_of(name, model.current_half());
    while (model.state.cursor_index < target) ASSERT_TRUE(press(kScanDown));
    while (model.state.cursor_index > target) ASSERT_TRUE(press(kScanUp));
  }
  bool press(uint8_t scan) { return run_cursor_key(*ctx, scan); }
  void type(const char* text) {
    for (; *text; ++text) keys.push_char(*text);
  }

  test::TempTree tree;
  std::unique_ptr<platform::HostDosFs> fs;
  platform::TextScreen screen;
  SnapshotDisplay display;
  platform::ManualClock clock;
  records::SettingsRecord settings;
  ui::Console console{screen, display, clock, settings};
  ui::testing::TimedKeyboard keys{clock};
  ui::Input input{console, keys};
  ui::MenuEngine menus{console};
  CountingMainScreen shell;
  WindowModel model;
  LocalWindowLink link;
  uint8_t pending = 0;
  std::unique_ptr<WindowContext> ctx;
};

}  // namespace crv::windows::testing
