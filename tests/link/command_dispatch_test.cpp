// The dispatch of received command blocks on one computer, for the commands
// that send nothing back: what each changes, and the blocks it refuses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/cable_link.h"
#include "link/command_args.h"
#include "platform/le_bytes.h"
#include "shell/computer_fixture.h"
#include "windows/window_draw.h"

namespace crv::link {
namespace {

using windows::Half;

// One computer with four entries in each window. The right window is set to show the other
// computer, so commands are judged as they are when linked. Tests fill the link's own block and
// dispatch it directly, with no cable involved.
class DispatchTest : public ::testing::Test, protected shell::testing::ComputerFixture {
 protected:
  DispatchTest() {
    computer.settings.live.right_window_local = records::kNo;
    fill(Half::kLeft, {"..", ".", "LOCAL.TXT", "MORE.TXT"}, "C:\\WORK");
    fill(Half::kRight, {"SUBDIR", "A.TXT", "B.TXT", "C.TXT"}, "C:\\");
    // fill gives the directory attribute just to names that start with a dot, so SUBDIR gets it
    // here, after its record has been written.
    computer.window_model.listing.record(Half::kRight, 0)[windows::dir_entry_offset::kAttr] = 0x10;
    windows::draw_both_windows(computer.windows);
  }

  // Writes the entries, the end marker behind them and the index of the last one, which must agree
  // with each other. names must hold at least one name and no empty one: the first character is
  // read, and size() - 1 would wrap to 65535.
  void fill(Half h, const std::vector<std::string>& names, std::string_view path) {
    windows::WindowModel& m = computer.window_model;
    for (size_t i = 0; i < names.size(); ++i)
      m.listing.set_entry(h, i,
                          windows::make_dir_entry(names[i], names[i][0] == '.' ? 0x10 : 0x20));
    m.listing.put_marker(h, names.size(), windows::kNoListing);
    m.stored_state(h).last_index = static_cast<uint16_t>(names.size() - 1);
    m.header(h).set_path(path);
  }

  // Returns the link's live block, not a copy. Each call overwrites all arguments, so a test must
  // set them after this call, and a span from an earlier call shows the new contents.
  CommandBlock& block(uint8_t code) {
    CommandBlock& b = computer.cable_link.block();
    std::ranges::fill(b.arguments(), 0x5A);  // bytes a command does not set carry old contents
    b.set_command(code);
    return b;
  }
  void dispatch() { computer.cable_link.dispatch_command(); }

