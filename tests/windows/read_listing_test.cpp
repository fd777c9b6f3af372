#include "windows/read_listing.h"

#include "window_fixture.h"
#include "windows/entry_line.h"
#include "windows/window_headers.h"

namespace crv::windows {
namespace {

using testing::WindowFixture;

// A root path already ends in a backslash, so one is added only to other paths; otherwise the
// root's pattern would have two.
TEST(SearchPattern, RootTakesOneBackslash) {
  EXPECT_EQ(search_pattern("C:\\"), "C:\\*.*");
  EXPECT_EQ(search_pattern("C:\\DOS"), "C:\\DOS\\*.*");
}

class ReadListing : public WindowFixture {};

TEST_F(ReadListing, RootHasNoDotEntriesAndSubdirectoriesStartWithParent) {
  tree.write("b.txt", "1");
  tree.write("a.txt", "22");
  tree.make_dir("dos/bin");
  tree.write("dos/z.com", "333");
  start();
  EXPECT_EQ(model.left_header.path(), "C:\\");
  EXPECT_EQ(names(), (std::vector<std::string>{"DOS", "A.TXT", "B.TXT"}));
  EXPECT_EQ(model.left_state.last_index, 2);
  EXPECT_EQ(shown_name(2), "DOS");
  EXPECT_EQ(row_text(2, 14, 8), "   <DIR>");
  EXPECT_EQ(shown_name(3), "A.TXT");
  EXPECT_TRUE(model.listing_changed);

  for (uint8_t key = 0; key <= records::kSortNone; ++key) {
    settings.sort_by = key;
    start("\\DOS");
    EXPECT_EQ(model.left_header.path(), "C:\\DOS");
    const auto got = names();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], "..") << int(key);
    EXPECT_EQ(got[1], ".") << int(key);
    EXPECT_EQ(row_text(2, 2, 20), "..      <PARENT DIR>");
    EXPECT_EQ(row_text(3, 2, 20), "        <ROOT   DIR>");
  }
}

TEST_F(ReadListing, EmptyRootGivesTheUnreadableMarkerAndABlankWindow) {
  start();
  // last_index is 0 here just as it is for a listing of one entry, so the marker is what tells the
  // two apart.
  EXPECT_TRUE(model.listing.unreadable(Half::kLeft));
  EXPECT_EQ(model.left_state.last_index, 0);
  EXPECT_EQ(row_text(2), std::string(38, ' '));
}

TEST_F(ReadListing, ADirectoryOf1425EntriesLists1424) {
  make_files(1425);
  start();
  EXPECT_EQ(model.listing.entry_count(Half::kLeft), kMaxListingEntries);
  EXPECT_EQ(model.left_state.last_index, 1423);
  // The 1425th entry is dropped. The end marker sits at index 1424, right after the last entry, so
  // a half needs room for it beyond the maximum.
  EXPECT_EQ(model.listing.word_at(Half::kLeft, kMaxListingEntries), kNoListing);
}

TEST_F(ReadListing, HiddenEntriesOnlyWithShowHiddenInTheHighlightColour) {
  tree.write("plain.txt", "1");
  tree.write("secret.txt", "2");
  start();
  ASSERT_TRUE(fs->set_attributes("C:\\SECRET.TXT", platform::kAttrHidden));
  if (fs->get_attributes("C:\\SECRET.TXT").value_or(0) != platform::kAttrHidden)
    GTEST_SKIP() << "the temporary file system keeps no DOS attributes";
  read_listing(*ctx);
  EXPECT_EQ(names(), std::vector<std::string>{"PLAIN.TXT"});

  settings.show_hidden = records::kYes;
  read_listing(*ctx);
  EXPECT_EQ(names(), (std::vector<std::string>{"PLAIN.TXT", "SECRET.TXT"}));
  clear_window_area(*ctx, Half::kLeft);
  draw_left_window(*ctx);
  EXPECT_EQ(row_text(3, 0, 9), " *SECRET ");
  EXPECT_EQ(attr_at(3, 5), ctx->highlight_attr());
  EXPECT_EQ(attr_at(2, 5), ctx->normal_attr());
}

TEST_F(ReadListing, ReadingKeepsTheCursorAndTheOtherWindow) {
  make_files(30);
  start();
  // The three values must agree, as screen row 7 is page row 5 plus 2, and they are stored so that
  // the left window's saved copy matches.
  model.state.cursor_index = 25;
  model.state.page_row = 5;
  model.state.screen_row = 7;
  model.store_window_state();
  tree.write("F9999.TXT", "new");
  read_listing(*ctx);
  EXPECT_EQ(model.left_state.cursor_index, 25);
  EXPECT_EQ(model.left_state.page_row, 5);
  // The new file makes 31 entries, so the last index becomes 30 while the cursor stays at 25.
  EXPECT_EQ(model.left_state.last_index, 30);
  EXPECT_EQ(model.listing.entry_count(Half::kRight), 30u);  // the right copy is untouched
}

