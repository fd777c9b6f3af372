/*
 * Checks how the home directory is chosen, how it becomes a DOS path on a mapped drive, and how it
 * is created on the host. The earlier tests pass literal paths and drive lists and compare the
 * results, with no directories made. The last one runs prepare_home on real directories under a
 * temporary root, so creation, placement and the error text are seen together.
 */
#include "shell/corvane_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "records/settings_fakes.h"

namespace crv::shell {
namespace {

TEST(CorvaneHome, ChoiceOrder) {
  using O = std::optional<std::string>;
  EXPECT_EQ(choose_home_dir(O("/opt"), O("/env"), O("/u")), "/opt");
  EXPECT_EQ(choose_home_dir(O(), O("/env"), O("/u")), "/env");
  EXPECT_EQ(choose_home_dir(O(), O(""), O("/u")), "/u/.corvane");
  // The trailing slash of the user's directory is not doubled in the result.
  EXPECT_EQ(choose_home_dir(O(), O(), O("/u/")), "/u/.corvane");
  EXPECT_EQ(choose_home_dir(O(), O(), O()), std::nullopt);
}

TEST(CorvaneHome, DefaultDriveCIsTheUserHome) {
  HostOptions o;
  o.drives = {{'D', "/d"}};
  // Vector equality also fixes the order: the added C comes after the drives given. A C that is
  // already mapped stays as it is.
  EXPECT_EQ(mapped_drives(o, "/home/u"), (std::vector<DriveOption>{{'D', "/d"}, {'C', "/home/u"}}));
  o.drives = {{'C', "/c"}};
  EXPECT_EQ(mapped_drives(o, "/home/u"), (std::vector<DriveOption>{{'C', "/c"}}));
}

TEST(CorvaneHome, PlacementAmongTheMappedDrives) {
  // R covers the whole host tree and D lies inside C, so a home can be under several drives at
  // once. An own drive is then needed only when a name has no DOS form.
  const std::vector<DriveOption> drives = {{'C', "/home/u"}, {'D', "/home/u/work"}, {'R', "/"}};
  struct Case {
    const char* home;
    char letter;
    const char* dos_dir;  // nullptr: no placement
    // Not checked in rows without a placement, as the loop moves on first.
    bool own_drive;
  };
  const Case cases[] = {
      {"/home/u/.corvane", 'Z', "Z:\\", true},  // ".corvane" has no DOS name
      {"/home/u/crv", 'Z', "C:\\CRV\\", false},
      {"/home/u/work/Crv.Dat", 'Z', "D:\\CRV.DAT\\",
       false},  // the nearer drive gives the shorter path
      {"/home/u/work", 'Z', "D:\\", false},
      {"/srv/crv", 'Y', "R:\\SRV\\CRV\\", false},
      {"/home/u/.corvane", 'D', nullptr, false},  // the letter is taken
      {"/home/u/.corvane", 'R', nullptr, false},
  };
  for (const Case& c : cases) {
    auto p = place_home(c.home, drives, c.letter);
    if (!c.dos_dir) {
      EXPECT_FALSE(p) << c.home;
      continue;
    }
    ASSERT_TRUE(p) << c.home;
    EXPECT_EQ(p->dos_dir, c.dos_dir) << c.home;
    // dos_dir ends in a backslash even at a drive root, so the program name is simply appended.
    EXPECT_EQ(p->program_dos_path, std::string(c.dos_dir) + "CRV.EXE");
    EXPECT_EQ(p->own_drive.has_value(), c.own_drive) << c.home;
    if (p->own_drive) {
      EXPECT_EQ(p->own_drive->letter, c.letter);
      EXPECT_EQ(p->own_drive->dir, c.home);
    }
  }
  // Under "/" alone: a name on the way that is no 8.3 name, and a DOS path too long.
  const std::vector<DriveOption> root = {{'R', "/"}};
  EXPECT_TRUE(place_home("/a/longer_than_8/x", root, 'Z')->own_drive);
  // "R:\AAAAAAAA\...\FFFFFFFF\CRV.EXE" is exactly 64 characters.
  EXPECT_FALSE(
      place_home("/aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff", root, 'Z')->own_drive);
  // One more level adds "\G", which makes 66 characters, so the home gets its own drive.
  EXPECT_TRUE(
      place_home("/aaaaaaaa/bbbbbbbb/cccccccc/dddddddd/eeeeeeee/ffffffff/g", root, 'Z')->own_drive);
  // A drive root that merely shares a prefix does not contain the home.
  EXPECT_TRUE(
      place_home("/home/user2/crv", std::vector<DriveOption>{{'C', "/home/user"}}, 'Z')->own_drive);
}

TEST(CorvaneHome, PlainNames) {
  for (const char* ok : {"A", "CRV", "crv.exe", "ABCDEFGH.TXT", "X~1", "A-B_C.$$$"})
    EXPECT_TRUE(is_plain_83_name(ok)) << ok;
  // Among these are a nine-letter name, a four-letter extension, a dot with nothing after it and a
  // second dot.
  for (const char* bad : {"", ".corvane", "ABCDEFGHI", "A.TEXT", "A.", "A B", "A.B.C", "a+b", "é"})
    EXPECT_FALSE(is_plain_83_name(bad)) << bad;
}

TEST(CorvaneHome, PrepareCreatesTheHomeAndPlacesIt) {
  test::TempDir tmp;
  platform::PosixHostFiles files;
  std::filesystem::create_directory(tmp.path() / "c");
  HostOptions o;
  o.home = tmp.str("c/nested/crvhome");
  std::vector<DriveOption> drives = {{'C', tmp.str("c")}};

  HomeResult r = prepare_home(files, o, drives);
  // Fatal on failure, because the lines below dereference the placement.
  ASSERT_TRUE(r.placement) << r.error;
  EXPECT_TRUE(std::filesystem::is_directory(tmp.path() / "c/nested/crvhome"));
  EXPECT_EQ(r.placement->dos_dir, "C:\\NESTED\\CRVHOME\\");
  EXPECT_EQ(r.placement->host_dir,
            std::filesystem::canonical(tmp.path() / "c/nested/crvhome").string());

  // Outside the drives: its own drive, with the letter asked for.
  o.home = tmp.str("elsewhere");
  o.home_drive = 'H';
  r = prepare_home(files, o, drives);
  ASSERT_TRUE(r.placement) << r.error;
  // The home is the root of its own drive, so no directory stands before the program name.
  EXPECT_EQ(r.placement->program_dos_path, "H:\\CRV.EXE");
  ASSERT_TRUE(r.placement->own_drive);
  EXPECT_EQ(r.placement->own_drive->letter, 'H');

  // A home that cannot be created (a file is in the way).
  std::filesystem::create_directory(tmp.path() / "blocked");
  { std::ofstream(tmp.path() / "blocked/f") << "x"; }
  // "f" is a regular file, so creating a directory below it fails whatever the user's permissions.
  o.home = tmp.str("blocked/f/home");
  r = prepare_home(files, o, drives);
  EXPECT_FALSE(r.placement);
  EXPECT_NE(r.error.find("cannot create"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace crv::shell
