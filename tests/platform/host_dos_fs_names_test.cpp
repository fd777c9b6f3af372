// Drives, paths, 8.3 names and searches of the host file services.

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/dos_attributes.h"
#include "platform/host_dos_fs_test_support.h"

namespace crv::platform {
namespace {

using test::HostDosFsTest;
using test::TempTree;
using Names = std::vector<std::string>;

// The host sets no order for directory entries, so lists are compared sorted. Taking the list by
// value leaves the caller's own untouched.
Names sorted(Names v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST_F(HostDosFsTest, SearchMasksAdmitHiddenSystemAndDirectoriesOnlyOnRequest) {
  tree.write("plain.txt", "p");
  tree.write("ro.txt", "r");
  tree.write("hidden.txt", "h");
  tree.write("system.sys", "s");
  tree.make_dir("sub");
  tree.make_dir("hidedir");
  ASSERT_TRUE(fs->set_attributes("RO.TXT", kAttrReadOnly | kAttrArchive));
  ASSERT_TRUE(fs->set_attributes("HIDDEN.TXT", kAttrHidden));
  ASSERT_TRUE(fs->set_attributes("SYSTEM.SYS", kAttrSystem));
  ASSERT_TRUE(fs->set_attributes("HIDEDIR", kAttrHidden));

  // Read-only and archive never keep an entry out: RO.TXT is listed even with mask 0. Hidden,
  // system and directory entries each need their bit.
  EXPECT_EQ(sorted(names("*.*", 0x00)), sorted(Names{"PLAIN.TXT", "RO.TXT"}));
  // 0x11 is directory plus read-only. HIDEDIR is still left out, because an entry needs every
  // special bit it carries to be in the mask, and hidden is missing.
  EXPECT_EQ(sorted(names("*.*", 0x11)), sorted(Names{"PLAIN.TXT", "RO.TXT", "SUB"}));
  EXPECT_EQ(sorted(names("*.*", 0x02)), sorted(Names{"PLAIN.TXT", "RO.TXT", "HIDDEN.TXT"}));
  EXPECT_EQ(sorted(names("*.*", 0x04)), sorted(Names{"PLAIN.TXT", "RO.TXT", "SYSTEM.SYS"}));
  EXPECT_EQ(sorted(names("*.*", 0x17)),
            sorted(Names{"PLAIN.TXT", "RO.TXT", "HIDDEN.TXT", "SYSTEM.SYS", "SUB", "HIDEDIR"}));
  // Volume labels: a host directory has none, even when only they are asked for.
  EXPECT_EQ(sorted(names("*.*", 0x08)), sorted(Names{"PLAIN.TXT", "RO.TXT"}));
  // All six bits are set, the volume bit among them, and the six entries made above come back with
  // no label added.
  EXPECT_EQ(names("*.*", 0x3F).size(), 6u);

  auto e = entries("*.*", 0x17);
  EXPECT_EQ(e["RO.TXT"].attr(), kAttrReadOnly | kAttrArchive);
  EXPECT_EQ(e["HIDDEN.TXT"].attr(), kAttrHidden);
  EXPECT_EQ(e["SUB"].attr(), kAttrDirectory);
  EXPECT_EQ(e["HIDEDIR"].attr(), kAttrDirectory | kAttrHidden);
  EXPECT_EQ(e["PLAIN.TXT"].attr(), kAttrArchive);
}

TEST_F(HostDosFsTest, FindBlockCarriesTheEntryAsDosLeavesIt) {
  tree.write("report.doc", std::string(1234, 'x'));
  auto h = fs->open("REPORT.DOC", OpenMode::kReadWrite);
  ASSERT_TRUE(h);
  DosStamp stamp{static_cast<uint16_t>((23 << 9) | (7 << 5) | 14),
                 static_cast<uint16_t>((9 << 11) | (5 << 5) | 3)};
  ASSERT_TRUE(fs->set_stamp(*h, stamp));
  ASSERT_TRUE(fs->close(*h));

  FindBlock dta;
  // Fills the block with a pattern first, so that any byte the search fails to write shows up in
  // the check for zeros below.
  dta.bytes.fill(0xAA);
  ASSERT_TRUE(fs->find_first("C:\\REPORT.DOC", 0x00, dta));
  EXPECT_EQ(dta.attr(), kAttrArchive);
  EXPECT_EQ(dta.time(), stamp.time);
  EXPECT_EQ(dta.date(), stamp.date);
  EXPECT_EQ(dta.size(), 1234u);
  EXPECT_EQ(dta.name(), "REPORT.DOC");
  // REPORT.DOC has ten characters, so the terminating zero and the padding start ten bytes into
  // the name field and have to reach the end of the block.
  for (size_t i = FindBlock::kNameOffset + 10; i < FindBlock::kSize; ++i)
    EXPECT_EQ(dta.bytes[i], 0) << i;
  // Running out of matches gives no more files, while a first search that finds nothing gives file
  // not found.
  EXPECT_FALSE(fs->find_next(dta));
  EXPECT_EQ(fs->last_error(), DosError::kNoMoreFiles);
  EXPECT_FALSE(fs->find_next(dta));  // stays ended

  EXPECT_FALSE(fs->find_first("NOTHERE.*", 0x17, dta));
  EXPECT_EQ(fs->last_error(), DosError::kFileNotFound);
  EXPECT_FALSE(fs->find_first("NODIR\\*.*", 0x17, dta));
  EXPECT_EQ(fs->last_error(), DosError::kPathNotFound);
}

TEST_F(HostDosFsTest, DotEntriesComeFirstInSubdirectoriesOnly) {
  tree.make_dir("util/new");
  tree.write("util/a.com", "a");
  tree.write("top.txt", "t");
  EXPECT_EQ(sorted(names("C:\\*.*", 0x10)), sorted(Names{"UTIL", "TOP.TXT"}));
  // A subdirectory lists four entries here: the two dot entries, then NEW and A.COM in whatever
  // order the host gives them.
  auto sub = names("C:\\UTIL\\*.*", 0x10);
  ASSERT_EQ(sub.size(), 4u);
  EXPECT_EQ(sub[0], ".");
  EXPECT_EQ(sub[1], "..");
  EXPECT_EQ(sorted(Names(sub.begin() + 2, sub.end())), sorted(Names{"NEW", "A.COM"}));
  EXPECT_EQ(names("C:\\UTIL\\*.*", 0x00), (Names{"A.COM"}));  // directories not asked for
  // The directory bit is set, yet the dot entries are gone: they have to match the pattern like
  // other names.
  EXPECT_EQ(names("C:\\UTIL\\A*.*", 0x10), (Names{"A.COM"}));
  auto e = entries("C:\\UTIL\\*.*", 0x10);
  EXPECT_EQ(e["."].attr(), kAttrDirectory);
  EXPECT_EQ(e[".."].attr(), kAttrDirectory);
}

TEST_F(HostDosFsTest, LongNamesAreFoundAgainThroughTheirAliases) {
  // The literal is split because a hex escape takes in every hex digit that follows, and the b of
  // the next part would count as one.
  const std::string utf8 =
      "\xC3\x9C"
      "bersicht f\xC3\xBCr M\xC3\xA4rz.txt";  // "Übersicht für März.txt"
  tree.write(utf8, "long");
  tree.write("My Document.html", "doc");
  tree.write("caf\xC3\xA9.txt", "cafe");
  // Names come back in the DOS code page: the first letter of the long German name is 0x9A and the
  // accented e is 0x82. The name with the accent fits 8.3 once converted and needs no number,
  // while My Document.html loses its space, is cut to six letters and gets ~1, with the extension
  // cut to HTM.
  auto listed = names("*.*", 0x17);
  EXPECT_EQ(sorted(listed), sorted(Names{"\x9A"
                                         "BERSI~1.TXT",
                                         "MYDOCU~1.HTM", "CAF\x82.TXT"}));

  EXPECT_EQ(read_file("\x9A"
                      "BERSI~1.TXT"),
            "long");
  EXPECT_EQ(read_file("mydocu~1.htm"), "doc");  // case does not matter
  EXPECT_EQ(read_file("CAF\x82.TXT"), "cafe");

  // The same names on every read and from a fresh instance.
  EXPECT_EQ(names("*.*", 0x17), listed);
  // Programs may keep an alias between runs, so a fresh instance has to give the same names as the
  // one before it.
  reopen();
  EXPECT_EQ(names("*.*", 0x17), listed);

  // The alias leads to the long host name, which the rename replaces as a whole; the new name is
  // stored in lower case.
  ASSERT_TRUE(fs->rename("MYDOCU~1.HTM", "DOC.HTM"));
  EXPECT_TRUE(tree.exists("doc.htm"));
  EXPECT_FALSE(tree.exists("My Document.html"));
  ASSERT_TRUE(
      fs->remove("\x9A"
                 "BERSI~1.TXT"));
  EXPECT_FALSE(tree.exists(utf8));
}

TEST_F(HostDosFsTest, CreatedNamesAreLowerCaseAndExistingNamesAreReused) {
  ASSERT_TRUE(write_file("NEW.TXT", "one"));
  ASSERT_TRUE(fs->make_dir("SubDir"));
  EXPECT_TRUE(tree.exists("new.txt"));
  EXPECT_TRUE(tree.exists("subdir"));

  tree.write("Data.BIN", "old contents");
  ASSERT_TRUE(write_file("data.bin", "new"));
  // The call gave data.bin, but the file that differs only in case is taken over with its host
  // spelling. On a case-sensitive host, a second file would otherwise appear beside it.
  EXPECT_EQ(tree.read("Data.BIN"), "new");
  EXPECT_FALSE(tree.exists("data.bin"));

  EXPECT_FALSE(fs->make_dir("NEW.TXT"));  // the name is taken
  EXPECT_EQ(fs->last_error(), DosError::kAccessDenied);
  EXPECT_FALSE(fs->make_dir("SUBDIR"));
}

TEST_F(HostDosFsTest, NoPathLeavesTheDrive) {
  TempTree outside;
  outside.write("secret.txt", "secret");
  tree.make_dir("inner");
  tree.write("inner/x.txt", "x");
  // The first three links lead off the drive: two to directories and one to a file. The last two
  // stay within it, and only those may be listed and followed.
  ASSERT_EQ(symlink(outside.root().c_str(), tree.path("away").c_str()), 0);
  ASSERT_EQ(symlink("/etc", tree.path("etc").c_str()), 0);
  ASSERT_EQ(symlink(outside.path("secret.txt").c_str(), tree.path("leak.txt").c_str()), 0);
  ASSERT_EQ(symlink("inner", tree.path("within").c_str()), 0);
  ASSERT_EQ(symlink("inner/x.txt", tree.path("x.lnk").c_str()), 0);

  // Links off the drive are not shown and do not lead anywhere.
  EXPECT_EQ(sorted(names("*.*", 0x17)), sorted(Names{"INNER", "WITHIN", "X.LNK"}));
  EXPECT_FALSE(fs->change_dir("AWAY"));
  EXPECT_EQ(fs->last_error(), DosError::kPathNotFound);
  EXPECT_FALSE(fs->change_dir("ETC"));
  EXPECT_FALSE(read_file("AWAY\\SECRET.TXT"));
  EXPECT_FALSE(read_file("LEAK.TXT"));
  EXPECT_FALSE(fs->create("LEAK.TXT", 0));  // nor is a new file made through one
  // Creating truncates an existing file, so a create that followed the link would have emptied
  // this one.
  EXPECT_EQ(outside.read("secret.txt"), "secret");
  EXPECT_FALSE(fs->get_attributes("ETC\\PASSWD"));

  // Climbing above the root and host paths stay inside.
  ASSERT_TRUE(fs->change_dir("INNER"));
  // The current directory is one level deep: the first step up reaches the root and the second
  // would leave it. The path is refused there and not held at the root.
  EXPECT_FALSE(read_file("..\\..\\etc\\passwd"));
  EXPECT_EQ(fs->last_error(), DosError::kPathNotFound);
  EXPECT_FALSE(fs->change_dir("..\\.."));
  EXPECT_FALSE(read_file("/etc/passwd"));  // "/" is a DOS separator: C:\ETC\PASSWD
  EXPECT_FALSE(fs->find_first(outside.root(), 0x17, *std::make_unique<FindBlock>()));

  // Links that stay on the drive are followed.
  EXPECT_EQ(read_file("\\WITHIN\\X.TXT"), "x");
  EXPECT_EQ(read_file("\\X.LNK"), "x");
  // None of the refused directory changes above moved the current directory.
  EXPECT_EQ(fs->current_dir(0), "INNER");
}

TEST_F(HostDosFsTest, ALinkSwappedInAfterTheCheckLeadsNowhere) {
  TempTree outside;
  outside.write("x.txt", "outside");
  tree.make_dir("inner");
  tree.write("inner/x.txt", "inside");
  bool swapped = false;
  // Just before the file is opened, its directory becomes a link off the drive.
  fs->set_fault_hook([&](HostOp op, const std::string&) {
    if (op == HostOp::kOpen && !swapped) {
      // The flag lets the swap happen once, as further opens may run through the hook and the
      // second rename would find a link in place of the directory.
      swapped = true;
      std::filesystem::rename(tree.path("inner"), tree.path("moved"));
      std::filesystem::create_directory_symlink(outside.root(), tree.path("inner"));
    }
    // Returning 0 lets the real open go ahead, so the refusal has to come from how the file
    // services open the path. The directory behind the link has an x.txt too, so a missing file
    // cannot explain it.
    return 0;
  });
  EXPECT_FALSE(fs->open("INNER\\X.TXT", OpenMode::kRead));
  // Without this the test could pass because the open failed before it reached the hook.
  EXPECT_TRUE(swapped);
}

TEST_F(HostDosFsTest, DrivesKeepTheirOwnCurrentDirectories) {
  TempTree d_tree;
  DriveMap map = tree.drives();
  // set returns an error text or nothing, so an empty result means success. The letter may be
  // lower case.
  ASSERT_FALSE(map.set('d', d_tree.root()));
  EXPECT_TRUE(map.set('1', d_tree.root()).has_value());
  // E: stays unmapped after this failure, and the checks below rely on that.
  EXPECT_TRUE(map.set_from_option("E=/no/such/dir").has_value());
  fs = std::make_unique<HostDosFs>(map);
  tree.make_dir("util");
  d_tree.make_dir("games/old");
  d_tree.write("games/old/pac.exe", "pac");

  EXPECT_EQ(fs->current_drive(), 2);
  EXPECT_TRUE(fs->drive_exists(3));
  EXPECT_FALSE(fs->drive_exists(4));
  ASSERT_TRUE(fs->change_dir("D:\\GAMES\\OLD"));
  // current_dir counts from 1 for A: and takes 0 for the current drive, so D: is 4. current_drive,
  // drive_exists and select_drive count from 0, and there D: is 3.
  EXPECT_EQ(fs->current_dir(0), "");  // C: is still current, in its root
  EXPECT_EQ(fs->current_dir(4), "GAMES\\OLD");
  EXPECT_EQ(read_file("D:PAC.EXE"), "pac");  // relative to D:'s own directory

  // Selecting an unmapped drive reports no error. The caller learns of the failure by asking for
  // the current drive, which is still 2.
  EXPECT_EQ(fs->select_drive(4), 5);  // E: is not mapped; DOS counts at least five letters
  EXPECT_EQ(fs->current_drive(), 2);
  fs->select_drive(3);
  EXPECT_EQ(fs->current_drive(), 3);
  EXPECT_EQ(fs->current_dir(0), "GAMES\\OLD");
  EXPECT_EQ(read_file("PAC.EXE"), "pac");
  ASSERT_TRUE(fs->change_dir("..\\"));
  EXPECT_EQ(fs->current_dir(0), "GAMES");
  EXPECT_FALSE(fs->change_dir("E:\\"));
  EXPECT_EQ(fs->last_error(), DosError::kInvalidDrive);
  EXPECT_FALSE(fs->current_dir(5));
  EXPECT_FALSE(fs->free_space(5));
  EXPECT_EQ(fs->last_error(), DosError::kInvalidDrive);
}

TEST_F(HostDosFsTest, TheDeepestDriveHoldsAHostPath) {
  tree.make_dir("home/.corvane");
  DriveMap map = tree.drives();
  ASSERT_FALSE(map.set('Z', tree.path("home/.corvane")));
  // This path lies below both the root of C: and the root of Z:. The longer root wins, so the
  // answer is 25, which is Z:.
  EXPECT_EQ(map.drive_of(tree.path("home/.corvane/CRV.EXE")), 25);
  // The name begins with the text of Z:'s root but is another directory, so it falls to C:.
  EXPECT_EQ(map.drive_of(tree.path("home/.corvanex")), 2);
  EXPECT_EQ(map.drive_of(tree.root()), 2);
  EXPECT_FALSE(map.drive_of("/"));
  // Paths are compared by whole parts: /a/b/c lies under /a/b, but /a/bc does not. The host root
  // already ends in a separator, and everything lies under it.
  EXPECT_TRUE(host_path_under("/a/b/c", "/a/b"));
  EXPECT_FALSE(host_path_under("/a/bc", "/a/b"));
  EXPECT_TRUE(host_path_under("/anything", "/"));
  fs = std::make_unique<HostDosFs>(map);
  tree.write("home/.corvane/crv.exe", "MZ");
  EXPECT_EQ(fs->dos_path_of(tree.path("home/.corvane/crv.exe")), "Z:\\CRV.EXE");
  EXPECT_EQ(fs->dos_path_of(tree.path("home")), "C:\\HOME");
}

TEST_F(HostDosFsTest, StartsInTheHostDirectoryWhenItLiesOnADrive) {
  tree.make_dir("projects/Long Project Name");
  DriveMap map = tree.drives();
  map.start_dir = tree.path("projects/Long Project Name");
  fs = std::make_unique<HostDosFs>(map);
  EXPECT_EQ(fs->current_drive(), 2);
  // The host directory is turned into its DOS path, so the long part shows up as its alias.
  // host_path_of leads from that alias back to the full name.
  EXPECT_EQ(fs->current_dir(0), "PROJECTS\\LONGPR~1");
  EXPECT_EQ(fs->dos_path_of(tree.path("projects")), "C:\\PROJECTS");
  EXPECT_EQ(fs->host_path_of("C:\\PROJECTS\\LONGPR~1"), tree.path("projects/Long Project Name"));

  TempTree elsewhere;
  map.start_dir = elsewhere.root();
  fs = std::make_unique<HostDosFs>(map);
  // A start directory off every drive is not an error; the session begins in the root instead.
  EXPECT_EQ(fs->current_dir(0), "");
  EXPECT_FALSE(fs->dos_path_of(elsewhere.root()));
}

TEST_F(HostDosFsTest, ChangesMadeOnTheHostShowAtTheNextSearch) {
  tree.write("a.txt", "a");
  EXPECT_EQ(names("*.*", 0), (Names{"A.TXT"}));
  tree.write("b.txt", "b");
  // Both changes go past the file services, so the second search is right only if it looks at the
  // host again and does not reuse its first listing.
  std::filesystem::remove(tree.path("a.txt"));
  EXPECT_EQ(names("*.*", 0), (Names{"B.TXT"}));
}

// A file can change without its directory changing: size, attributes and
// read-only are read afresh by every search, whatever was read before.
TEST_F(HostDosFsTest, EntryDetailsChangedOnTheHostShowAtTheNextSearch) {
  for (const char* name : {"grow.txt", "mark.txt", "lock.txt", "d.txt", "e.txt", "f.txt"})
    tree.write(name, "x");
  ASSERT_EQ(symlink("grow.txt", tree.path("grow.lnk").c_str()), 0);
  auto before = entries("*.*", 0x17);
  ASSERT_EQ(before.size(), 7u);
  // The size is that of the file the link leads to, 1 byte; the link itself would count 8, the
  // length of its target's name.
  EXPECT_EQ(before["GROW.LNK"].size(), 1u);
  EXPECT_EQ(before["MARK.TXT"].attr(), kAttrArchive);

  tree.write("grow.txt", "longer");
  ASSERT_EQ(chmod(tree.path("lock.txt").c_str(), 0444), 0);
  // The host may refuse extended attributes here, so the checks that need them run only if this
  // succeeds. The length 4 leaves out the terminating zero.
  const bool xattrs =
      setxattr(tree.path("mark.txt").c_str(), kDosAttribXattr, "0x02", 4, 0) == 0;
  auto after = entries("*.*", 0x17);
  EXPECT_EQ(after["GROW.TXT"].size(), 6u);
  EXPECT_EQ(after["GROW.LNK"].size(), 6u);
  EXPECT_EQ(after["LOCK.TXT"].attr(), kAttrReadOnly | kAttrArchive);
  if (xattrs) {
    EXPECT_EQ(after["MARK.TXT"].attr(), kAttrHidden);
    // Of seven entries one has just become hidden, and mask 0 leaves it out.
    EXPECT_EQ(names("*.*", 0).size(), 6u);  // hidden now, left out
    ASSERT_EQ(removexattr(tree.path("mark.txt").c_str(), kDosAttribXattr), 0);
    // With the stored value gone, the attributes fall back to the rule for plain files.
    EXPECT_EQ(entries("*.*", 0x17)["MARK.TXT"].attr(), kAttrArchive);
  }
}

TEST_F(HostDosFsTest, SearchesAreBoundedAndTheOldestGivesWay) {
  tree.write("a.txt", "a");
  tree.write("b.txt", "b");
  FindBlock first;
  ASSERT_TRUE(fs->find_first("*.*", 0, first));
  // As many searches as can be held at once are started after the first, so the last of them needs
  // the slot of the oldest.
  std::vector<FindBlock> others(HostDosFs::kMaxSearches);
  for (auto& dta : others) ASSERT_TRUE(fs->find_first("*.*", 0, dta));
  EXPECT_FALSE(fs->find_next(first));  // its slot went to a later search
  EXPECT_EQ(fs->last_error(), DosError::kNoMoreFiles);
  // Two files match, and this search has handed out one of them, so another is left. That shows
  // the newest search kept its place.
  EXPECT_TRUE(fs->find_next(others.back()));
  FindBlock forged;
  // A block is the caller's memory and may hold anything, so one that no search filled in has to
  // end quietly with a refusal.
  forged.bytes.fill(0xFF);
  EXPECT_FALSE(fs->find_next(forged));
}

TEST_F(HostDosFsTest, RenameMovesFilesWithinADriveButNeverOverAnotherName) {
  TempTree d_tree;
  DriveMap map = tree.drives();
  map.set('D', d_tree.root());
  fs = std::make_unique<HostDosFs>(map);
  tree.make_dir("dest");
  tree.make_dir("olddir");
  tree.write("a.txt", "a");
  tree.write("b.txt", "b");

  EXPECT_FALSE(fs->rename("A.TXT", "B.TXT"));
  EXPECT_EQ(fs->last_error(), DosError::kAccessDenied);
  // Names match without regard to case, so the target is the file itself. A rename can therefore
  // not change the case of a name.
  EXPECT_FALSE(fs->rename("A.TXT", "a.txt"));  // the same name counts as taken
  EXPECT_FALSE(fs->rename("A.TXT", "D:\\A.TXT"));
  EXPECT_EQ(fs->last_error(), DosError::kNotSameDevice);
  EXPECT_FALSE(fs->rename("NONE.TXT", "X.TXT"));
  EXPECT_EQ(fs->last_error(), DosError::kFileNotFound);

  ASSERT_TRUE(fs->rename("A.TXT", "DEST\\MOVED.TXT"));
  EXPECT_EQ(tree.read("dest/moved.txt"), "a");
  // The refused rename above must not have touched the file whose name was taken.
  EXPECT_EQ(tree.read("b.txt"), "b");

  // Directories are renamed in place only.
  EXPECT_FALSE(fs->rename("OLDDIR", "DEST\\OLDDIR"));
  ASSERT_TRUE(fs->rename("OLDDIR", "NEWDIR"));
  EXPECT_TRUE(tree.exists("newdir"));
  ASSERT_TRUE(fs->change_dir("NEWDIR"));
  EXPECT_FALSE(fs->rename("\\NEWDIR", "\\INUSE"));  // the current directory is in use
}

TEST_F(HostDosFsTest, DirectoriesAreMadeAndRemovedAsDosDoes) {
  ASSERT_TRUE(fs->make_dir("A"));
  ASSERT_TRUE(fs->make_dir("A\\B"));
  EXPECT_FALSE(fs->make_dir("X\\Y"));
  EXPECT_EQ(fs->last_error(), DosError::kPathNotFound);
  EXPECT_FALSE(fs->remove_dir("A"));  // not empty
  EXPECT_EQ(fs->last_error(), DosError::kAccessDenied);
  ASSERT_TRUE(fs->change_dir("A\\B"));
  EXPECT_FALSE(fs->remove_dir("\\A\\B"));
  EXPECT_EQ(fs->last_error(), DosError::kCurrentDirectory);
  // Leaving the directory lifts the refusal, and B is then found relative to A.
  ASSERT_TRUE(fs->change_dir(".."));
  ASSERT_TRUE(fs->remove_dir("B"));
  EXPECT_FALSE(tree.exists("a/b"));
  EXPECT_FALSE(fs->remove_dir("\\"));
  tree.write("file.txt", "f");
  // Given a file, remove_dir answers path not found, whereas remove given a directory answers
  // access denied.
  EXPECT_FALSE(fs->remove_dir("\\FILE.TXT"));
  EXPECT_EQ(fs->last_error(), DosError::kPathNotFound);
  EXPECT_FALSE(fs->remove("\\A"));  // delete takes files only
  EXPECT_EQ(fs->last_error(), DosError::kAccessDenied);
}

TEST(DosDiskFree, ClustersGrowUntilTheDriveCountsInSixteenBits) {
  constexpr uint64_t kMiB = 1 << 20;
  struct Case {
    uint64_t total, free;
    uint16_t spc, total_clusters, free_clusters;
  } cases[] = {
      {10 * kMiB, 3 * kMiB + 700, 1, 20480, 6145},         // small: one sector per cluster
      {32 * kMiB, 32 * kMiB, 2, 32768, 32768},             // just past 65535 sectors
      {1000 * kMiB, 900 * kMiB, 32, 64000, 57600},         // 16 KiB clusters
      {2047 * kMiB, 2047 * kMiB, 64, 65504, 65504},        // 32 KiB clusters, still exact
      {500000 * kMiB, 400000 * kMiB, 64, 0xFFFF, 0xFFFF},  // held at the most
      {0, 0, 1, 0, 0},
  };
  for (const auto& c : cases) {
    // The sectors per cluster double until the total fits into 16 bits: 32 MiB are 65536 sectors,
    // one too many, so two per cluster give 32768. The free count uses the same cluster size and
    // rounds down: 3 MiB and 700 bytes are 6144 sectors and one more.
    DiskFree f = dos_disk_free(c.total, c.free);
    EXPECT_EQ(f.bytes_per_sector, 512);
    EXPECT_EQ(f.sectors_per_cluster, c.spc) << c.total;
    EXPECT_EQ(f.total_clusters, c.total_clusters) << c.total;
    EXPECT_EQ(f.available_clusters, c.free_clusters) << c.total;
  }
  // At the upper limit 64 sectors of 512 bytes times 65535 clusters make 2147450880 bytes, just
  // below 2 GiB, however large the drive is.
  DiskFree most = dos_disk_free(1ull << 40, 1ull << 40);
  EXPECT_EQ(uint32_t{most.sectors_per_cluster} * most.bytes_per_sector * most.available_clusters,
            2147450880u);
}

TEST_F(HostDosFsTest, FreeSpaceOfTheDriveIsTheHostsInTheDosForm) {
  // Other programs may write meanwhile: the answer must lie between what the
  // host reports just before and just after.
  uint64_t before = std::filesystem::space(tree.root()).available;
  auto free = fs->free_space(0);
  uint64_t after = std::filesystem::space(tree.root()).available;
  ASSERT_TRUE(free);
  auto total = std::filesystem::space(tree.root()).capacity;
  // The cluster size follows from the total alone, so the free figure passed here does not affect
  // the two fields compared below.
  DiskFree same_drive = dos_disk_free(total, before);
  EXPECT_EQ(free->sectors_per_cluster, same_drive.sectors_per_cluster);
  EXPECT_EQ(free->total_clusters, same_drive.total_clusters);
  uint64_t cluster = uint64_t{free->sectors_per_cluster} * free->bytes_per_sector;
  uint64_t most = cluster * 0xFFFF;
  uint64_t shown = cluster * free->available_clusters;
  EXPECT_LE(shown, std::min(std::max(before, after), most));
  // Rounding down to whole clusters loses less than one cluster, so adding one has to reach the
  // lower of the two host figures, unless the highest DOS count was hit first.
  EXPECT_GE(shown + cluster, std::min(std::min(before, after), most));
  // free_space takes 0 for the current drive and otherwise counts from 1, so 3 is C:, the same
  // drive as above.
  auto by_letter = fs->free_space(3);  // C: by its number
  ASSERT_TRUE(by_letter);
  EXPECT_EQ(by_letter->total_clusters, free->total_clusters);
}

}  // namespace
}  // namespace crv::platform

namespace crv::test {
namespace {

// Host dot-files (~/.ssh, ~/.bashrc) are out of reach through the drives
// unless the user asks for them: not listed, not opened, not erased.
TEST_F(HostDosFsTest, HostDotNamesAreOutOfReachUnlessAskedFor) {
  tree.make_dir(".ssh");
  tree.write(".ssh/id_rsa", "secret");
  tree.write(".bashrc", "rc");
  tree.write("plain.txt", "x");
  // The mask asks for hidden, system and directory entries, so the dot-names are missing because
  // of the drive's setting and not because of the mask.
  const uint8_t all = platform::kAttrHidden | platform::kAttrSystem | platform::kAttrDirectory;
  EXPECT_EQ(names("C:\\*.*", all), (std::vector<std::string>{"PLAIN.TXT"}));
  // Tries the forms a guessed DOS name could take, with the dot dropped or turned into an
  // underscore, both for a file and for a directory on the way.
  for (std::string_view path : {"C:\\BASHRC", "C:\\_BASHRC", "C:\\SSH\\ID_RSA", "C:\\_SSH\\ID_RSA"})
    EXPECT_FALSE(fs->open(path, platform::OpenMode::kRead)) << path;

  platform::DriveMap shown = tree.drives();
  shown.show_dotfiles = true;
  fs = std::make_unique<platform::HostDosFs>(shown);
  const std::vector<std::string> listed = names("C:\\*.*", all);
  // With the setting on, the same mask lists both dot-names beside the plain file.
  EXPECT_EQ(listed.size(), 3u);
  EXPECT_TRUE(tree.exists(".bashrc") && tree.exists(".ssh/id_rsa"));
}

}  // namespace
}  // namespace crv::test
