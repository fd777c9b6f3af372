// F10 onto a Linux box through its serial login console: a real interactive
// bash has its controlling terminal on one end of the paced pty null-modem
// (../shared/tools/nullmodem.py at 115200), as a board's serial console
// does, and a whole computer of this process is on the other end. The
// install sends the real crv, starts crv --serve in place of the shell, and
// the two computers link; a wrong machine type and a damaged line each end
// with their message and the shell still answering, echo on.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "install/installer_posix.h"
#include "install/installer_posix_texts.h"
#include "link/two_computer_fixture.h"
#include "platform/system_clock.h"
#include "platform/temp_tree.h"
#include "platform/termios_serial.h"
#include "support/process_test_helpers.h"

namespace crv::install {
namespace {

using link::testing::listing_names;
using link::testing::Node;
using shell::Computer;
using test::eventually;
using test::file_text;
using test::random_bytes;
using windows::Half;

constexpr platform::BiosKey kF10{0x00, 0x44};
constexpr platform::BiosKey kEnter{0x0D, 0x1C};
constexpr platform::BiosKey kRight{0x00, 0x4D};
constexpr platform::BiosKey kLeft{0x00, 0x4B};
constexpr platform::BiosKey kHome{0x00, 0x47};
constexpr platform::BiosKey kDown{0x00, 0x50};

constexpr const char* kBusybox = "/usr/bin/busybox";
const std::string kNullModem = std::string(CRV_SOURCE_DIR) + "/../shared/tools/nullmodem.py";

void stop_child(pid_t& pid, int sig) {
  if (pid <= 0) return;
  kill(pid, sig);
  const bool ended = eventually([&] { return waitpid(pid, nullptr, WNOHANG) == pid; },
                                std::chrono::seconds(10));
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  pid = -1;
}

// The cable and the far box: nullmodem.py with its two pty ends, and an
// interactive bash whose controlling terminal is end B.
class SerialConsoleRig {
 public:
  explicit SerialConsoleRig(const std::string& faults = "") {
    far_home = root.root() + "/far-home";
    std::filesystem::create_directories(far_home);
    line_a = root.root() + "/lineA";
    line_b = root.root() + "/lineB";
    start_cable(faults);
  }
  ~SerialConsoleRig() {
    if (node) node->stop();
    stop_child(shell_pid_, SIGKILL);
    stop_child(cable_pid_, SIGTERM);
  }

  bool cable_ready() const { return ready_; }

