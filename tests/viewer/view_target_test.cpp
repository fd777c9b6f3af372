// The View target taken from the file windows: the cursor entry of the
// current window, its path and size, and whether the other computer has it.

#include "viewer/view_target.h"

#include <gtest/gtest.h>

#include "windows/listing_fixture.h"

namespace crv::viewer {
namespace {

using windows::Half;
using windows::make_dir_entry;

struct ViewTargetTest : ::testing::Test {
  ViewTargetTest() {
    windows::testing::fill_half(
        model.listing, Half::kLeft,
        {make_dir_entry("..", 0x10), make_dir_entry("NOTES.TXT", 0, 0, 0, 1234)});
    windows::testing::fill_half(
        model.listing, Half::kRight,
        {make_dir_entry("FAR.TXT", 0, 0, 0, 99), make_dir_entry("SUB", 0x10)});
    model.left_header.set_path("C:\\WORK");
    model.right_header.set_path("D:\\");
  }
  windows::WindowModel model;
};

TEST_F(ViewTargetTest, DescribesTheCursorEntryOfTheCurrentWindow) {
  model.left_state.cursor_index = 1;
  ViewTarget t = view_target(model, false);
  EXPECT_EQ(t.name, "NOTES.TXT");
  EXPECT_EQ(t.window_path, "C:\\WORK");
  EXPECT_FALSE(t.is_directory);
  EXPECT_FALSE(t.remote);
  EXPECT_FALSE(t.listing_unreadable);
  EXPECT_EQ(t.listing_size, 1234u);

  model.right_current = true;
  t = view_target(model, false);
  EXPECT_EQ(t.name, "FAR.TXT");
  EXPECT_EQ(t.window_path, "D:\\");
  EXPECT_TRUE(t.remote);
  EXPECT_EQ(t.listing_size, 99u);
  EXPECT_FALSE(view_target(model, true).remote);  // the right window is Local

  model.right_state.cursor_index = 1;
  EXPECT_TRUE(view_target(model, false).is_directory);
}

TEST_F(ViewTargetTest, AnEmptyOrUnreadableListingHasNothingToView) {
  windows::testing::fill_half(model.listing, Half::kLeft, {});
  EXPECT_TRUE(view_target(model, false).listing_unreadable);
  model.right_current = true;
  model.listing.put_marker(Half::kRight, 0, windows::kNoListing);
  EXPECT_TRUE(view_target(model, false).listing_unreadable);
}

}  // namespace
}  // namespace crv::viewer
