// The command table, the argument codecs and the checks a block or listing
// from the other computer must pass.

#include "link/command_table.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "link/command_args.h"
#include "link/listing_exchange.h"
#include "platform/le_bytes.h"

namespace crv::link {
namespace {

using windows::Half;

TEST(CommandTable, TwentyNineCodesInOrderAndNothingBeyond) {
  // Lookup by code relies on a row's index being equal to its code, so a missing, doubled or
  // swapped row fails here. The last code is 0x1C, which is 28, hence 29 rows.
  for (size_t i = 0; i < kCommandTable.size(); ++i) {
    EXPECT_EQ(kCommandTable[i].code, i);
    EXPECT_EQ(kCommandTable[i].name.substr(0, 4), "CMD_");
    // A command's arguments must fit the fixed argument area of the block that carries them.
    EXPECT_LE(kCommandTable[i].argument_bytes, kCommandArgumentsSize);
  }
  EXPECT_EQ(command_info(0x1C)->name, "CMD_STORE_TREE");
  EXPECT_EQ(command_info(0x1D), nullptr);
  // A failure result can come back in the command byte of a reply, so it must not also be the code
  // of a command.
  EXPECT_EQ(command_info(kResultFailed), nullptr);
  // What the senders wait for.
  EXPECT_EQ(command_info(CMD_LOG)->reply, Reply::kResultInFirstArg);
  EXPECT_EQ(command_info(CMD_ERASE)->reply, Reply::kResultInCommand);
  EXPECT_EQ(command_info(CMD_RENAME)->reply, Reply::kResultInCommand);
  EXPECT_EQ(command_info(CMD_HOLD)->reply, Reply::kNone);
  EXPECT_EQ(command_info(CMD_LISTING)->follows, Follows::kListing);
  EXPECT_FALSE(command_info(CMD_TREE_DATA)->ever_sent);
}

TEST(CommandArgs, LeftAndRightSwapOnTheWay) {
  EXPECT_EQ(window_flag_for_peer(false), 0xFF);  // our left is their right
  EXPECT_EQ(window_flag_for_peer(true), 0x00);
  // Records are 23 bytes, so record 3 lies at 69 (0x0045) in the left half and at 0x8045 in the
  // right. Swapping halves adds 0x8000: 0x8045 becomes 0x10045, which wraps in 16 bits to 0x0045.
  const uint16_t left_third = windows::ListingBuffer::position(Half::kLeft, 3);
  const uint16_t right_third = windows::ListingBuffer::position(Half::kRight, 3);
  EXPECT_EQ(position_for_peer(left_third), right_third);
  EXPECT_EQ(position_for_peer(right_third), left_third);  // modulo 0x10000
  EXPECT_EQ(position_in_peer_left(right_third), left_third);
}

TEST(CommandArgs, TextFieldsMustEndWithinTheirField) {
  std::array<uint8_t, kCommandArgumentsSize> raw{};
  // With no NUL anywhere in the block, a reader that ran past its field would find no end either;
  // the field has to be refused at its own size.
  raw.fill('A');
  const Arguments args(raw);
  EXPECT_FALSE(field_text(args, 0, kPathFieldSize).has_value());
  put_field_text(args, 0, kPathFieldSize, std::string(80, 'X'));  // cut to 64
  ASSERT_TRUE(field_text(args, 0, kPathFieldSize).has_value());
  EXPECT_EQ(field_text(args, 0, kPathFieldSize)->size(), kMaxPeerPath);
  // The fill byte just behind the field shows that cutting the long text left room for its NUL
  // inside the field.
  EXPECT_EQ(raw[kPathFieldSize], 'A');  // nothing past the field
}

TEST(CommandArgs, WhatAPeerMayName) {
  // Each text goes through both checks, because a path and a plain name exclude each other here:
  // no row is accepted as both.
  struct Case {
    const char* text;
    bool path;
    bool name;
  };
  // A path needs a drive letter and a colon, in either case, and no control characters. A name
  // needs at most 8 characters, then at most 3 after the dot, without separators, wildcards or
  // dot-only forms.
  const Case cases[] = {
      {"C:\\DOS\\EDIT.COM", true, false},
      {"c:", true, false},
      {"A:FILE.TXT", true, false},
      {"\\DOS", false, false},
      {"1:\\X", false, false},
      {"C:\\A\x01", false, false},
      {"README.TXT", false, true},
      {"NAME", false, true},
      {"..", false, false},
      {".", false, false},
      {"..\\EVIL.TXT", false, false},
      {"A/B", false, false},
      {"*.TXT", false, false},
      {"TOOLONGNAME.TXT", false, false},
      {"X.LONG", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_peer_path(c.text), c.path) << c.text;
    EXPECT_EQ(is_plain_name(c.text), c.name) << c.text;
  }
  // Three characters of "C:\" plus 62 make 65, one more than the 64 a path may have.
  EXPECT_FALSE(is_peer_path("C:\\" + std::string(62, 'D')));  // 65 characters
  // The parent entry is a normal part of a directory listing, though it is refused above as a name
  // to act on.
  EXPECT_TRUE(is_listing_name(".."));
}

// The left records start at 0, 23 and 46 with the end marker at 69; the right half has its marker
// in the very first place, so it holds no record at all.
windows::ListingBuffer three_left_entries() {
  windows::ListingBuffer b;
  b.set_entry(Half::kLeft, 0, windows::make_dir_entry("..", 0x10));
  b.set_entry(Half::kLeft, 1, windows::make_dir_entry("A.TXT", 0x20));
  b.set_entry(Half::kLeft, 2, windows::make_dir_entry("B.TXT", 0x20));
  b.put_marker(Half::kLeft, 3, windows::kNoListing);
  b.put_marker(Half::kRight, 0, windows::kUnreadable);
  return b;
}

TEST(CommandArgs, PositionsMustNameARecordBeforeTheEndMarker) {
  const windows::ListingBuffer b = three_left_entries();
  const auto at = [&](uint16_t p) { return locate_record(b, p); };
  // 46 is 2 * 23, the exact start of record 2 and the last position before the marker.
  ASSERT_TRUE(at(46).has_value());
  EXPECT_EQ(at(46)->index, 2u);
  EXPECT_EQ(at(46)->half, Half::kLeft);
  EXPECT_FALSE(at(47));      // inside a record
  EXPECT_FALSE(at(69));      // the end marker
  EXPECT_FALSE(at(0x7FFF));  // far past it
  EXPECT_FALSE(at(0x8000));  // the right half holds only the 0xFFFE marker
}

TEST(CommandArgs, SettingsMessageKeepsSeparatorsAndRefusesUnknownValues) {
  records::SettingsRecord mine = records::factory_settings();
  // The two dates differ in digits and in separators, so the result shows which side each came
  // from: the digits are taken from the message, the separators stay those of the receiver.
  mine.copy_date = {'0', '1', '.', '3', '1', '.', '8', '0', '\0'};
  records::SettingsRecord theirs = records::factory_settings();
  theirs.copy_date = {'1', '2', '/', '2', '4', '/', '9', '9', '\0'};
  theirs.sort_by = records::kSortSize;
  theirs.show_hidden = records::kYes;
  theirs.baud_index = 4;
  theirs.hilight_color = 0x0A;  // beyond byte 0x15: never sent
  std::array<uint8_t, kCommandArgumentsSize> raw{};
  encode_settings_message(theirs, Arguments(raw));
  EXPECT_EQ(raw[settings_args::kBaudIndex], 4);
  const auto taken = apply_settings_message(mine, ConstArguments(raw));
  ASSERT_TRUE(taken);
  EXPECT_EQ(std::string(taken->copy_date.data()), "12.24.99");
  EXPECT_EQ(taken->sort_by, records::kSortSize);
  EXPECT_EQ(taken->show_hidden, records::kYes);
  EXPECT_EQ(taken->baud_index, 4);
  EXPECT_EQ(taken->hilight_color, mine.hilight_color);

  // Each round spoils one byte in a copy of the message accepted above, so the refusal can come
  // from that byte alone. One bad value refuses the whole message instead of being skipped.
  for (const auto& [offset, value] :
       std::vector<std::pair<size_t, uint8_t>>{{records::settings_offset::kSortBy, 5},
                                               {records::settings_offset::kDateMode, 3},
                                               {records::settings_offset::kDateOperator, 6},
                                               {settings_args::kBaudIndex, 8}}) {
    auto bad = raw;
    bad[offset] = value;
    EXPECT_FALSE(apply_settings_message(mine, ConstArguments(bad))) << offset;
  }
}

// Lays the records end to end with a two-byte marker behind the last, so n names give n * 23 + 2
// bytes. The marker is a parameter so that a test can pass a wrong one.
std::vector<uint8_t> listing_bytes(const std::vector<std::string>& names, uint16_t marker) {
  std::vector<uint8_t> out(names.size() * windows::kDirEntrySize + 2);
  for (size_t i = 0; i < names.size(); ++i)
    windows::encode_dir_entry(windows::make_dir_entry(names[i], 0x20),
                              std::span<uint8_t>(out).subspan(i * windows::kDirEntrySize));
  put_u16le(out, names.size() * windows::kDirEntrySize, marker);
  return out;
}

// Bytes outside the two texts stay zero.
std::array<uint8_t, windows::kHeaderBlockSize> header(std::string_view path,
                                                      std::string_view free) {
  std::array<uint8_t, windows::kHeaderBlockSize> h{};
  put_text(h, windows::header_block_offset::kPath, windows::header_block_offset::kPathSize, path);
  put_text(h, windows::header_block_offset::kFreeText, windows::header_block_offset::kFreeTextSize,
           free);
  return h;
}

TEST(ListingExchange, ReceivedListingIsCheckedAndItsStateKeptInside) {
  const auto h = header("C:\\WORK", "123456789");
  // The claimed last index of 900 and cursor of 2000 lie far beyond the three records sent. The
  // last index is therefore taken from the data, and the cursor and page row are pulled back to 2.
  windows::WindowState claimed{19, 900, 2000, 0, 21};
  auto s =
      check_received_listing(listing_bytes({"..", ".", "A.TXT"}, windows::kNoListing), claimed, h);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->last_index, 2);
  EXPECT_EQ(s->cursor_index, 2);
  EXPECT_EQ(s->page_row, 2);
  // The screen row follows the corrected page row, two lines further down: 2 + 2 = 4, just as the
  // claim had 19 and 21.
  EXPECT_EQ(s->screen_row, 4);
  EXPECT_EQ(s->screen_col, windows::kRightWindowCol);

