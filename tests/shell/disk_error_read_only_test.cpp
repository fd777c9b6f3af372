// The disk-error box raised by a real read-only file system: a tmpfs mounted
// read-only as drive D:, the right window of a Local computer. A Copy into it
// meets the box; Fail lets the copy report its own failure, Retry after the
// disk was made writable lets the copy go through.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/host_dos_fs.h"
#include "platform/keyboard.h"
#include "platform/temp_tree.h"
#include "platform/text_screen.h"
#include "shell/computer.h"
#include "shell/computer_fixture.h"
#include "shell/critical_error.h"
#include "shell/main_loop.h"
#include "shell/startup.h"

namespace crv::shell {
namespace {

using platform::BiosKey;
using platform::TextScreen;
using platform::keys::kEnter;
using platform::keys::kLeft;
using platform::keys::kRight;

// One char per cell, so a string index equals a screen column: substr(26, 26) in the tests reads
// columns 26 to 51.
std::string row_text(const TextScreen& s, int row) {
  std::string out;
  for (int col = 0; col < platform::kScreenCols; ++col)
    out.push_back(static_cast<char>(s.cell(row, col).ch));
  return out;
}

// Searches each row by itself, so a text that continues on the next row is not found.
bool screen_shows(const TextScreen& s, const std::string& text) {
  for (int r = 0; r < platform::kScreenRows; ++r)
    if (row_text(s, r).find(text) != std::string::npos) return true;
  return false;
}

// Keys typed ahead, and answers typed only once the screen shows what they
// answer (so that a copy's look at the keyboard cannot take them early). An
// answer can first do something to the world, as a user might while a
// question waits.
class AnsweringKeyboard final : public platform::Keyboard {
 public:
  AnsweringKeyboard(const TextScreen& screen, platform::ManualClock& clock)
      : screen_(screen), clock_(clock) {}

  void type(BiosKey k) { typed_.push_back(k); }
  void type_text(const char* text) {
    for (; *text; ++text) type({static_cast<uint8_t>(*text), 0});
  }
  // Answers are given strictly in the order they were queued. Only the front one is compared with
  // the screen, so a text that shows out of turn releases nothing until the earlier answers are
  // gone.
  void answer_when(std::string shown, BiosKey k, std::function<void()> first = {}) {
    answers_.push_back({std::move(shown), k, std::move(first)});
  }
  size_t answers_left() const { return answers_.size(); }

  // Calls release() first, so merely polling the keyboard can bring out an answer. The key stays
  // queued and the next read() returns it.
  std::optional<BiosKey> peek() override {
    release();
    if (typed_.empty()) return std::nullopt;
    return typed_.front();
  }
  // Nothing can type while a test is blocked, so an empty queue throws instead of waiting for
  // ever.
  BiosKey read() override {
    release();
    if (typed_.empty()) throw platform::ScriptExhausted();
    const BiosKey k = typed_.front();
    typed_.pop_front();
    return k;
  }
  // With no key, the clock moves on by the whole timeout at once, so code that waits for time to
  // pass still advances. The count of empty waits is kept for the whole test and never reset:
  // number 20001 throws.
  bool wait(std::chrono::milliseconds timeout) override {
    release();
    if (typed_.empty()) {
      if (++empty_waits_ > kMaxEmptyWaits) throw platform::ScriptExhausted();
      clock_.advance_ms(static_cast<uint64_t>(timeout.count()));  // nobody typed
    }
    return !typed_.empty();
  }
  uint8_t shift_state() override { return 0; }