  // bash (or busybox sh, as on many boards) on end B, with `path_first` (a
  // directory) first in its PATH, or as its whole PATH when `path_only`.
  void start_shell(const std::string& path_first = "", bool path_only = false,
                   bool busybox = false) {
    const std::string path =
        path_only ? path_first : (path_first.empty() ? "" : path_first + ":") + "/usr/bin:/bin";
    shell_pid_ = fork();
    if (shell_pid_ == 0) {
      setsid();
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test run that aborts
      const int tty = open(line_b.c_str(), O_RDWR);  // the session's controlling terminal
      if (tty < 0) _exit(126);
      ioctl(tty, TIOCSCTTY, 0);
      dup2(tty, 0);
      dup2(tty, 1);
      dup2(tty, 2);
      if (tty > 2) close(tty);
      // A console as a getty leaves it: cooked, with echo.
      termios t{};
      tcgetattr(0, &t);
      t.c_iflag |= ICRNL;
      t.c_oflag |= OPOST | ONLCR;
      t.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
      tcsetattr(0, TCSANOW, &t);
      clearenv();
      setenv("HOME", far_home.c_str(), 1);
      setenv("PATH", path.c_str(), 1);
      setenv("TERM", "dumb", 1);
      setenv("PS1", "$ ", 1);
      chdir(far_home.c_str());
      if (busybox) execl(kBusybox, "sh", "-i", static_cast<char*>(nullptr));
      execl("/bin/bash", "bash", "--norc", "--noprofile", "-i", static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  // This computer on end A with the real crv as its CRV.EXE.
  void start_node() {
    node = std::make_unique<Node>(cables, line_a);
    std::filesystem::copy_file(CRV_BINARY, node->tree.path("CRV.EXE"));
    node->set_environment(test::EnvProcess::block({"PATH=C:\\"}, "C:\\CRV.EXE"));
    records::SettingsRecord r = Node::remote_settings();
    r.copy_subdirectories = records::kYes;
    node->set_command_tail("-3");  // a pty has no handshake lines
    node->start(r);
  }

  // Stops this computer and types a command on end A itself; the shell's
  // answer, once `answer` shows in it (tried a few times on a noisy line).
  std::string shell_answer(const std::string& command, const std::string& answer) {
    if (node) node->stop();
    node.reset();
    std::string got;
    const int fd = open(line_a.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return "cannot open " + line_a;
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    for (int attempt = 0; attempt < 8 && got.find(answer) == std::string::npos; ++attempt) {
      const std::string line = "\x15" + command + "\r";
      (void)!write(fd, line.data(), line.size());
      eventually(
          [&] {
            char buf[512];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<size_t>(n));
            return got.find(answer) != std::string::npos;
          },
          std::chrono::seconds(3));
    }
    close(fd);
    return got;
  }

  test::TempTree root;
  platform::CableHub cables;
  std::string far_home;
  std::string line_a;
  std::string line_b;
  std::unique_ptr<Node> node;

 private:
  void start_cable(const std::string& faults) {
    if (!std::filesystem::exists(kNullModem)) return;
    int out[2];
    if (pipe(out) != 0) return;
    cable_pid_ = fork();
    if (cable_pid_ == 0) {
      dup2(out[1], 1);
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a test run that aborts
      close(out[0]);
      const std::string cmd = "exec python3 '" + kNullModem + "' --baud 115200 " + faults +
                              " --quiet '" + line_a + "' '" + line_b + "'";
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    std::string text;
    char ch = 0;
    while (text.find('\n') == std::string::npos && read(out[0], &ch, 1) == 1) text += ch;
    close(out[0]);
    ready_ = text.starts_with("READY");
  }

  pid_t cable_pid_ = -1;
  pid_t shell_pid_ = -1;
  bool ready_ = false;
};

#define REQUIRE_CABLE(rig)                                                     \
  if (!(rig).cable_ready()) GTEST_SKIP() << "nullmodem.py did not start (" << kNullModem << ")"

// The installer sends the program itself: the plain build's (about 1 MB)
// crosses in a little over two minutes, a sanitizer build's (some 60 MB)
// would take two hours at 115200. These tests run in the plain build.
#define REQUIRE_INSTALLABLE_PROGRAM()                                                   \
  if (const auto bytes = std::filesystem::file_size(CRV_BINARY); bytes > (4u << 20)) \
  GTEST_SKIP() << "this build's program is " << (bytes >> 20)                          \
               << " MB: too long to install at 115200; the plain build runs this test"

TEST(PosixConsole, F10InstallsServesInPlaceOfTheShellAndADirectoryCrossesBothWays) {
  REQUIRE_INSTALLABLE_PROGRAM();
  SerialConsoleRig rig;
  REQUIRE_CABLE(rig);
  std::filesystem::create_directories(rig.far_home + "/FARDIR/DEEP");
  std::ofstream(rig.far_home + "/FARDIR/ONE.BIN", std::ios::binary) << random_bytes(20000, 1);
  std::ofstream(rig.far_home + "/FARDIR/DEEP/TWO.TXT", std::ios::binary) << "two\r\n";
  rig.start_shell();
  rig.start_node();
  rig.node->tree.make_dir("MINE/SUB");
  rig.node->tree.write("MINE/A.BIN", random_bytes(30000, 2));
  rig.node->tree.write("MINE/SUB/B.TXT", "bee");

  const auto started = std::chrono::steady_clock::now();
  rig.node->answer_when_shown("to install CRV on", kF10);
  // The install is modal: its progress is watched on the far side.
  ASSERT_TRUE(eventually(
      [&] {
        return file_text(rig.far_home + "/.corvane/serve.log").find("serving on") !=
               std::string::npos;
      },
      std::chrono::seconds(300)));
  ASSERT_TRUE(rig.node->wait_until(
      [](Computer& c) { return c.window_model.listing.has_listing(Half::kRight); },
      std::chrono::seconds(300)))
      << file_text(rig.far_home + "/.corvane/serve.log");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("[ posix ] install and link in %.1f s\n", seconds);
  EXPECT_EQ(file_text(rig.far_home + "/.corvane/crv"), file_text(CRV_BINARY));
  EXPECT_TRUE(std::filesystem::is_regular_file(rig.far_home + "/.corvane/crv"));
  for (const auto& e : std::filesystem::directory_iterator(rig.far_home + "/.corvane"))
    EXPECT_FALSE(e.path().filename().string().starts_with("crv.part")) << e.path();

  Node& a = *rig.node;
  // This computer's MINE to the far home, the far FARDIR here.
  const auto cursor_to = [&](Half h, const std::string& name) {
    a.keys.push(h == Half::kRight ? kRight : kLeft);
    ASSERT_TRUE(a.wait_until([h](Computer& c) { return c.window_model.current_half() == h; }));
    a.keys.push(kHome);
    const auto names = a.run([h](Computer& c) { return listing_names(c, h); });
    const size_t at = static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
    ASSERT_LT(at, names.size()) << name;
    for (size_t i = 0; i < at; ++i) a.keys.push(kDown);
    ASSERT_TRUE(a.wait_until([at](Computer& c) { return c.window_model.state.cursor_index == at; }));
  };
  const auto copied = [&] {
    a.answer_when_shown("Press any key to continue", kEnter);
    return a.wait_until(
        [&](Computer& c) {
          return a.keys.pending() == 0 && !Node::screen_shows(c, "Press any key to continue") &&
                 !c.shell.remote_in_control;
        },
        std::chrono::seconds(120));
  };
  // Between two Corvanes the files keep their own (upper-case) names; a
  // copy that began before the extension was settled gives the 8.3 names'
  // host form.
  const auto arrived = [](const std::string& root, const std::string& upper) {
    std::string lower = upper;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    const std::string own = file_text(root + "/" + upper);
    return own.empty() ? file_text(root + "/" + lower) : own;
  };
  cursor_to(Half::kLeft, "MINE");
  a.keys.type("C");
  ASSERT_TRUE(copied());
  EXPECT_EQ(arrived(rig.far_home, "MINE/A.BIN"), random_bytes(30000, 2));
  EXPECT_EQ(arrived(rig.far_home, "MINE/SUB/B.TXT"), "bee");
  cursor_to(Half::kRight, "FARDIR");
  a.keys.type("C");
  ASSERT_TRUE(copied());
  EXPECT_EQ(arrived(a.tree.root(), "FARDIR/ONE.BIN"), random_bytes(20000, 1));
  EXPECT_EQ(arrived(a.tree.root(), "FARDIR/DEEP/TWO.TXT"), "two\r\n");
  EXPECT_FALSE(a.keys.starved());
}

// Keeps every text the screen showed, row by row, at each present.
struct ShownText final : platform::Display {
  void present(const platform::TextScreen& s) override {
    for (int r = 0; r < platform::kScreenRows; ++r) {
      std::string row;
      for (int c = 0; c < platform::kScreenCols; ++c) row += static_cast<char>(s.cell(r, c).ch);
      shown += row + "\n";
    }
  }
  void beep() override {}
  void suspend() override {}
  void resume() override {}
  bool has_colours() const override { return true; }
  std::string shown;
};

// The far shell's tools decide how the program goes: base64 lines, or
// printf lines without base64, compressed where gzip is there. The PATH
// holds /usr/bin's tools without the ones a case leaves out. The program
// here is a small script with every byte value after its `exit`, so that
// the test sees it arrive whole and then run in place of the shell.
struct ToolsCase {
  const char* name;
  bool busybox;
  std::vector<std::string> missing;
  std::string_view shown;  // the F10 screen says how the program goes
};

class PosixConsoleTools : public ::testing::TestWithParam<ToolsCase> {};

TEST_P(PosixConsoleTools, TheProgramArrivesWholeByWhatTheBoxHasAndRuns) {
  const ToolsCase& tc = GetParam();
  if (tc.busybox && !std::filesystem::exists(kBusybox)) GTEST_SKIP() << "no " << kBusybox;
  SerialConsoleRig rig;
  REQUIRE_CABLE(rig);
  const std::string bin = rig.root.root() + "/bin";
  std::filesystem::create_directories(bin);
  for (const auto& e : std::filesystem::directory_iterator("/usr/bin")) {
    const std::string name = e.path().filename().string();
    if (std::find(tc.missing.begin(), tc.missing.end(), name) == tc.missing.end())
      std::filesystem::create_symlink(e.path(), bin + "/" + name);
  }
  rig.start_shell(bin, true, tc.busybox);

  std::string program = "#!/bin/sh\necho \"served $*\" > \"$HOME/served\"\nexit 0\n";
  for (int i = 0; i < 256; ++i) program += static_cast<char>(i);
  program += random_bytes(4000, 3);
  for (int i = 0; i < 2000; ++i) program += "line " + std::to_string(i % 50) + "\n";
  const std::vector<uint8_t> bytes(program.begin(), program.end());

  std::string error;
  auto serial = platform::TermiosSerial::open(rig.line_a, error, rig.root.root());
  ASSERT_TRUE(serial) << error;
  ASSERT_TRUE(serial->set_speed(115200));
  platform::SystemClock clock;
  platform::TextScreen text;
  ShownText display;
  records::SettingsRecord settings;
  ui::Console console{text, display, clock, settings};
  InstallerScreen screen(console);
  ShellLine shell(*serial, clock, 12345);
  PosixInstall posix(shell, screen);
  const auto found = posix.probe();
  ASSERT_TRUE(found);
  EXPECT_EQ(posix.install(*found, {bytes, 7}), PosixOutcome::kInstalled) << display.shown;
  EXPECT_NE(display.shown.find(tc.shown), std::string::npos) << display.shown;

  EXPECT_TRUE(eventually([&] { return !file_text(rig.far_home + "/served").empty(); },
                         std::chrono::seconds(30)));
  EXPECT_EQ(file_text(rig.far_home + "/served").substr(0, 30), "served --serve --com 1=/dev/tt");
  EXPECT_EQ(file_text(rig.far_home + "/.corvane/crv"), program);
  const auto perms = std::filesystem::status(rig.far_home + "/.corvane/crv").permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(
    , PosixConsoleTools,
    ::testing::Values(
        ToolsCase{"BashWithGzip", false, {}, "Compressed for REMOTE's gzip: "},
        ToolsCase{"BashWithoutBase64", false, {"base64"}, posix_text::kPrintfDecoder},
        ToolsCase{"BusyboxShWithoutBase64OrGzip", true, {"base64", "gzip"},
                  posix_text::kPrintfDecoder}),
    [](const auto& p) { return std::string(p.param.name); });

struct FailCase {
  const char* name;
  std::string faults;       // nullmodem options
  bool fake_uname;          // a uname first in PATH that names another machine
  std::string message;      // shown on the F10 screen
};

class PosixConsoleFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(PosixConsoleFailure, EndsWithItsMessageAndTheShellAsItWas) {
  REQUIRE_INSTALLABLE_PROGRAM();
  const FailCase& fc = GetParam();
  SerialConsoleRig rig(fc.faults);
  REQUIRE_CABLE(rig);
  std::string path_first;
  if (fc.fake_uname) {
    path_first = rig.root.root() + "/fake-bin";
    std::filesystem::create_directories(path_first);
    std::ofstream(path_first + "/uname") << "#!/bin/sh\necho 'Linux mips64'\n";
    std::filesystem::permissions(path_first + "/uname", std::filesystem::perms::owner_all);
  }
  rig.start_shell(path_first);
  rig.start_node();
  rig.node->answer_when_shown("to install CRV on", kF10);
  // The installer's screen is modal: the key that ends it is given once the
  // message shows there.
  rig.node->answer_when_shown(fc.message, kEnter);
  EXPECT_TRUE(eventually([&] { return rig.node->keys.pending() == 0; }, std::chrono::seconds(240)))
      << "no message: " << fc.message;
  EXPECT_TRUE(rig.node->wait_until(
      [](Computer& c) { return Node::screen_shows(c, "Help"); }, std::chrono::seconds(30)));
  // The shell answers, and echoes what is typed (the expression comes back
  // as typed, before its value).
  const std::string answer = rig.shell_answer("echo ok-$((40+2))", "ok-42");
  EXPECT_NE(answer.find("ok-42"), std::string::npos) << answer;
  EXPECT_NE(answer.find("$((40+2))"), std::string::npos) << "echo is off: " << answer;
  if (std::filesystem::exists(rig.far_home + "/.corvane")) {
    for (const auto& e : std::filesystem::directory_iterator(rig.far_home + "/.corvane"))
      EXPECT_FALSE(e.path().filename().string().starts_with("crv.part")) << e.path();
  }
  EXPECT_FALSE(std::filesystem::exists(rig.far_home + "/.corvane/crv"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PosixConsoleFailure,
    ::testing::Values(
        FailCase{"WrongMachine", "", true, "Error: REMOTE is Linux mips64; this Corvane is built for"},
        FailCase{"DamagedLine", "--flip 0.002 --fault-dir ab --seed 5", false,
                 "Error: The line damaged the program 3 times in a row."}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace crv::install
