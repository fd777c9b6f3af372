/*
 * Tests how the host's command line becomes options, and what the user is told when it can't. Most
 * tests hand plain argument lists, without the program name, to parse_host_options and check the
 * outcome, the stored values and the DOS tail, which gathers the words that are no host option.
 * The directory test goes through read_host_options instead, with a C-style argv that starts with
 * the program name, because that call also looks at the real file system. The help text is the
 * reference for the manual page: option names are cut out of it and searched for in man/crv.1.
 */
#include "shell/host_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "records/settings_fakes.h"

namespace crv::shell {
namespace {

// Lets a test write the arguments in braces, even none at all. The views point at string literals,
// so they stay valid after the vector is gone.
HostOptionsResult parse(std::initializer_list<std::string_view> args) {
  std::vector<std::string_view> v(args);
  return parse_host_options(v);
}

TEST(HostOptions, AcceptedOptionsAndTheDosTail) {
  struct Case {
    std::vector<std::string_view> args;
    std::string tail;
  };
  // In the third row "--home" takes "/h" from the next argument and "--com=1=cable:x:A" carries
  // its own value, so only "a" and "b" are left and join to "a b". Words with a single dash, even
  // "-" alone, belong to the tail and keep their place.
  const Case cases[] = {
      {{}, ""},
      {{"-l", "-3", "nightly"}, "-l -3 nightly"},
      {{"--home", "/h", "a", "--com=1=cable:x:A", "b"}, "a b"},
      {{"-", "x.cvb", "--memory", "0"}, "- x.cvb"},
  };
  for (const Case& c : cases) {
    HostOptionsResult r = parse_host_options(c.args);
    EXPECT_EQ(r.outcome, OptionsOutcome::kRun) << r.text;
    EXPECT_EQ(r.options.dos_tail, c.tail);
  }
}

TEST(HostOptions, ValuesInBothForms) {
  HostOptionsResult r =
      parse({"--home=/data/crv", "--home-drive", "y:", "--drive", "c=/srv/c", "--drive=D=/srv/d",
             "--com", "2=/dev/ttyUSB0", "--lpt=4=cable:lab:B", "--memory=512", "--com=4=a=b",
             "--no-extensions"});
  ASSERT_EQ(r.outcome, OptionsOutcome::kRun) << r.text;
  const HostOptions& o = r.options;
  EXPECT_EQ(o.home, "/data/crv");
  EXPECT_EQ(o.home_drive, 'Y');
  // The letters were given as "c" and "D": both are stored in upper case, in the order given.
  EXPECT_EQ(o.drives, (std::vector<DriveOption>{{'C', "/srv/c"}, {'D', "/srv/d"}}));
  // Ports are numbered from 1 but stored from 0, so "2=" fills com[1] and "4=" fills com[3].
  EXPECT_EQ(o.com[1], "/dev/ttyUSB0");
  EXPECT_EQ(o.com[3], "a=b");  // only the first "=" separates the number
  EXPECT_FALSE(o.com[0]);
  EXPECT_EQ(o.lpt[3], "cable:lab:B");
  EXPECT_EQ(o.memory_kb, 512u);
  // A DOS paragraph is 16 bytes, so each KB holds 64 of them: 512 KB is 32768 paragraphs.
  EXPECT_EQ(o.memory_paragraphs(), 512u * 64);
  // Without --memory the result is empty, which a caller can tell apart from a given size of 0.
  EXPECT_EQ(HostOptions{}.memory_paragraphs(), std::nullopt);
  EXPECT_TRUE(o.no_extensions);
  EXPECT_FALSE(HostOptions{}.no_extensions);
  EXPECT_EQ(r.exit_code(), 0);
}

TEST(HostOptions, BadOptionsAndValuesEndWithUsageCode) {
  // Several rows sit just past a limit: COM 0 and 5 around the valid 1 to 4, or 1025 for the
  // memory. "C" and "c" count as the same drive, so the second is a duplicate. The last row shows
  // that options are still read after a tail word and that their names are case-sensitive.
  const std::vector<std::vector<std::string_view>> cases = {
      {"--bogus"},
      {"--"},
      {"--help=yes"},
      {"--home"},
      {"--home="},
      {"--drive", "C"},
      {"--drive=1=/"},
      {"--drive=CD=/"},
      {"--drive=C="},
      {"--drive=C=/a", "--drive=c=/b"},
      {"--com=0=/dev/x"},
      {"--com=5=/x"},
      {"--com=1"},
      {"--lpt=1="},
      {"--lpt=1=/a", "--lpt", "1=/b"},
      {"--memory=-1"},
      {"--memory=1025"},
      {"--memory=12k"},
      {"--memory"},
      {"--home-drive=AB"},
      {"--home-drive=1"},
      {"nightly", "--Help"},
  };
  for (const auto& args : cases) {
    HostOptionsResult r = parse_host_options(args);
    EXPECT_EQ(r.outcome, OptionsOutcome::kError) << args[0];
    EXPECT_EQ(r.exit_code(), kUsageExitCode);
    EXPECT_TRUE(r.text.starts_with("crv: ")) << r.text;
  }
}

TEST(HostOptions, HelpDocumentsEveryOptionAndVersionNamesTheProgram) {
  // Help is given even when a word for the DOS tail comes first.
  HostOptionsResult help = parse({"nightly", "--help"});
  EXPECT_EQ(help.outcome, OptionsOutcome::kHelp);
  EXPECT_EQ(help.exit_code(), 0);
  for (std::string_view name :
       {"--help", "--version", "--home DIR", "--home-drive X", "--drive X=DIR", "--com N=DEV",
        "--lpt N=DEV", "--memory KB", "--no-extensions", "--dotfiles", "-h", "CORVANE_HOME", "~/.corvane"})
    EXPECT_NE(help.text.find(name), std::string::npos) << name;

  EXPECT_EQ(parse({"-h"}).text, help.text) << "-h is --help";
  EXPECT_TRUE(parse({"--dotfiles"}).options.dotfiles);
  EXPECT_FALSE(parse({}).options.dotfiles);

  HostOptionsResult version = parse({"--version"});
  EXPECT_EQ(version.outcome, OptionsOutcome::kVersion);
  EXPECT_TRUE(version.text.starts_with("Corvane (3.00a)\nbuild ")) << version.text;
}

// Whether a bold line of the manual page (.B, .BI, .BR) names `option`
// whole (not "--home" for "--home-drive").
bool man_tags(const std::string& man, const std::string& option) {
  std::istringstream lines(man);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(".B")) continue;
    // After a partial hit the search goes on one character further, so a line that has
    // "--home-drive" first and "--home" later still counts for "--home".
    for (size_t at = line.find(option); at != std::string::npos; at = line.find(option, at + 1)) {
      const size_t after = at + option.size();
      if (after == line.size() || line[after] == ' ' || line[after] == '"') return true;
    }
  }
  return false;
}