 private:
  struct Answer {
    std::string shown;
    BiosKey key;
    std::function<void()> first;
  };
  // Moves at most one answer into the key queue, and only once that queue is empty. Keys typed
  // ahead are therefore used up before any answer, and two answers never wait there together.
  void release() {
    if (!typed_.empty() || answers_.empty() || !screen_shows(screen_, answers_.front().shown))
      return;
    Answer a = std::move(answers_.front());
    answers_.pop_front();
    // Runs before the key is queued, so its effect is in place when the program reads the key: in
    // the Retry test the disk is already writable when 'r' arrives.
    if (a.first) a.first();
    typed_.push_back(a.key);
  }
  static constexpr int kMaxEmptyWaits = 20000;
  const TextScreen& screen_;
  platform::ManualClock& clock_;
  std::deque<BiosKey> typed_;
  std::deque<Answer> answers_;
  int empty_waits_ = 0;
};

// Fixed replies, so start-up does not depend on the environment of the machine running the tests.
// run_program returns nullopt, which means that no program was started.
class LocalProcess final : public platform::Process {
 public:
  platform::DosVersion version() const override { return {5, 0}; }
  platform::CountryInfo country() const override { return {}; }
  char switch_char() const override { return '-'; }
  std::vector<uint8_t> environment_block() const override {
    return test::EnvProcess::block({"PATH=C:\\"}, "C:\\CRV.EXE");
  }
  std::optional<std::string> get_env(std::string_view) const override { return std::nullopt; }
  std::string command_tail() const override { return "-l"; }
  uint32_t available_paragraphs() const override { return 0xA000; }
  std::optional<int> run_program(std::string_view, std::string_view) override {
    return std::nullopt;
  }
};

class ReadOnlyDiskError : public ::testing::Test {
 protected:
  void SetUp() override {
    tree.make_dir("src");
    tree.make_dir("ro");
    tree.write("src/SRC.TXT", kContent);
    disk = tree.path("ro");
    // Mounting needs privileges, so a refusal skips the test. TearDown still runs after a skip,
    // with computer and fs null and mounted false.
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs (needs root or CAP_SYS_ADMIN): "
                   << std::strerror(errno);
    mounted = true;
    // Has to come between the two mounts: written earlier, the file would be hidden beneath the
    // tmpfs; written later, it would be refused.
    tree.write("ro/OLD.TXT", "old");
    ASSERT_EQ(remount(true), 0) << std::strerror(errno);

    platform::DriveMap drives;
    drives.set('C', tree.path("src"));
    drives.set('D', disk);
    fs = std::make_unique<platform::HostDosFs>(drives);
    computer = std::make_unique<Computer>(
        platform::Host{screen, display, keyboard, clock, *fs, process, ports});
    bind_shell_handlers(*computer);
    ASSERT_EQ(startup(*computer, StartupInput{}, nullptr), std::nullopt);
    // Every box is seen by the test: the screen just before it, the error,
    // and the screen and cursor just after it closes.
    fs->set_critical_handler([this](const platform::CriticalError& e) {
      // The screen is copied here, not referenced, because the next call draws the box on it. The
      // last two members of Box keep their defaults until the handler has returned.
      Box box{e, screen, screen.cursor_row(), screen.cursor_col(), screen.cursor_shape()};
      // The program's own handler draws the box and picks the answer; this wrapper only records
      // what happens around it and passes the answer on.
      box.answer = critical_error_handler(*computer, e);
      box.restored = same_screen(box.before, screen) && screen.cursor_row() == box.row &&
                     screen.cursor_col() == box.col && screen.cursor_shape() == box.shape;
      boxes.push_back(box);
      return box.answer;
    });
  }
  void TearDown() override {
    // The computer was given a reference to *fs, so it goes first. The unmount comes last, and
    // MNT_DETACH lets it succeed even if something still has a file open there.
    computer.reset();
    fs.reset();
    if (mounted) ::umount2(disk.c_str(), MNT_DETACH);
  }
  // A remount ignores the source and the type, hence the null pointers. Leaving out MS_RDONLY
  // makes the disk writable again. Returns 0, or -1 with errno set.
  int remount(bool read_only) {
    return ::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | (read_only ? MS_RDONLY : 0),
                   nullptr);
  }
  // Compares cells only; the cursor's position and shape are checked separately by the caller.
  static bool same_screen(const TextScreen& a, const TextScreen& b) {
    for (int r = 0; r < platform::kScreenRows; ++r)
      for (int col = 0; col < platform::kScreenCols; ++col)
        if (!(a.cell(r, col) == b.cell(r, col))) return false;
    return true;
  }
  // Right window onto D:\, back to the left window, then Copy of the cursor
  // entry SRC.TXT.
  void type_copy_into_d() {
    // All of these keys are queued before the first main loop pass, and no answer can come out
    // until the last of them has been read.
    keyboard.type(kRight);
    keyboard.type({'l', 0x26});
    keyboard.type_text("D:\\");
    keyboard.type(kEnter);
    keyboard.type(kLeft);
    keyboard.type({'c', 0x2E});
    keyboard.type(kEnter);
  }
  // Main loop passes until every answer was given and the main screen is
  // back (bounded, so that a hang fails).
  void run_until_done() {
    for (int pass = 0; pass < 2000; ++pass) {
      main_loop_pass(*computer);
      // All three conditions are needed. The answer list empties as soon as the last key is
      // released, so peek() makes sure that key was also read, and the menu text shows that the
      // command has closed its messages.
      if (keyboard.answers_left() == 0 && !keyboard.peek() && screen_shows(screen, "Help Log"))
        return;
    }
    // FAIL returns from this helper only, so the checks that follow in the test still run.
    FAIL() << "the command did not come back to the main screen";
  }

  struct Box {
    platform::CriticalError error;
    TextScreen before;
    int row;
    int col;
    platform::CursorShape shape;
    platform::CriticalAnswer answer{};
    bool restored = false;
  };

