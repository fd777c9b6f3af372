#include "commands/xport.h"

#include <gtest/gtest.h>

#include "copy_fixture.h"

namespace crv::commands {
namespace {

using testing::CopyRig;

// Left window C:\SRC holds the path file; right window D:\DST (Local).
class Xport : public ::testing::Test, public CopyRig {
 protected:
  void SetUp() override {
    c_tree.make_dir("a");
    c_tree.make_dir("b/c");
    c_tree.write("a/one.txt", "first file");
    c_tree.write("b/two.doc", "second file, longer");
    c_tree.write("b/c/three.dat", "third");
    c_tree.write("src/list.pth", "c:\\a\\one.txt\r\nC:\\B\\TWO.DOC\tC:\\B\\C\\THREE.DAT\r\n");
    settings.generate_report = shell::kYes;
    read_listings();
  }
  XportState xs;
};

TEST_F(Xport, ScatteredFilesGoIntoOneDirectoryAndImportPutsThemBack) {
  ASSERT_TRUE(local_xport(ctx, xs, "LIST.PTH"));
  EXPECT_FALSE(xs.exporting);
  EXPECT_EQ(d_tree.read("dst/one.txt"), "first file");
  EXPECT_EQ(d_tree.read("dst/two.doc"), "second file, longer");
  EXPECT_EQ(d_tree.read("dst/three.dat"), "third");
  EXPECT_EQ(pending_operation, 0);

  // The exported copies change; Import takes them back to their places.
  c_tree.write("a/one.txt", "stale");
  std::filesystem::remove(c_tree.path("b/two.doc"));
  std::filesystem::remove(c_tree.path("b/c/three.dat"));
  d_tree.write("dst/ONE.TXT", "edited first");
  std::filesystem::last_write_time(
      d_tree.path("dst/ONE.TXT"),
      std::filesystem::last_write_time(c_tree.path("a/one.txt")) + std::chrono::hours(1));
  read_listings();
  ASSERT_TRUE(local_import(ctx, xs, "LIST.PTH"));
  EXPECT_FALSE(xs.importing);
  EXPECT_EQ(c_tree.read("a/one.txt"), "edited first");
  EXPECT_EQ(c_tree.read("b/two.doc"), "second file, longer");
  EXPECT_EQ(c_tree.read("b/c/three.dat"), "third");
  EXPECT_FALSE(c_tree.exists("src/two.doc"));
}

TEST_F(Xport, TwoFilesOfOneNameMeetUnderTheOverwriteRules) {
  c_tree.write("b/one.txt", "other one");
  c_tree.write("src/same.pth", "C:\\A\\ONE.TXT C:\\B\\ONE.TXT");
  settings.confirm_overwrite = shell::kYes;
  keyboard.push_char_when_asked('Y');
  ASSERT_TRUE(local_xport(ctx, xs, "SAME.PTH"));
  // The second was asked about and, answered Y, replaced the first.
  EXPECT_EQ(keyboard.pending(), 0u);
  EXPECT_EQ(d_tree.read("dst/one.txt"), "other one");
  ASSERT_EQ(report.summaries.size(), 1u);
  EXPECT_EQ(report.summaries[0].files_copied, 2);
}

TEST_F(Xport, HostilePathFileIsRefusedLineByLine) {
  // A file outside the drive's tree and one beside the source that ".."
  // would reach.
  c_tree.write("secret.txt", "root file");
  c_tree.write("src/list2.pth",
               "C:\\SRC\\..\\SECRET.TXT\r\n"
               "C:\\A\\..\\..\\..\\ETC\\PASSWD\r\n"
               "C:\\.\\SECRET.TXT\r\n"
               "C:\\A\\\\ONE.TXT\r\n"
               "C:\\A\\*.TXT\r\n"
               "Q:\\ONE.TXT\r\n"
               "SECRET.TXT\r\n"
               "C:\\A\\ONE.TXT\r\n");
  ASSERT_TRUE(local_xport(ctx, xs, "LIST2.PTH"));
  EXPECT_EQ(d_tree.read("dst/one.txt"), "first file");
  EXPECT_FALSE(d_tree.exists("dst/secret.txt"));
  EXPECT_FALSE(d_tree.exists("dst/passwd"));
  ASSERT_EQ(report.summaries.size(), 1u);
  EXPECT_EQ(report.summaries[0].files_copied, 1);

  // Import with ".." in the directory part writes nowhere.
  d_tree.write("dst/secret.txt", "planted");
  c_tree.write("src/back.pth", "C:\\A\\..\\SECRET.TXT C:\\..\\SECRET.TXT D:\\..\\SECRET.TXT");
  read_listings();
  EXPECT_FALSE(local_import(ctx, xs, "BACK.PTH"));
  EXPECT_EQ(c_tree.read("secret.txt"), "root file");
}

TEST_F(Xport, NothingToCopyEndsQuietly) {
  c_tree.write("src/none.pth", "C:\\NOWHERE\\X.TXT");
  EXPECT_FALSE(local_xport(ctx, xs, "NONE.PTH"));
  EXPECT_FALSE(local_xport(ctx, xs, "MISSING.PTH"));
  EXPECT_FALSE(local_xport(ctx, xs, "..\\LIST.PTH"));
  // Import: the files are not in the other window's directory.
  EXPECT_FALSE(local_import(ctx, xs, "LIST.PTH"));
  EXPECT_TRUE(report.summaries.empty());
}

TEST_F(Xport, ImportTakesOnlyFromTheServingDirectory) {
  d_tree.make_dir("dst/sub");
  d_tree.write("dst/sub/one.txt", "not this one");
  c_tree.write("src/one.pth", "C:\\A\\ONE.TXT");
  read_listings();
  EXPECT_FALSE(local_import(ctx, xs, "ONE.PTH"));
  EXPECT_EQ(c_tree.read("a/one.txt"), "first file");
}

TEST_F(Xport, MenuCommandChoosesImportAndTakesATypedName) {
  ASSERT_TRUE(local_xport(ctx, xs, "LIST.PTH"));
  std::filesystem::remove(c_tree.path("b/two.doc"));
  read_listings();
  keyboard.push_when_asked({'i', 0x17});
  for (char ch : std::string("LIST.PTH")) keyboard.push_char_when_asked(ch);
  keyboard.push_when_asked({0x0D, 0x1C});
  EXPECT_TRUE(xport_import_command(ctx, xs));
  EXPECT_EQ(c_tree.read("b/two.doc"), "second file, longer");
}

TEST_F(Xport, MenuCommandEscEndsIt) {
  keyboard.push_esc();
  EXPECT_FALSE(xport_import_command(ctx, xs));
  EXPECT_TRUE(report.summaries.empty());
}

TEST(XportLink, RequestsRoundTripAndAreChecked) {
  link::CommandBlock b;
  encode_path_file_request(b, PathFileKind::kImport, "LIST.PTH");
  EXPECT_EQ(b.command(), kCmdPathFile);
  const auto r = decode_path_file_request(b);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->kind, PathFileKind::kImport);
  EXPECT_EQ(r->name, "LIST.PTH");
  encode_path_file_request(b, PathFileKind::kXport, "..\\X");
  EXPECT_FALSE(decode_path_file_request(b));

