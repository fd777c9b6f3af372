/*
 * Checks how HostProcess presents a Unix host as a DOS program sees it. The first tests compare
 * returned values: the environment block byte for byte, fixed figures, and date and time layouts.
 * The RunProgram tests start real shell scripts: SetUp writes one into a scratch directory,
 * run_program runs it, and the exit code and the files it leaves show what the child received.
 */
#include "platform/host_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace crv::platform {
namespace {

namespace fs = std::filesystem;

// Maps /home/u and everything below it to drive C:.
std::optional<std::string> home_to_c(std::string_view host) {
  constexpr std::string_view root = "/home/u";
  if (host.substr(0, root.size()) != root) return std::nullopt;
  // A prefix match is not enough: /home/user starts with the root too, but no slash follows it.
  if (host.size() > root.size() && host[root.size()] != '/') return std::nullopt;
  std::string dos = "C:\\";
  for (char c : host.substr(std::min(host.size(), root.size() + 1)))
    dos.push_back(c == '/' ? '\\' : static_cast<char>(std::toupper(c)));
  return dos;
}

std::string block_text(const std::vector<uint8_t>& block) {
  return std::string(block.begin(), block.end());
}

TEST(HostProcess, EnvironmentBlockIsTheDosView) {
  NullDisplay display;
  HostProcessConfig cfg;
  // In PATH, /usr/bin, the empty entry and /opt/x have no drive and drop out. The non-ASCII value,
  // the value with a tab and the nameless entry are left out, and the host's COMSPEC gives way to
  // the value of SHELL.
  cfg.host_environment = {"SHELL=/bin/zsh",
                          "PATH=/usr/bin::/home/u/bin:/opt/x:/home/u",
                          "HOME=/home/u",
                          "NAME=caf\xc3\xa9",
                          "COMSPEC=C:\\COMMAND.COM",
                          "TAB=a\tb",
                          "=odd",
                          "TERM=xterm"};
  cfg.host_to_dos = home_to_c;
  cfg.program_path = "Z:\\CRV.EXE";
  HostProcess p(cfg, display);
  using namespace std::string_literals;
  // Each string ends in a zero byte and an empty string ends the list; the word 1, low byte first,
  // and the program path follow. The s suffix keeps the embedded zeros in the expected text.
  EXPECT_EQ(
      block_text(p.environment_block()),
      "COMSPEC=/bin/zsh\0PATH=C:\\BIN;C:\\\0SHELL=/bin/zsh\0HOME=/home/u\0TERM=xterm\0\0\x01\0Z:\\CRV.EXE\0"s);
  EXPECT_EQ(p.get_env("COMSPEC"), "/bin/zsh");
  EXPECT_EQ(p.get_env("PATH"), "C:\\BIN;C:\\");
  EXPECT_EQ(p.get_env("NAME"), std::nullopt);
  // A name must match whole: COMSPE is only the start of COMSPEC.
  EXPECT_EQ(p.get_env("COMSPE"), std::nullopt);
}

TEST(HostProcess, ShellDefaultsAndNoPathOutsideTheDrives) {
  const std::vector<std::string> vars =
      dos_environment({"PATH=/usr/bin:/bin", "SHELL="}, home_to_c);
  // With no PATH entry on a drive the variable disappears instead of staying empty. An empty SHELL
  // is kept, but COMSPEC then falls back to /bin/sh.
  EXPECT_EQ(vars, (std::vector<std::string>{"COMSPEC=/bin/sh", "SHELL="}));
  using namespace std::string_literals;
  EXPECT_EQ(block_text(environment_block_of({}, "C:\\CRV.EXE")), "\0\0\x01\0C:\\CRV.EXE\0"s);
}

TEST(HostProcess, FixedFigures) {
  NullDisplay display;
  HostProcessConfig cfg;
  cfg.command_tail = " -l nightly";
  HostProcess p(cfg, display);
  EXPECT_EQ(p.version().major, 5);
  EXPECT_EQ(p.version().minor, 0);
  EXPECT_EQ(p.switch_char(), '-');
  EXPECT_EQ(p.command_tail(), " -l nightly");
  EXPECT_EQ(p.available_paragraphs(), kHostAvailableParagraphs);
  cfg.memory_limit_paragraphs = 0x1000;
  EXPECT_EQ(HostProcess(cfg, display).available_paragraphs(), 0x1000u);
}

TEST(HostProcess, CountryFromFormats) {
  struct Case {
    std::string_view d_fmt, t_fmt;
    DateOrder order;
    char date_sep, time_sep;
  };
  const Case cases[] = {
      {"%m/%d/%y", "%r", DateOrder::kMonthDayYear, '/', ':'},        // en_US
      {"%d/%m/%y", "%T", DateOrder::kDayMonthYear, '/', ':'},        // en_GB
      {"%d.%m.%Y", "%H:%M:%S", DateOrder::kDayMonthYear, '.', ':'},  // de_DE
      {"%Y-%m-%d", "%H.%M.%S", DateOrder::kYearMonthDay, '-', '.'},  // ISO dates, dotted times
      {"%F", "%R", DateOrder::kYearMonthDay, '-', ':'},
      {"%D", "", DateOrder::kMonthDayYear, '/', ':'},
      {"%Ey/%m/%d", "%OH:%OM", DateOrder::kYearMonthDay, '/', ':'},
      {"%-d.%-m.%Y", "%k:%M", DateOrder::kDayMonthYear, '.', ':'},
      {"", "", DateOrder::kMonthDayYear, '-', ':'},            // unreadable: default
      {"%d%m%Y", "%H%M", DateOrder::kMonthDayYear, '-', ':'},  // no separator: default
      {"%A %d %B", "%I", DateOrder::kMonthDayYear, '-', ':'},  // no year: default
  };
  for (const Case& c : cases) {
    // For example, %D stands for month/day/year, so it yields that order and a slash, while the
    // empty time format falls back to a colon.
    CountryInfo info = country_from_formats(c.d_fmt, c.t_fmt);
    EXPECT_EQ(info.date_order, c.order) << c.d_fmt;
    EXPECT_EQ(info.date_separator, c.date_sep) << c.d_fmt;
    EXPECT_EQ(info.time_separator, c.time_sep) << c.t_fmt;
  }
}

TEST(HostProcess, CountryDefaultsWithoutACountryLocale) {
  for (const char* name : {"", "C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8"}) {
    CountryInfo info = country_of_locale(name);
    EXPECT_EQ(info.date_order, DateOrder::kMonthDayYear) << name;
    EXPECT_EQ(info.date_separator, '-') << name;
  }
  NullDisplay display;
  HostProcessConfig cfg;
  cfg.host_environment = {"LANG=C.UTF-8"};
  EXPECT_EQ(HostProcess(cfg, display).country().date_separator, '-');
}

// A scratch directory with a script that records how it was run.
class RunProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep test processes that run at the same time out of each
    // other's directory.
    dir_ = fs::temp_directory_path() /
           ("crv-run-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    script_ = (dir_ / "probe.sh").string();
    // The script writes its arguments, each in brackets, to a file and exits with their count. The
    // temporary stream closes at the end of the statement, so the script is complete before it is
    // run.
    std::ofstream(script_) << "#!/bin/sh\n"
                              "out=\"$PROBE_OUT\"\n"
                              "pwd > \"$out.pwd\"\n"
                              "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$out.args\"\n"
                              "exit $#\n";
    fs::permissions(script_, fs::perms::owner_all);
    cfg_.host_environment = {"PATH=/usr/bin:/bin", "PROBE_OUT=" + (dir_ / "probe").string()};
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string read(const std::string& suffix) {
    std::ifstream in((dir_ / ("probe" + suffix)).string());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  fs::path dir_;
  std::string script_;
  HostProcessConfig cfg_;
  NullDisplay display_;
};

TEST_F(RunProgram, PassesWordsLiterallyAndGivesTheExitCode) {
  HostProcess p(cfg_, display_);
  // The tail splits at blanks into four words, hence exit code 4: the double space adds no empty
  // word, the quotes stay and the final carriage return is dropped.
  EXPECT_EQ(p.run_program(script_, "one  $(touch x);rm \"q\"\r"), 4);
  EXPECT_EQ(read(".args"), "[one][$(touch][x);rm][\"q\"]");
  EXPECT_FALSE(fs::exists(dir_ / "x"));
  EXPECT_EQ(display_.suspends, 1);
  EXPECT_EQ(display_.resumes, 1);
  EXPECT_EQ(p.run_program(script_, ""), 0);
}

TEST_F(RunProgram, DosPathsAndTheStartDirectory) {
  cfg_.dos_to_host = [this](std::string_view dos) -> std::optional<std::string> {
    if (dos == "C:\\PROBE.SH") return script_;
    return std::nullopt;
  };
  cfg_.child_directory = [this]() -> std::optional<std::string> { return dir_.string(); };
  HostProcess p(cfg_, display_);
  EXPECT_EQ(p.run_program("C:\\PROBE.SH", "a"), 1);
  EXPECT_EQ(read(".pwd"), fs::canonical(dir_).string() + "\n");
  EXPECT_EQ(p.run_program("C:\\NONE.COM", ""), std::nullopt);
}

TEST_F(RunProgram, ProgramsThatCannotStart) {
  HostProcess p(cfg_, display_);
  EXPECT_EQ(p.run_program((dir_ / "missing").string(), ""), std::nullopt);
  fs::permissions(script_, fs::perms::owner_read);
  EXPECT_EQ(p.run_program(script_, ""), std::nullopt);
  EXPECT_EQ(p.run_program("COMMAND.COM", ""), std::nullopt);  // no DOS paths without a drive map
  // The display always comes back.
  EXPECT_EQ(display_.suspends, display_.resumes);
}

TEST_F(RunProgram, KilledChildReportsItsSignal) {
  std::ofstream(script_) << "#!/bin/sh\nkill -TERM $$\n";
  HostProcess p(cfg_, display_);
  // SIGTERM is 15, so the result is 143, as a shell reports it.
  EXPECT_EQ(p.run_program(script_, ""), 128 + SIGTERM);
}

// Corvane terminated while a child runs ends the child before it goes: a
// shell that takes SIGHUP ends at once, one that ignores it is killed.
TEST_F(RunProgram, TerminatedWhileAChildRunsEndsTheChildFirst) {
  for (const char* traps : {"trap '' TERM", "trap '' HUP TERM"}) {
    SCOPED_TRACE(traps);
    const std::string pid_file = (dir_ / "child.pid").string();
    // The first round's id must not pass for the second's.
    fs::remove(pid_file);
    // The id is moved into place whole, and before the script signals its parent, so it can be
    // read once the parent is gone.
    std::ofstream(script_) << "#!/bin/sh\n"
                           << traps << "\n"
                           << "echo $$ > " << pid_file << ".tmp && mv " << pid_file << ".tmp "
                           << pid_file << "\n"
                           << "kill -TERM $PPID\n"
                           << "while :; do sleep 0.1; done\n";
    // The body runs in a separate process, so the SIGTERM that the script sends to its parent does
    // not end the test program itself.
    EXPECT_EXIT(
        {
          HostProcess p(cfg_, display_);
          p.run_program(script_, "");
          std::exit(0);  // not reached: the SIGTERM ends the process
        },
        ::testing::KilledBySignal(SIGTERM), "");
    std::ifstream in(pid_file);
    pid_t child = 0;
    ASSERT_TRUE(in >> child);
    // Signal 0 only probes. ESRCH means the child is gone and also reaped, since a zombie would
    // still be found.
    EXPECT_EQ(::kill(child, 0), -1) << "the child outlived Corvane";
    EXPECT_EQ(errno, ESRCH);
  }
}

}  // namespace
}  // namespace crv::platform