  // An empty directory: the 0xFFFE marker in the first record of 25 bytes.
  auto empty = listing_bytes({}, windows::kUnreadable);
  // Without names the helper yields just the two marker bytes; the resize pads them to one record
  // plus marker, 25 bytes, the shortest length accepted.
  empty.resize(windows::kDirEntrySize + 2);
  s = check_received_listing(empty, windows::WindowState{}, h);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->last_index, 0);

  EXPECT_FALSE(check_received_listing(listing_bytes({"..\\EVIL"}, 0xFFFF), claimed, h));
  EXPECT_FALSE(check_received_listing(listing_bytes({"A/B.TXT"}, 0xFFFF), claimed, h));
  // The length is right for two records, but the bytes behind them are not an end marker.
  auto no_marker = listing_bytes({"A.TXT", "B.TXT"}, 0x0000);
  EXPECT_FALSE(check_received_listing(no_marker, claimed, h));
  auto unterminated = listing_bytes({"A.TXT"}, 0xFFFF);
  // Filling the whole name field leaves no NUL to end the name.
  std::fill_n(unterminated.begin() + windows::dir_entry_offset::kName, windows::kDirNameSize, 'N');
  EXPECT_FALSE(check_received_listing(unterminated, claimed, h));
  EXPECT_FALSE(
      check_received_listing(listing_bytes({"A.TXT"}, 0xFFFF), claimed, header("NOT A PATH", "1")));
  // The path is good here; the letter in the free-space text is what gets the header refused.
  EXPECT_FALSE(
      check_received_listing(listing_bytes({"A.TXT"}, 0xFFFF), claimed, header("C:\\", "12x")));
  auto path_unterminated = h;
  std::fill_n(path_unterminated.begin(), windows::header_block_offset::kPathSize, 'C');
  // Keeps the drive-and-colon form, so that the missing NUL is what the check has to notice.
  path_unterminated[1] = ':';
  EXPECT_FALSE(
      check_received_listing(listing_bytes({"A.TXT"}, 0xFFFF), claimed, path_unterminated));
}

TEST(ListingExchange, LengthsThatFitTheRightHalf) {
  EXPECT_TRUE(listing_length_fits(25));
  // 1424 * 23 + 2 is 32754 and fits the 32768 bytes of a half; one more record makes 32777.
  EXPECT_TRUE(listing_length_fits(1424 * 23 + 2));
  EXPECT_FALSE(listing_length_fits(1425 * 23 + 2));  // past the half
  // Less the marker this leaves 24 bytes, not a whole number of records.
  EXPECT_FALSE(listing_length_fits(26));
  EXPECT_FALSE(listing_length_fits(0));
  // The state holds the last index, not a count, so 4 stands for five records: 117 bytes with the
  // marker.
  EXPECT_EQ(listing_length(windows::WindowState{0, 4, 0, 0, 2}), 5 * 23 + 2);
}

}  // namespace
}  // namespace crv::link
