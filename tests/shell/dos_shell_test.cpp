/*
 * Runs the shell command and the disk-error box against a temporary directory, with screen,
 * keyboard, clock and child process replaced by test doubles. The fixture starts a complete
 * Computer in its constructor, and the tests queue their keys before the call that reads them.
 * After a yes, shell_command runs the program named by COMSPEC and lists the directory again; the
 * tests see this in the process, in the text shown on suspend and in the listing buffer. The box
 * is reached both through a file operation that a hook makes fail and by calling
 * critical_error_handler directly.
 */
#include "shell/dos_shell.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/host_dos_fs.h"
#include "platform/temp_tree.h"
#include "shell/computer_fixture.h"
#include "shell/critical_error.h"
#include "shell/main_loop.h"
#include "shell/startup.h"

namespace crv::shell {
namespace {

// A process whose child programs a test can see and make fail.
class ShellProcess final : public platform::Process {
 public:
  std::vector<uint8_t> env = test::EnvProcess::block({"PATH=C:\\", "COMSPEC=/bin/sh"}, "C:\\CRV.EXE");
  std::vector<std::string> ran;
  // When false, run_program returns nullopt before it records anything, so ran stays empty.
  bool starts = true;
  // Called in the middle of run_program, so whatever it changes on disk happens while the program
  // is still waiting for its shell to end.
  std::function<void()> while_running;
  platform::DosVersion dos{5, 0};

  platform::DosVersion version() const override { return dos; }
  platform::CountryInfo country() const override { return {}; }
  char switch_char() const override { return '-'; }
  std::vector<uint8_t> environment_block() const override { return env; }
  std::optional<std::string> get_env(std::string_view) const override { return std::nullopt; }
  std::string command_tail() const override { return "-l"; }
  uint32_t available_paragraphs() const override { return 0xA000; }
  std::optional<int> run_program(std::string_view program, std::string_view) override {
    if (!starts) return std::nullopt;
    ran.emplace_back(program);
    if (while_running) while_running();
    return 0;
  }
};

class DosShellTest : public ::testing::Test {
 protected:
  DosShellTest() {
    tree.write("OLD.TXT", "x");
    bind_shell_handlers(computer);
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_EQ(startup(computer, StartupInput{}, nullptr), std::nullopt);
  }
  std::string row(int r, int from, int to) const {
    std::string s;
    for (int col = from; col < to; ++col) s.push_back(static_cast<char>(screen.cell(r, col).ch));
    return s;
  }
  // Looks in the listing buffer, not on the screen, so the result does not depend on what is
  // drawn.
  bool left_lists(const std::string& name) const {
    const auto& buf = computer.window_model.listing;
    for (size_t i = 0; i < buf.entry_count(windows::Half::kLeft); ++i)
      if (windows::record_name(buf.record(windows::Half::kLeft, i)) == name) return true;
    return false;
  }