  // The first byte of a record is its tag: 0 for untagged and 0xFF for tagged.
  std::vector<uint8_t> tags(Half h) const {
    std::vector<uint8_t> out;
    const auto& l = computer.window_model.listing;
    for (size_t i = 0; i < l.entry_count(h); ++i) out.push_back(l.record(h, i)[0]);
    return out;
  }
  windows::WindowModel& model() { return computer.window_model; }
};

TEST_F(DispatchTest, CodesOutsideTheTableAreIgnored) {
  const std::vector<uint8_t> listing(model().listing.bytes().begin(),
                                     model().listing.bytes().end());
  // The screen is copied before the first code, and the comparison follows the last, so a change
  // made by any one of the codes is caught.
  const platform::TextScreen screen_before = screen;
  for (unsigned code : {0x1Du, 0x20u, 0x7Fu, 0xFEu, 0xFFu}) {
    block(static_cast<uint8_t>(code));
    dispatch();
  }
  EXPECT_TRUE(std::equal(listing.begin(), listing.end(), model().listing.bytes().begin()));
  for (int row = 0; row < platform::kScreenRows; ++row)
    for (int col = 0; col < platform::kScreenCols; ++col)
      ASSERT_EQ(screen.cell(row, col), screen_before.cell(row, col)) << row << "," << col;
  EXPECT_FALSE(computer.shell.remote_in_control);
  EXPECT_FALSE(model().listing_changed);
}

TEST_F(DispatchTest, CursorBeforeTheListingOnlyMarksOurOwnCursor) {
  // A marker in place of entry 0 leaves the right half without a listing, so there is nothing for
  // the received position to point into and it is dropped.
  model().listing.put_marker(Half::kRight, 0, windows::kNoListing);
  auto args = block(CMD_CURSOR).arguments();
  args[cursor_args::kWindowFlag] = 0xFF;
  windows::encode_window_state({3, 3, 3, 0, 5}, args.subspan(cursor_args::kState));
  dispatch();
  EXPECT_TRUE(model().cursor_moved);
  EXPECT_FALSE(model().right_current);
  EXPECT_EQ(model().right_state.cursor_index, 0);
}

// Left and right are swapped between the computers, since each shows itself on the left. The
// position comes from outside and may be based on a longer listing, so it has to be limited before
// it is used as an index.
TEST_F(DispatchTest, CursorIsMirroredAndKeptInsideTheListing) {
  auto args = block(CMD_CURSOR).arguments();
  args[cursor_args::kWindowFlag] = 0xFF;  // the sender's left: our right
  windows::encode_window_state({2, 3, 2, 0, 4}, args.subspan(cursor_args::kState));
  dispatch();
  EXPECT_TRUE(model().right_current);
  EXPECT_EQ(model().right_state.cursor_index, 2);
  EXPECT_EQ(model().right_state.page_row, 2);
  EXPECT_EQ(screen.cell(4, 41).attr & 0x70, 0x70);  // the bar on its line

  // A position past our copy of the listing stops at its last entry.
  args = block(CMD_CURSOR).arguments();
  args[cursor_args::kWindowFlag] = 0xFF;
  windows::encode_window_state({19, 60000, 60000, 0, 21}, args.subspan(cursor_args::kState));
  dispatch();
  // The right half has four entries, so 60000 becomes 3. The rows are worked out again to match:
  // page row 3 lies on screen row 5, just as page row 2 lay on row 4.
  EXPECT_EQ(model().right_state.cursor_index, 3);
  EXPECT_EQ(model().right_state.page_row, 3);
  EXPECT_EQ(model().right_state.screen_row, 5);
  // Following the other side's cursor must not count as a move of our own.
  EXPECT_FALSE(model().cursor_moved);
}

TEST_F(DispatchTest, HoldShowsTheMessageAndReleaseClearsIt) {
  block(CMD_HOLD);
  dispatch();
  EXPECT_TRUE(computer.shell.remote_in_control);
  EXPECT_EQ(row_text(23, 0, 27), "Remote system in control...");
  block(CMD_RELEASE);
  dispatch();
  EXPECT_FALSE(computer.shell.remote_in_control);
  EXPECT_EQ(row_text(23, 0, 27), std::string(27, ' '));
}

TEST_F(DispatchTest, PendingOperationIsTakenMaskedAndNotShownWhileHeld) {
  block(CMD_HOLD);
  dispatch();
  block(CMD_PENDING).arguments()[value_args::kValue] = 0xC4;  // the sender's, window bit flipped
  dispatch();
  // 0xC4 is 1100 0100; clearing bit 6 leaves 1000 0100, which is 0x84.
  EXPECT_EQ(computer.shell.pending_operation, 0x84);  // "started here" is not ours
  // The hold message keeps its line: a pending operation that arrives meanwhile is stored but not
  // drawn over it.
  EXPECT_EQ(row_text(23, 0, 27), "Remote system in control...");
  block(CMD_BATCH_HOLD).arguments()[value_args::kValue] = 0xFF;
  dispatch();
  EXPECT_EQ(computer.shell.remote_batch_hold, 0xFF);
}

TEST_F(DispatchTest, TagTogglesTheNamedEntryOnly) {
  model().right_current = true;
  // Loads the right window's state as the current one. Without it the cursor steps checked below
  // would start from the state of the other window.
  model().load_window_state();
  const auto tag_at = [&](uint16_t position) {
    put_u16le(block(CMD_TAG).arguments(), tag_args::kPosition, position);
    dispatch();
  };
  tag_at(windows::ListingBuffer::position(Half::kRight, 0));
  EXPECT_EQ(tags(Half::kRight), (std::vector<uint8_t>{0xFF, 0, 0, 0}));
  // The cursor steps down for an untagging as well, so it stands at 2 after the second command.
  EXPECT_EQ(model().right_state.cursor_index, 1);  // moved down, as the sender's did
  tag_at(windows::ListingBuffer::position(Half::kRight, 0));
  EXPECT_EQ(tags(Half::kRight), (std::vector<uint8_t>{0, 0, 0, 0}));

  // Refused: inside a record, the end marker, past the listing.
  for (uint16_t bad : {uint16_t{0x8001}, uint16_t{0x8000 + 4 * 23}, uint16_t{0xFFFE}}) tag_at(bad);
  EXPECT_EQ(tags(Half::kRight), (std::vector<uint8_t>{0, 0, 0, 0}));
  // Refused positions don't move the cursor either.
  EXPECT_EQ(model().right_state.cursor_index, 2);

  // ".." is never tagged; the entry of the window that is not current is
  // tagged and that window's cursor steps down with the sender's.
  tag_at(windows::ListingBuffer::position(Half::kLeft, 0));
  tag_at(windows::ListingBuffer::position(Half::kLeft, 2));
  EXPECT_EQ(tags(Half::kLeft), (std::vector<uint8_t>{0, 0, 0xFF, 0}));
  EXPECT_EQ(model().left_state.cursor_index, 2);
  EXPECT_EQ(model().right_state.cursor_index, 2);
}

// The list holds patterns that each end in a zero byte, with 0xFF after the last. Mode F tags
// files and D directories; an unknown mode or a tag value such as 0x7F leaves the whole listing
// untouched.
TEST_F(DispatchTest, GroupTagChecksItsValueAndMode) {
  model().right_current = true;
  const auto group = [&](uint8_t value, char mode, std::string_view list) {
    auto args = block(CMD_GROUP_TAG).arguments();
    args[group_tag_args::kTagValue] = value;
    args[group_tag_args::kMode] = static_cast<uint8_t>(mode);
    // Clears the 0x5A filling, so that bytes behind a short list can't be read as another pattern.
    std::fill_n(args.begin() + group_tag_args::kList, group_tag_args::kListSize, 0);
    std::copy(list.begin(), list.end(), args.begin() + group_tag_args::kList);
    dispatch();
  };
  // The explicit length of 5 keeps the zero byte and the 0xFF; a view made from the bare literal
  // would stop at the zero.
  group(0xFF, 'X', std::string_view("*.*\0\xFF", 5));
  group(0x7F, 'F', std::string_view("*.*\0\xFF", 5));
  EXPECT_EQ(tags(Half::kRight), (std::vector<uint8_t>{0, 0, 0, 0}));
  group(0xFF, 'F', std::string_view("A.*\0C*.*\0\xFF", 10));
  EXPECT_EQ(tags(Half::kRight), (std::vector<uint8_t>{0, 0xFF, 0, 0xFF}));
  // Without an 0xFF the 60 bytes end the list.
  group(0xFF, 'D', std::string(60, 'Z'));
  EXPECT_EQ(tags(Half::kRight), (std::vector<uint8_t>{0, 0xFF, 0, 0xFF}));
  group(0xFF, 'D', std::string_view("*.*\0\xFF", 5));
  // SUBDIR is added to the files tagged before: a group command leaves entries that it doesn't
  // match as they were.
  EXPECT_EQ(tags(Half::kRight), (std::vector<uint8_t>{0xFF, 0xFF, 0, 0xFF}));

  block(CMD_TAG_DIRECTORIES);
  // The command works on the current window. The left one has no directories but "." and "..", so
  // nothing may change.
  model().right_current = false;
  dispatch();
  EXPECT_EQ(tags(Half::kLeft), (std::vector<uint8_t>{0, 0, 0, 0}));  // "." and ".." never
}

TEST_F(DispatchTest, AgainTagRetagsCopiedEntriesOfTheLeftListing) {
  model().listing.record(Half::kLeft, 2)[0] = windows::kTagCopied;
  // Starts with the wrong window current, so the test can see that the command itself switches to
  // the left one.
  model().right_current = true;
  block(CMD_AGAIN_TAG);
  dispatch();
  EXPECT_EQ(tags(Half::kLeft), (std::vector<uint8_t>{0, 0, 0xFF, 0}));
  EXPECT_TRUE(model().listing_changed);
  EXPECT_FALSE(model().right_current);
  // Reset so that the next check shows CMD_SEND_LISTING setting the flag by itself.
  model().listing_changed = false;
  block(CMD_SEND_LISTING);
  dispatch();
  EXPECT_TRUE(model().listing_changed);
}

TEST_F(DispatchTest, ListingLongerThanTheHalfIsRefusedBeforeAnyDataIsRead) {
  // 0x9000 is 36864 bytes, more than the 32768 of a half. The length must be checked first, or the
  // data would be received past the end of the buffer.
  block(CMD_LISTING).set_listing_length(0x9000);
  dispatch();
  EXPECT_FALSE(model().listing.has_listing(Half::kRight));
  // The refusal uses up one of the allowed listing failures, and the right window goes back to
  // showing the link attempt.
  EXPECT_EQ(computer.cable_link.listing_failures, kListingFailuresStart - 1);
  EXPECT_EQ(row_text(8, 43, 78), "Attempting link to remote system...");
}

TEST_F(DispatchTest, SettingsMessageIsTakenExceptOwnReportAndSeparators) {
  // live is a reference, so the checks after each dispatch see the new values, while theirs is a
  // separate copy.
  records::SettingsRecord& live = computer.settings.live;
  live.generate_report = records::kYes;
  live.copy_date = {'0', '1', '.', '3', '1', '.', '8', '0', '\0'};
  records::SettingsRecord theirs = live;
  theirs.generate_report = records::kNo;
  theirs.copy_date = {'0', '2', '-', '2', '8', '-', '9', '0', '\0'};
  theirs.sort_descending = records::kYes;
  theirs.baud_index = 3;
  encode_settings_message(theirs, block(CMD_SETTINGS).arguments());
  dispatch();
  EXPECT_EQ(live.generate_report, records::kYes);
  // The digits come from the message, but the dots stay: separators are this computer's own
  // format.
  EXPECT_EQ(std::string(live.copy_date.data()), "02.28.90");
  EXPECT_EQ(live.sort_descending, records::kYes);
  EXPECT_EQ(live.baud_index, 3);
  // The port keeps its own baud index, which has to follow the setting or the two would disagree.
  EXPECT_EQ(computer.port.baud_index, 3);
  // Both halves sorted again, files descending after the directories.
  EXPECT_EQ(windows::record_name(model().listing.record(Half::kRight, 1)), "C.TXT");

  auto args = block(CMD_SETTINGS).arguments();
  encode_settings_message(theirs, args);
  // 9 is not a sort order, so the value in use is kept.
  args[records::settings_offset::kSortBy] = 9;
  dispatch();
  EXPECT_EQ(live.sort_by, records::kSortName);
}

TEST_F(DispatchTest, ReportLinesNeedReportingAndATerminatedPath) {
  std::vector<std::string> lines;
  computer.hooks.write_report_line = [&](std::string_view l) { lines.emplace_back(l); };
  put_field_text(block(CMD_REPORT_LOGGED).arguments(), 0, kPathFieldSize, "C:\\DOS");
  dispatch();
  EXPECT_TRUE(lines.empty());  // reporting is off
  computer.settings.live.generate_report = records::kYes;
  // Dispatches the same block again, now with reporting on; this is where the "Logged" line comes
  // from.
  dispatch();
  put_field_text(block(CMD_REPORT_ERASED).arguments(), 0, kPathFieldSize, "C:\\DOS\\X.TXT");
  dispatch();
  // Fills the whole path field and leaves no terminator. The command is dropped, as reading on for
  // one would run into the bytes behind the field.
  std::fill_n(block(CMD_REPORT_ERASED).arguments().begin(), kPathFieldSize, 'C');
  dispatch();
  EXPECT_EQ(lines, (std::vector<std::string>{"-> Logged: C:\\DOS", "-> Erased: C:\\DOS\\X.TXT"}));
}

TEST_F(DispatchTest, ProceedResumesTheOperationAsThisComputerSeesIt) {
  std::vector<int> reported;
  std::vector<uint8_t> resumed;
  computer.settings.live.generate_report = records::kYes;
  computer.hooks.report_proceeded = [&](uint8_t kind) { reported.push_back(kind); };
  // Notes the operation and returns false, so that no copy is run.
  computer.hooks.resume_copy = [&](uint8_t op) {
    resumed.push_back(op);
    return false;
  };
  // The other computer holds our tag-Copy of our left window as one of its
  // right window (bit 7 set, bit 6 clear).
  block(CMD_PROCEED).arguments()[value_args::kValue] = 0x84;
  dispatch();
  EXPECT_EQ(reported, (std::vector<int>{4}));
  // Seen from here both top bits are the other way round: 1000 0100 becomes 0100 0100. Bit 7 clear
  // makes it our left window, and bit 6 set marks it as started here.
  EXPECT_EQ(resumed, (std::vector<uint8_t>{0x44}));
  EXPECT_FALSE(model().right_current);
  block(CMD_PROCEED).arguments()[value_args::kValue] = 0x0F;  // never resumed
  dispatch();
  EXPECT_EQ(resumed.size(), 1u);
}

}  // namespace
}  // namespace crv::link
