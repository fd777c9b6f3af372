#pragma once
// One computer's console, keyboard, menu engine and settings with the
// Options screen on them. The display keeps a copy of the screen each time
// the program shows it, that is whenever it waits for a key, so a test can
// look at the screen as the user saw it before each key.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/options_screen.h"
#include "options/recording_options_host.h"
#include "records/program_file.h"
#include "records/settings_fakes.h"
#include "ui/ui_fixture.h"

namespace crv::options::testing {

struct SnapshotDisplay final : platform::Display {
  void present(const platform::TextScreen& s) override { shots.push_back(s); }
  void beep() override { ++beeps; }
  void suspend() override {}
  void resume() override {}
  bool has_colours() const override { return true; }
  std::vector<platform::TextScreen> shots;
  int beeps = 0;
};

// A typed character with its US scan code, as the keyboard delivers it.
inline platform::BiosKey typed(char c) {
  static constexpr const char* kRows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr uint8_t kFirstScan[] = {0x02, 0x10, 0x1E, 0x2C};
  char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  for (size_t r = 0; r < 4; ++r) {
    for (size_t i = 0; kRows[r][i] != '\0'; ++i) {
      if (kRows[r][i] == lower) {
        return {static_cast<uint8_t>(c), static_cast<uint8_t>(kFirstScan[r] + i)};
      }
    }
  }
  return {static_cast<uint8_t>(c), 0};
}

// A program file image: some code, the marker, the block, more code.
inline std::vector<uint8_t> program_image(const records::SettingsBlock& block) {
  std::vector<uint8_t> b(200, 0x90);
  auto m = records::settings_marker();
  b.insert(b.end(), m.begin(), m.end());
  auto blk = records::encode_settings_block(block);
  b.insert(b.end(), blk.begin(), blk.end());
  b.insert(b.end(), 100, 0xC3);
  return b;
}

class OptionsFixture : public ::testing::Test {
 protected:
  explicit OptionsFixture(uint8_t video_mode = platform::kVideoModeColour) : screen(video_mode) {
    state.live = records::factory_settings();
    state.working = state.live;
    process.env = test::EnvProcess::block({}, "Z:\\CRV.EXE");
    fs.files["Z:\\CRV.EXE"] = program_image({});
  }

  void press(platform::BiosKey k) { keys.push(k); }
  void press(std::initializer_list<platform::BiosKey> ks) {
    for (auto k : ks) keys.push(k);
  }
  void type(const char* text) {
    for (; *text; ++text) keys.push(typed(*text));
  }

  // Opens Options from the main menu; the keys pressed so far must leave it.
  bool run() { return options.options_command(); }

  // The screen as it was shown before the n-th key was read (from 0).
  const platform::TextScreen& before_key(size_t n) const { return shot(n); }
  const platform::TextScreen& shot(size_t n) const {
    EXPECT_LT(n, display.shots.size());
    return display.shots.at(std::min(n, display.shots.size() - 1));
  }
  const platform::TextScreen& last_shot() const { return display.shots.back(); }

  static std::string text(const platform::TextScreen& s, int row, int col, int count) {
    std::string out;
    for (int c = col; c < col + count; ++c) out += static_cast<char>(s.cell(row, c).ch);
    return out;
  }
  // What a row shows in reverse video, from `col` on for `count` cells.
  static std::string reversed(const platform::TextScreen& s, int row, int col = 0,
                              int count = platform::kScreenCols) {
    std::string out;
    for (int c = col; c < std::min(col + count, platform::kScreenCols); ++c) {
      if ((s.cell(row, c).attr & 0x70) == 0x70) out += static_cast<char>(s.cell(row, c).ch);
    }
    return out;
  }

  platform::TextScreen screen;
  SnapshotDisplay display;
  platform::ManualClock clock;
  records::SettingsState state;
  ui::Console console{screen, display, clock, state.live};
  ui::testing::TimedKeyboard keys{clock};
  ui::Input input{console, keys};
  ui::MenuEngine engine{console};
  RecordingOptionsHost host;
  test::EnvProcess process;
  test::MemoryDosFs fs;
  OptionsScreen options{{engine, console, input, state, host, process, fs, "C:\\"}};
};

}  // namespace crv::options::testing