  encode_path_entry_request(b, PathEntry{"C:\\A\\", "ONE.TXT"});
  EXPECT_EQ(b.command(), kCmdPathEntry);
  EXPECT_EQ(decode_path_entry_request(b), (PathEntry{"C:\\A\\", "ONE.TXT"}));
  encode_path_entry_request(b, PathEntry{"C:\\A\\..\\", "ONE.TXT"});
  EXPECT_FALSE(decode_path_entry_request(b));

  const PathEntry want{"C:\\A\\", "ONE.TXT"};
  EXPECT_TRUE(import_target_allowed(want, "C:\\A", "ONE.TXT"));
  EXPECT_FALSE(import_target_allowed(want, "C:\\B", "ONE.TXT"));
  EXPECT_FALSE(import_target_allowed(want, "C:\\A", "TWO.TXT"));
}

TEST_F(Xport, ServingSideSendsOnlyFromItsDirectory) {
  d_tree.write("dst/one.txt", "kept copy");
  d_tree.make_dir("dst/sub");
  d_tree.write("dst/sub/two.doc", "elsewhere");
  link::CommandBlock b;
  encode_path_entry_request(b, PathEntry{"C:\\A\\", "ONE.TXT"});
  EXPECT_EQ(serve_import_request(ctx, b, "D:\\DST"), kImportFound);
  ASSERT_EQ(state.work_list.entry_count(), 1u);
  EXPECT_EQ(state.work_list.entry(0).name, "ONE.TXT");
  EXPECT_EQ(state.work_list.rel_path(), "C:\\A\\");
  encode_path_entry_request(b, PathEntry{"C:\\SUB\\", "TWO.DOC"});
  EXPECT_EQ(serve_import_request(ctx, b, "D:\\DST"), kImportNotFound);
  encode_path_entry_request(b, PathEntry{"C:\\", "SUB"});
  EXPECT_EQ(serve_import_request(ctx, b, "D:\\DST"), kImportNotFound);
}

}  // namespace
}  // namespace crv::commands