// The manual page is written by hand: every option the help lists must be
// in it, and every exit code the help names.
TEST(HostOptions, TheManualPageDocumentsEveryOptionOfTheHelp) {
  std::ifstream in(std::string(CRV_SOURCE_DIR) + "/man/crv.1");
  ASSERT_TRUE(in) << "man/crv.1";
  std::string man((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Manual page source writes a literal hyphen as "\-". Turning each into "-" lets the names from
  // the help match as they stand.
  for (size_t at = man.find("\\-"); at != std::string::npos; at = man.find("\\-", at))
    man.replace(at, 2, "-");
  const std::string help = help_text();
  size_t options = 0;
  // Only lines indented by exactly two spaces before "--" are taken. The offset 3 skips the line
  // break and the two spaces, so "\n  --home DIR" yields "--home", cut at the blank.
  for (size_t at = help.find("\n  --"); at != std::string::npos; at = help.find("\n  --", at + 1)) {
    const size_t end = help.find_first_of(" \n", at + 3);
    const std::string name = help.substr(at + 3, end - at - 3);
    EXPECT_TRUE(man_tags(man, name)) << name;
    ++options;
  }
  // Without this floor, a change in the layout of the help could leave the loop with nothing to
  // check and the test would still pass.
  EXPECT_GE(options, 10u);
  for (const char* code : {"0", "1", "2", "3", "64", "70"})
    EXPECT_NE(man.find(std::string(".B ") + code + "\n"), std::string::npos) << "exit " << code;
}

TEST(HostOptions, DirectoryChecks) {
  test::TempDir tmp;
  std::filesystem::create_directory(tmp.path() / "c");
  std::ofstream(tmp.path() / "file") << "x";
  platform::PosixHostFiles files;
  const std::string c = tmp.str("c"), file = tmp.str("file"), missing = tmp.str("missing");

  struct Case {
    std::vector<std::string> argv;
    bool ok;
  };
  const Case cases[] = {
      {{"crv", "--drive", "C=" + c, "--home", missing}, true},  // the home is created later
      {{"crv", "--drive", "C=" + c, "--drive", "D=" + missing}, false},
      {{"crv", "--drive", "E=" + file}, false},
      {{"crv", "--home", file}, false},
      {{"crv", "--home", c}, true},
  };
  for (const Case& k : cases) {
    // The pointers lead into the strings of k.argv, which must not change until the call returns.
    std::vector<const char*> argv;
    for (const std::string& a : k.argv) argv.push_back(a.c_str());
    HostOptionsResult r = read_host_options(static_cast<int>(argv.size()), argv.data(), files);
    EXPECT_EQ(r.outcome == OptionsOutcome::kRun, k.ok) << k.argv[2] << " " << r.text;
    if (!k.ok) {
      EXPECT_EQ(r.exit_code(), kUsageExitCode);
    }
  }
}

}  // namespace
}  // namespace crv::shell