TEST_F(ReadListing, FreeSpaceAndHeader) {
  start();
  const std::string free_text(model.left_header.free_text());
  ASSERT_FALSE(free_text.empty());
  EXPECT_LE(free_text.size(), 9u);
  EXPECT_EQ(free_text.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(get_free_space(*fs, 26), "0");  // a drive that is not there
  // Drives are numbered from A as 1, so D is 4 and the 26 above is Z.
  EXPECT_EQ(path_drive_number("D:\\X"), 4);
}

TEST_F(ReadListing, RefreshInPlaceDropsGoneEntriesAndAppendsNewOnes) {
  tree.write("keep.txt", "1");
  tree.write("gone.txt", "2");
  start();
  // The tag is written straight into the raw record, so the refresh must carry it over when it
  // updates the entry.
  model.listing.record(Half::kLeft, index_of("KEEP.TXT"))[dir_entry_offset::kTag] = kTagTagged;
  std::filesystem::remove(tree.path("gone.txt"));
  tree.write("keep.txt", "longer now");
  tree.write("added.txt", "3");
  // Replacing the file system destroys the old object, so the context has to be built again from
  // the new one before it is used.
  fs = std::make_unique<platform::HostDosFs>(tree.drives());
  ctx = std::make_unique<WindowContext>(WindowContext{screen, keys, *fs, settings, console, input,
                                                      menus, shell, model, link, pending});
  model.load_window_state();
  // The cursor is put at the start of row 23, where the wait message is expected below.
  console.set_cursor(23, 0);
  refresh_listing(*ctx, Half::kLeft);
  model.store_window_state();
  // A refresh does not sort: ADDED.TXT comes after KEEP.TXT, although name order would put it
  // first.
  EXPECT_EQ(names(), (std::vector<std::string>{"KEEP.TXT", "ADDED.TXT"}));
  EXPECT_EQ(model.left_state.last_index, 1);
  EXPECT_EQ(tag_of("KEEP.TXT"), kTagTagged);  // an updated entry keeps its tag
  // The size shows that the kept entry was updated too: "longer now" is 10 bytes, where the old
  // content had one.
  EXPECT_EQ(model.listing.entry(Half::kLeft, 0).size, 10u);
  EXPECT_EQ(row_text(23, 0, 14), "Please wait...");

  for (const char* n : {"keep.txt", "added.txt"}) std::filesystem::remove(tree.path(n));
  fs = std::make_unique<platform::HostDosFs>(tree.drives());
  ctx = std::make_unique<WindowContext>(WindowContext{screen, keys, *fs, settings, console, input,
                                                      menus, shell, model, link, pending});
  model.load_window_state();
  refresh_listing(*ctx, Half::kLeft);
  EXPECT_TRUE(model.listing.unreadable(Half::kLeft));
  EXPECT_EQ(model.state.last_index, 0);
}

}  // namespace
}  // namespace crv::windows

namespace crv::windows {
namespace {

class WindowHeaders : public testing::WindowFixture {};

TEST_F(WindowHeaders, DriveFreeSpaceAndPathFields) {
  tree.make_dir("dos");
  start("\\DOS");
  model.left_header.set_free_text("123456789");
  model.right_header.set_path("C:\\" + std::string(40, 'P'));
  model.right_header.set_free_text("42");
  const int before = shell.status_lines;
  draw_window_headers(*ctx);
  EXPECT_EQ(row_text(1, 3, 33), " Local Drive (C:) 123456789 Free ");
  EXPECT_EQ(attr_at(1, 4), ctx->highlight_attr());
  EXPECT_EQ(attr_at(1, 22), ctx->normal_attr());
  EXPECT_EQ(row_text(22, 1, 31), " C:\\DOS" + std::string(24, ' '));
  EXPECT_EQ(row_text(1, 43, 25), " Local Drive (C:) 42 Free");
  EXPECT_EQ(row_text(22, 42, 30), "..." + std::string(25, 'P') + "  ");
  EXPECT_EQ(shell.status_lines, before + 1);

  // In Remote mode the right header is shown only with a listing.
  settings.right_window_local = records::kNo;
  screen.clear();
  draw_window_headers(*ctx);
  EXPECT_EQ(row_text(1, 43, 19), " Remote Drive (C:) ");
  model.listing.put_marker(Half::kRight, 0, kNoListing);
  screen.clear();
  draw_window_headers(*ctx);
  EXPECT_EQ(row_text(1, 43, 19), std::string(19, ' '));
}

}  // namespace
}  // namespace crv::windows