  // The order of these members matters: fs is built from tree, and computer is handed all the
  // parts above it, so it is built last and destroyed first.
  test::TempTree tree;
  platform::HostDosFs fs{tree.drives()};
  platform::TextScreen screen;
  platform::NullDisplay display;
  platform::ScriptedKeyboard keyboard;
  platform::ManualClock clock;
  ShellProcess process;
  testing::NoPorts ports;
  Computer computer{platform::Host{screen, display, keyboard, clock, fs, process, ports}};
};

TEST(FindComspec, FoundAsDosFindsItOrNot) {
  using test::EnvProcess;
  EXPECT_EQ(find_comspec(EnvProcess::block({"PATH=C:\\", "COMSPEC=C:\\COMMAND.COM"}, "C:\\CRV.EXE")),
            std::optional<std::string>("C:\\COMMAND.COM"));
  // Here the text COMSPEC= stands only in the program path and not in a variable, so it must not
  // be taken for one. The empty block after it must give no result either.
  EXPECT_EQ(find_comspec(EnvProcess::block({"PATH=C:\\"}, "C:\\COMSPEC=X")), std::nullopt);
  EXPECT_EQ(find_comspec(std::vector<uint8_t>{}), std::nullopt);
}

TEST_F(DosShellTest, DeclinedRunsNothing) {
  keyboard.push({'n', 0x31});
  EXPECT_FALSE(shell_command(computer));
  EXPECT_TRUE(process.ran.empty());
}

TEST_F(DosShellTest, AFileMadeInTheShellIsListedAfterwards) {
  process.while_running = [this] {
    tree.write("NEW.TXT", "made in the shell");
    // One file is added and one removed, so a listing that merely gained new names would not pass.
    std::filesystem::remove(tree.path("OLD.TXT"));
  };
  keyboard.push({'y', 0x15});
  EXPECT_TRUE(shell_command(computer));
  ASSERT_EQ(process.ran, std::vector<std::string>{"/bin/sh"});
  EXPECT_EQ(display.shown_on_suspend, "\r\n\r\nType \"EXIT\" to return\r\n");
  EXPECT_TRUE(left_lists("NEW.TXT"));
  EXPECT_FALSE(left_lists("OLD.TXT"));
}

TEST_F(DosShellTest, APendingOperationIsWarnedAbout) {
  // Selects the warning in place of the plain text. The value must come through the call
  // unchanged.
  computer.shell.pending_operation = 0x41;
  keyboard.push({'y', 0x15});
  EXPECT_TRUE(shell_command(computer));
  // The terminal shows the text as the console laid it out: its tab stops
  // put the continued lines at column 9.
  EXPECT_EQ(display.shown_on_suspend,
            "WARNING: Proceed may be affected by adding,\r\n"
            "         erasing, renaming or modifying\r\n"
            "         files or subdirectories.\r\n"
            "\r\n"
            "Type \"EXIT\" to return\r\n");
  EXPECT_EQ(computer.shell.pending_operation, 0x41);  // kept here
}

TEST_F(DosShellTest, AShellThatCannotStartIsReported) {
  process.starts = false;
  keyboard.push({'y', 0x15});
  // For the message about the failed start. With no key left pending, both the yes and this one
  // were read.
  keyboard.push({' ', 0x39});
  // True although nothing ran: the result tells that the user agreed, not that the shell started.
  EXPECT_TRUE(shell_command(computer));
  EXPECT_EQ(keyboard.pending(), 0u);
}

TEST_F(DosShellTest, DiskErrorBoxRetriesOrFailsAndLeavesTheScreenAsItWas) {
  int faults = 0;
  fs.set_fault_hook([&faults](platform::HostOp op, const std::string&) {
    // faults is the number of opens still to be refused. With 1, the first open fails with EROFS
    // and brings up the box; after 'r' the second open finds 0 and succeeds, while 'f' leaves
    // create without a handle.
    if (op == platform::HostOp::kOpen && faults > 0) {
      --faults;
      return EROFS;
    }
    return 0;
  });
  // A copy, taken before any box was drawn, to compare with after each case.
  const platform::TextScreen before = screen;
  struct Case {
    char key;
    bool opened;
  };
  for (const Case c : {Case{'r', true}, Case{'f', false}}) {
    faults = 1;
    keyboard.push({'x', 0x2D});  // ignored
    keyboard.push({static_cast<uint8_t>(c.key), 0});
    auto h = fs.create("C:\\OUT.TXT", 0);
    EXPECT_EQ(h.has_value(), c.opened) << c.key;
    if (h) fs.close(*h);
    // Both keys were read: the 'x' was dropped without closing the box, and the second key closed
    // it.
    EXPECT_EQ(keyboard.pending(), 0u);
    for (int r = 0; r < platform::kScreenRows; ++r)
      for (int col = 0; col < platform::kScreenCols; ++col)
        ASSERT_EQ(screen.cell(r, col), before.cell(r, col)) << r << "," << col;
    EXPECT_EQ(screen.cursor_shape(), before.cursor_shape());
  }
}

// Answers with one key and keeps what the screen showed while it waited.
class SnapshotKeyboard final : public platform::Keyboard {
 public:
  SnapshotKeyboard(const platform::TextScreen& screen, uint8_t key) : screen_(screen), key_(key) {}
  std::optional<platform::BiosKey> peek() override { return platform::BiosKey{key_, 0}; }
  platform::BiosKey read() override {
    // Copied before the key is returned, while the box is still up. Each read overwrites the copy,
    // so the last one stays.
    seen = screen_;
    return {key_, 0};
  }
  bool wait(std::chrono::milliseconds) override { return true; }
  uint8_t shift_state() override { return 0; }
  platform::TextScreen seen;

 private:
  const platform::TextScreen& screen_;
  uint8_t key_;
};

// The column to is not included: 26 to 49 gives 23 characters.
std::string text_at(const platform::TextScreen& s, int r, int from, int to) {
  std::string out;
  for (int col = from; col < to; ++col) out.push_back(static_cast<char>(s.cell(r, col).ch));
  return out;
}

TEST(DiskErrorBox, TheMessageNamesTheDriveAndTheKind) {
  struct Case {
    platform::CriticalKind kind;
    uint8_t dos_major;
    const char* line;
    const char* question;
  };
  const Case cases[] = {
      {platform::CriticalKind::kNotReady, 5, "     Drive A: not ready", "        Retry, Fail? "},
      {platform::CriticalKind::kWriteProtected, 5, "  Drive A: write-protected", "        Retry, Fail? "},
      {platform::CriticalKind::kGeneralFailure, 2, "   General failure error", "       Retry, Ignore? "},
  };
  for (const Case& c : cases) {
    testing::ComputerFixture f;
    // The box offers Fail from major version 3 on and Ignore below that, so the key has to suit
    // the version of the case.
    SnapshotKeyboard keys(f.screen, c.dos_major >= 3 ? 'f' : 'i');
    Computer computer{platform::Host{f.screen, f.display, keys, f.clock, f.fs, f.process, f.ports}};
    // startup() is not run here, so the version is set by hand.
    computer.shell.system_major_version = c.dos_major;
    const auto answer = critical_error_handler(computer, platform::CriticalError{0, false, c.kind});
    EXPECT_EQ(answer, c.dos_major >= 3 ? platform::CriticalAnswer::kFail
                                       : platform::CriticalAnswer::kIgnore);
    const std::string line(c.line);
    // The leading blanks belong to the expected text and so check its centring: five of them put
    // "Drive A: not ready" at column 31.
    EXPECT_EQ(text_at(keys.seen, 11, 26, 26 + static_cast<int>(line.size())), line);
    const std::string q(c.question);
    EXPECT_EQ(text_at(keys.seen, 13, 26, 26 + static_cast<int>(q.size())), q);
    EXPECT_EQ(keys.seen.cell(9, 25).ch, 0xC9);  // the box's corner
    EXPECT_EQ(f.display.beeps, 1);
  }
}

}  // namespace
}  // namespace crv::shell