  static constexpr const char* kContent = "the file to copy\r\n";
  test::TempTree tree;
  std::string disk;
  bool mounted = false;
  TextScreen screen;
  platform::NullDisplay display;
  platform::ManualClock clock;
  // Holds references to screen and clock, so it has to be declared after both.
  AnsweringKeyboard keyboard{screen, clock};
  LocalProcess process;
  testing::NoPorts ports;
  std::unique_ptr<platform::HostDosFs> fs;
  std::unique_ptr<Computer> computer;
  // One entry for each call of the critical handler, so a size of 1 proves that the box came up
  // exactly once.
  std::vector<Box> boxes;
  // Filled by the callbacks of the answers, so the order is that of the answers, and each copy
  // shows the screen while its question was still waiting.
  std::vector<TextScreen> box_screens;
};

TEST_F(ReadOnlyDiskError, FailEndsTheCopyWithItsOwnMessageAndWritesNothing) {
  type_copy_into_d();
  keyboard.answer_when("Drive D: write-protected", {'f', 0x21},
                       [this] { box_screens.push_back(screen); });
  keyboard.answer_when("Target disk full or write error.", {' ', 0x39},
                       [this] { box_screens.push_back(screen); });
  run_until_done();

  ASSERT_EQ(boxes.size(), 1u);
  // Drives count from 0 for A:, so D: is 3.
  EXPECT_EQ(boxes[0].error.drive, 3);
  EXPECT_EQ(boxes[0].error.kind, platform::CriticalKind::kWriteProtected);
  EXPECT_EQ(boxes[0].answer, platform::CriticalAnswer::kFail);
  EXPECT_TRUE(boxes[0].restored) << "screen or cursor differ after the box";
  ASSERT_EQ(box_screens.size(), 2u);
  const TextScreen& with_box = box_screens[0];
  // Two blanks and the 24 characters of the message fill the 26 columns, so the check covers the
  // position of the text as well as its wording.
  EXPECT_EQ(row_text(with_box, 11).substr(26, 26), "  Drive D: write-protected");
  EXPECT_EQ(row_text(with_box, 13).substr(26, 21), "        Retry, Fail? ");
  EXPECT_TRUE(screen_shows(box_screens[1], "Then press any key to return to main screen."));

  // Host names are case-sensitive and a successful copy arrives as src.txt, so both spellings are
  // checked. The directory listing below also rules out a leftover under another name.
  EXPECT_FALSE(tree.exists("ro/SRC.TXT"));
  EXPECT_FALSE(tree.exists("ro/src.txt"));
  EXPECT_EQ(tree.read("ro/OLD.TXT"), "old");
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(disk))
    left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"OLD.TXT"});
}

TEST_F(ReadOnlyDiskError, RetryAfterTheDiskWasMadeWritableCompletesTheCopy) {
  type_copy_into_d();
  keyboard.answer_when("Drive D: write-protected", {'r', 0x13}, [this] {
    box_screens.push_back(screen);
    // ASSERT leaves only this lambda, not the test; the 'r' is queued in either case.
    ASSERT_EQ(remount(false), 0) << std::strerror(errno);
  });
  keyboard.answer_when("Copied 100% Error Free.", {' ', 0x39});
  run_until_done();

  // A single box means that the repeated operation succeeded; another failure would have called
  // the handler again.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].answer, platform::CriticalAnswer::kRetry);
  EXPECT_TRUE(boxes[0].restored) << "screen or cursor differ after the box";
  ASSERT_EQ(box_screens.size(), 1u);
  EXPECT_EQ(row_text(box_screens[0], 11).substr(26, 26), "  Drive D: write-protected");
  EXPECT_EQ(tree.read("ro/src.txt"), kContent);
}

TEST_F(ReadOnlyDiskError, FailEndsAnEraseThereWithItsOwnMessageAndTheFileStays) {
  keyboard.type(kRight);
  keyboard.type({'l', 0x26});
  keyboard.type_text("D:\\");
  keyboard.type(kEnter);
  keyboard.type({'e', 0x12});  // the cursor entry, OLD.TXT
  // The confirmation comes before the disk is touched, so its answer is queued ahead of the one
  // for the box.
  keyboard.answer_when("Ok to erase ", {'y', 0x15});
  keyboard.answer_when("Drive D: write-protected", {'f', 0x21},
                       [this] { box_screens.push_back(screen); });
  keyboard.answer_when("Cannot erase ", {' ', 0x39},
                       [this] { box_screens.push_back(screen); });
  run_until_done();

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].error.drive, 3);
  EXPECT_TRUE(boxes[0].restored) << "screen or cursor differ after the box";
  ASSERT_EQ(box_screens.size(), 2u);
  EXPECT_EQ(row_text(box_screens[0], 11).substr(26, 26), "  Drive D: write-protected");
  EXPECT_NE(row_text(box_screens[1], 23).find("Cannot erase D:\\OLD.TXT"), std::string::npos)
      << row_text(box_screens[1], 23);
  // Read straight from the host directory, not through drive D:, so it shows what is really on the
  // disk.
  EXPECT_EQ(tree.read("ro/OLD.TXT"), "old");
}

}  // namespace
}  // namespace crv::shell
