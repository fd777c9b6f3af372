#pragma once
// One computer's Ztree screen on a memory screen over temporary drives C:
// (and D: when asked), with the real console, line editor and menu engine.
// Keys arrive five seconds apart, so that a message pause never takes the
// next key.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host_dos_fs.h"
#include "platform/temp_tree.h"
#include "ui/ui_fixture.h"
#include "windows/read_listing.h"
#include "windows/window_fixture.h"
#include "ztree/ztree_screen.h"

namespace crv::ztree::testing {

using windows::Half;
using windows::LocalWindowLink;
using windows::WindowContext;
using windows::WindowLink;
using windows::WindowModel;
using windows::read_startup_listings;
using windows::record_name;
using windows::testing::CountingMainScreen;
using windows::testing::SnapshotDisplay;

inline constexpr uint64_t kKeyGapMs = 5000;

// A text screen copy, taken whenever a key is read.
struct Frame {
  platform::BiosKey key;
  platform::TextScreen screen;
};

class FramingKeyboard final : public platform::Keyboard {
 public:
  FramingKeyboard(platform::ManualClock& clock, const platform::TextScreen& screen)
      : inner_(clock), screen_(screen) {}
  // Keys one after another, each kKeyGapMs after the one before.
  void script(std::initializer_list<platform::BiosKey> keys) {
    for (platform::BiosKey k : keys) inner_.push(k, kKeyGapMs * ++queued_);
  }
  void text(std::string_view s) {
    for (char c : s) script({{static_cast<uint8_t>(c), 0}});
  }
  void now(platform::BiosKey k) { inner_.push(k, 0); }
  // A key that arrives together with the last scripted one.
  void with_last(platform::BiosKey k) { inner_.push(k, kKeyGapMs * queued_); }
  std::optional<platform::BiosKey> peek() override { return inner_.peek(); }
  platform::BiosKey read() override {
    const platform::BiosKey k = inner_.read();
    frames.push_back({k, screen_});
    return k;
  }
  bool wait(std::chrono::milliseconds t) override { return inner_.wait(t); }
  uint8_t shift_state() override { return 0; }
  size_t pending() const { return inner_.pending(); }

  std::vector<Frame> frames;

 private:
  ui::testing::TimedKeyboard inner_;
  const platform::TextScreen& screen_;
  uint64_t queued_ = 0;
};

// Everything one computer's Ztree works with.
struct ZtreeSide {
  explicit ZtreeSide(bool with_d = false) {
    settings.right_window_local = records::kYes;
    if (with_d) second = std::make_unique<test::TempTree>();
  }

  // Makes the drives as they are now and reads the windows (left one in
  // `dir`), as start-up does.
  void start(std::string_view dir = "") {
    platform::DriveMap map = tree.drives();
    if (second) map.set('D', second->root());
    fs = std::make_unique<platform::HostDosFs>(map);
    ctx = std::make_unique<WindowContext>(WindowContext{screen, keys, *fs, settings, console, input,
                                                        menus, shell, model, *link, pending});
    if (!dir.empty()) {
      ASSERT_TRUE(fs->change_dir(dir));
    }
    read_startup_listings(*ctx);
    ztree = std::make_unique<ZtreeScreen>(*ctx);
    ztree->bind_handlers(menus.handlers);
    ztree->show_help = [this] { ++help_shown; };
  }

  // The entry steps without the key loop: read the tree, find the window's
  // directory, draw.
  void open() {
    ZtreeState& z = ztree->state();
    z.window = model.current_half();
    z.tree_drive = model.header(z.window).path()[0];
    ASSERT_TRUE(ztree->load_tree(false));
    z.tree_top = 0;
    ztree->locate_logged_directory();
    ztree->draw_screen();
  }

  // Runs main-menu Ztree with the scripted keys.
  bool run() { return ztree->ztree_command(); }

  ZtreeState& z() { return ztree->state(); }
  std::string row(int r, int col = 0, int count = 80) const {
    std::string s;
    for (int c = col; c < col + count; ++c) s += static_cast<char>(screen.cell(r, c).ch);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  uint8_t ch(int r, int c) const { return screen.cell(r, c).ch; }
  uint8_t attr(int r, int c) const { return screen.cell(r, c).attr; }
  std::vector<std::string> tree_names() const {
    std::vector<std::string> out;
    const DirTree& t = ztree->state().tree;
    for (uint16_t n = 1; n <= t.node_count(); ++n) out.emplace_back(t.name(n));
    return out;
  }
  bool shown(std::string_view text) const { return display.shown(text); }
  std::vector<std::string> listing_names(Half h = Half::kLeft) const {
    std::vector<std::string> out;
    for (size_t i = 0; i < model.listing.entry_count(h); ++i)
      out.emplace_back(record_name(model.listing.record(h, i)));
    return out;
  }

  test::TempTree tree;
  std::unique_ptr<test::TempTree> second;
  std::unique_ptr<platform::HostDosFs> fs;
  platform::TextScreen screen;
  SnapshotDisplay display;
  platform::ManualClock clock;
  records::SettingsRecord settings;
  ui::Console console{screen, display, clock, settings};
  FramingKeyboard keys{clock, screen};
  ui::Input input{console, keys};
  ui::MenuEngine menus{console};
  CountingMainScreen shell;
  WindowModel model;
  LocalWindowLink local_link;
  WindowLink* link = &local_link;
  uint8_t pending = 0;
  std::unique_ptr<WindowContext> ctx;
  std::unique_ptr<ZtreeScreen> ztree;
  int help_shown = 0;
};

class ZtreeFixture : public ::testing::Test {
 protected:
  ZtreeSide side;
};

}  // namespace crv::ztree::testing
