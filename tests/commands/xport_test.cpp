// The checks of an Import on both computers: the serving computer sends only
// from its current directory, the requesting one writes only the file it
// asked for into the directory its path file names; and the requests'
// arguments as they cross the cable.

#include "commands/xport.h"

#include <gtest/gtest.h>

#include "copy_fixture.h"
#include "link/command_args.h"

namespace crv::commands {
namespace {

using testing::CopyRig;

class XportChecks : public ::testing::Test, public CopyRig {};

TEST_F(XportChecks, ServingSideSendsOnlyFromItsDirectory) {
  c_tree.write("src/one.txt", "kept copy");
  c_tree.make_dir("src/sub");
  c_tree.write("src/sub/two.doc", "elsewhere");
  c_tree.write("a/three.txt", "beside");
  read_listings();
  EXPECT_TRUE(serve_import_request(ctx, "C:\\A\\ONE.TXT"));
  ASSERT_EQ(state.work_list.entry_count(), 1u);
  EXPECT_EQ(state.work_list.entry(0).name, "ONE.TXT");
  EXPECT_EQ(state.work_list.rel_path(), "C:\\A\\");
  EXPECT_EQ(state.source_path, "C:\\SRC");
  // Found elsewhere on this computer, or named by a path that climbs out or
  // is not a file name: not sent.
  for (const char* path : {"C:\\SUB\\TWO.DOC", "C:\\A\\THREE.TXT", "C:\\", "C:\\SUB",
                           "C:\\A\\..\\ONE.TXT", "C:\\*.TXT", "ONE.TXT"}) {
    EXPECT_FALSE(serve_import_request(ctx, path)) << path;
    EXPECT_TRUE(state.work_list.empty()) << path;
  }
}

TEST(XportReceivedList, GoesBelowTheWindowOrWhereTheImportAsked) {
  CopyState st;
  struct Case {
    const char* rel_path;
    std::optional<std::string> directory;
  };
  // No Import under way: relative paths below the window only.
  for (const Case& c : {Case{"", "C:\\IN"}, Case{"SUB\\DEEP", "C:\\IN\\SUB\\DEEP"},
                        Case{"C:\\ELSE\\", std::nullopt}, Case{"..\\UP", std::nullopt},
                        Case{"\\ROOT", std::nullopt}}) {
    EXPECT_EQ(received_list_directory(st, "C:\\IN", c.rel_path), c.directory) << c.rel_path;
  }
  st.path_copy.importing = true;
  st.path_copy.requested = PathEntry{"C:\\A\\B\\", "ONE.TXT"};
  for (const Case& c : {Case{"C:\\A\\B\\", "C:\\A\\B\\"}, Case{"C:\\A\\B", "C:\\A\\B\\"},
                        Case{"C:\\A\\", std::nullopt}, Case{"C:\\WINDOWS\\", std::nullopt},
                        Case{"D:\\A\\B\\", std::nullopt}, Case{"SUB", "C:\\IN\\SUB"}}) {
    EXPECT_EQ(received_list_directory(st, "C:\\IN", c.rel_path), c.directory) << c.rel_path;
  }
  EXPECT_TRUE(received_name_allowed(st, "C:\\A\\B\\", "ONE.TXT"));
  EXPECT_FALSE(received_name_allowed(st, "C:\\A\\B\\", "TWO.TXT"));
  EXPECT_FALSE(received_name_allowed(st, "C:\\A\\B\\", "..\\ONE.TXT"));
  st.path_copy.requested.reset();
  EXPECT_FALSE(received_list_directory(st, "C:\\IN", "C:\\A\\B\\"));
  EXPECT_FALSE(received_name_allowed(st, "C:\\A\\B\\", "ONE.TXT"));
}

TEST(XportLink, PathFileRequestsRoundTripAndAreChecked) {
  link::CommandBlock b;
  link::encode_path_file_request(b.arguments(), true, "LIST.PTH");
  EXPECT_EQ(b.arguments()[0], 2);
  auto r = link::decode_path_file_request(b.arguments());
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->import);
  EXPECT_EQ(r->name, "LIST.PTH");
  link::encode_path_file_request(b.arguments(), false, "LIST.PTH");
  EXPECT_EQ(b.arguments()[0], 1);
  r = link::decode_path_file_request(b.arguments());
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->import);
  link::encode_path_file_request(b.arguments(), false, "..\\X");
  EXPECT_FALSE(link::decode_path_file_request(b.arguments()));
}

}  // namespace
}  // namespace crv::commands
