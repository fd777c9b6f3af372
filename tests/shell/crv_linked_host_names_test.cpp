// Two build/crv processes on the emulated cable copy a directory of Linux
// files: between two Corvanes the names, permission bits and modification
// times arrive as they are; with one side started --no-extensions the copy
// is the documented one (8.3 names, DOS times, the host's default mode).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/tmux_pair.h"

namespace crv::shell {
namespace {

using test::line_of;
using test::TmuxPair;
using test::TmuxPane;

struct Source {
  const char* path;  // below a/drive
  mode_t mode;
  timespec mtime;
  const char* content;  // nullptr: a directory
};

// Made in this order; each directory's time is set after what it holds.
const Source kSources[] = {
    {"Share Out/My Holiday Photos 2025.jpeg", 0640, {1700000001, 123456789}, "jpeg bytes"},
    {"Share Out/Project Notes/r\xc3\xa9sum\xc3\xa9.txt", 0604, {1600000003, 987654321}, "cv\n"},
    {"Share Out/Project Notes/build.sh", 0755, {1650000005, 5}, "#!/bin/sh\necho hi\n"},
    {"Share Out/Project Notes", 0750, {1690000007, 700000001}, nullptr},
    {"Share Out", 0705, {1680000009, 999999999}, nullptr},
};

class CrvLinkedHostNames : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    pair.tree.make_dir("a/drive/Share Out/Project Notes");
    for (const Source& s : kSources) {
      const std::string p = pair.tree.path(std::string("a/drive/") + s.path);
      if (s.content) pair.tree.write(std::string("a/drive/") + s.path, s.content);
      ASSERT_EQ(::chmod(p.c_str(), s.mode), 0) << p;
      const timespec times[2] = {{0, UTIME_OMIT}, s.mtime};
      ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0) << p;
    }
    pair.tree.write("b/drive/OTHER.TXT", "other\r\n");
  }

  // Both programs, b with `b_args`; linked, then the cursor entry of a (the
  // only one: "Share Out") copied to b.
  void copy(const std::string& b_args) {
    a = std::make_unique<TmuxPane>(80, 25, pair.command('a'), "a");
    b = std::make_unique<TmuxPane>(80, 25, pair.command('b', b_args), "b");
    ASSERT_TRUE(a->wait_for_text("OTHER   .TXT", screen)) << screen;
    ASSERT_TRUE(b->wait_for_text("SHAREO~1", screen)) << screen;
    // At once: a copy begun as the link comes up settles the extension first.
    a->send_keys("c");
    ASSERT_TRUE(a->wait_for_text("Copy complete.", screen, std::chrono::seconds(60))) << screen;
    copy_screen = screen;
    ASSERT_TRUE(b->wait_for_text("Copy complete.", screen, std::chrono::seconds(60))) << screen;
  }

  static struct stat stat_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
  }

  TmuxPair pair;
  std::unique_ptr<TmuxPane> a;
  std::unique_ptr<TmuxPane> b;
  std::string screen;
  std::string copy_screen;
};

TEST_F(CrvLinkedHostNames, NamesModesAndTimesArriveExactBetweenTwoCorvanes) {
  copy("");
  for (const Source& s : kSources) {
    const std::string to = pair.tree.path(std::string("b/drive/") + s.path);
    const struct stat from = stat_of(pair.tree.path(std::string("a/drive/") + s.path));
    const struct stat got = stat_of(to);
    EXPECT_EQ(got.st_mode & 07777, s.mode) << to;
    EXPECT_EQ(got.st_mode & 07777, from.st_mode & 07777) << to;
    EXPECT_EQ(got.st_mtim.tv_sec, s.mtime.tv_sec) << to;
    EXPECT_EQ(got.st_mtim.tv_nsec, s.mtime.tv_nsec) << to;
    if (s.content) {
      EXPECT_EQ(pair.tree.read(std::string("b/drive/") + s.path), s.content) << to;
    }
  }
  EXPECT_FALSE(pair.tree.exists("b/drive/shareo~1"));
  // The screens name the files by their host names.
  EXPECT_NE(copy_screen.find("Ready to send C:\\SHAREO~1\\My Holiday Photos 2025.jpeg"),
            std::string::npos)
      << copy_screen;
  EXPECT_NE(screen.find("Receiving C:\\SHAREO~1\\PROJEC~1\\build.sh"), std::string::npos) << screen;
}

TEST_F(CrvLinkedHostNames, WithNoExtensionsOnOneSideTheCopyIsTheDosOne) {
  copy("--no-extensions");
  EXPECT_FALSE(pair.tree.exists("b/drive/Share Out"));
  const std::string photo = pair.tree.path("b/drive/shareo~1/myholi~1.jpe");
  const std::string script = pair.tree.path("b/drive/shareo~1/projec~1/build.sh");
  EXPECT_EQ(pair.tree.read("b/drive/shareo~1/myholi~1.jpe"), "jpeg bytes");
  for (const std::string& p : {photo, script}) {
    const struct stat st = stat_of(p);
    EXPECT_EQ(st.st_mtim.tv_nsec, 0) << p;  // the DOS time: two-second steps
    EXPECT_EQ(st.st_mtim.tv_sec % 2, 0) << p;
    EXPECT_EQ(st.st_mode & 0111, 0u) << p;  // the x bits do not cross
  }
}

}  // namespace
}  // namespace crv::shell
