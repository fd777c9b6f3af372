/*
 * Tests the whole start of the host side, from arguments to installed program file. Inside the
 * test process, run_setup calls setup_host and the tests read the returned exit code, texts,
 * drives and home. The last test starts the built program through the shell instead and sees
 * nothing but its exit status and what it left on disk.
 */
#include "shell/host_setup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "records/settings_fakes.h"

namespace crv::shell {
namespace {

HostSetup run_setup(std::vector<std::string> args) {
  platform::PosixHostFiles files;
  // The name goes in before any pointer is taken, since an insert can move the strings and leave
  // earlier c_str() pointers dangling.
  args.insert(args.begin(), "crv");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return setup_host(static_cast<int>(argv.size()), argv.data(), files);
}

TEST(HostSetup, EndsEarlyForHelpVersionAndBadOptions) {
  HostSetup v = run_setup({"--version"});
  EXPECT_EQ(v.exit_code, 0);
  EXPECT_TRUE(v.out_text.starts_with("Corvane (3.00a)"));
  EXPECT_TRUE(v.err_text.empty());

  HostSetup bad = run_setup({"--drive", "Q=/definitely/not/here"});
  EXPECT_EQ(bad.exit_code, kUsageExitCode);
  EXPECT_TRUE(bad.out_text.empty());
  EXPECT_NE(bad.err_text.find("/definitely/not/here"), std::string::npos);
}

TEST(HostSetup, InstallsTheProgramFileInANewHome) {
  test::TempDir tmp;
  std::filesystem::create_directory(tmp.path() / "c");
  HostSetup s =
      run_setup({"--drive", "C=" + tmp.str("c"), "--home", tmp.str("home"), "-l", "nightly"});
  ASSERT_FALSE(s.exit_code) << s.err_text;
  EXPECT_EQ(s.options.dos_tail, "-l nightly");
  EXPECT_EQ(s.home.program_dos_path, "Z:\\CRV.EXE");
  // One --drive was given but two drives come back: Z is added by the setup, and program_dos_path
  // lies on it.
  ASSERT_EQ(s.drives.size(), 2u);
  EXPECT_EQ(s.drives[1].letter, 'Z');
  EXPECT_EQ(s.program_file.action, records::ProgramFileAction::kCopied);
  EXPECT_TRUE(s.program_file.block_from_file);
  EXPECT_TRUE(std::filesystem::is_regular_file(tmp.path() / "home" / "CRV.EXE"));
}

TEST(HostSetup, TheExecutableEndsBeforeTheScreenWithTheRightCodes) {
  test::TempDir tmp;
  auto run = [](const std::string& args) {
    std::string cmd = std::string(CRV_BINARY) + " " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code itself. A run ended by a signal gives
    // -1, which matches no expected code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run("--version"), 0);
  EXPECT_EQ(run("--help"), 0);
  EXPECT_EQ(run("--no-such-option"), kUsageExitCode);
  EXPECT_EQ(run("--memory=2000"), kUsageExitCode);
  EXPECT_EQ(run("--drive=K=" + tmp.str("missing")), kUsageExitCode);
  // A drive directory that does not exist is refused, not created.
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "missing"));
  EXPECT_EQ(run("--version --home " + tmp.str("h")), 0);
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "h"));  // --version installs nothing
}

}  // namespace
}  // namespace crv::shell
