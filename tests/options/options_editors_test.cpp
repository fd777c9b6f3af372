/*
 * Tests the two text editors inside the Options form, one for the copy date and one for the port
 * address. Each fixture walks from the first field to its editor with a fixed number of keys, and
 * kFirstEditorKey is that number, so before_key(kFirstEditorKey + i) is the picture before the
 * editor's key i. Digits overwrite the text, Left and Right can leave it at its ends, and keys the
 * editor does not take go on to the form. Results are read from the state after Esc has quit the
 * screen.
 */
#include <gtest/gtest.h>

#include "options/options_fixture.h"

namespace crv::options {
namespace {

using platform::keys::kDown;
using platform::keys::kEsc;
using platform::keys::kLeft;
using platform::keys::kRight;
using platform::keys::kTab;
using testing::typed;

class OptionsDateEditor : public testing::OptionsFixture {
 protected:
  // From the first field to Copy Date's date value: the editor starts.
  void to_date() {
    // Nine Downs reach Copy Date, then two Rights go from None over Today to the date, modes 0, 1
    // and 2. That makes the eleven keys counted by kFirstEditorKey.
    for (int i = 0; i < 9; ++i) press(kDown);
    press({kRight, kRight});
  }
  static constexpr size_t kFirstEditorKey = 11;
  std::string stored_date() const { return std::string(state.live.copy_date.data(), 8); }
};

TEST_F(OptionsDateEditor, DigitsOverwriteTheDateSkippingSeparatorsAndWrap) {
  to_date();
  type("123190");
  press(kEsc);
  run();

  // Six digits give seven cursor positions. Columns 31 and 34 hold the separators and are skipped,
  // and after the last digit at 36 the cursor is back at 29.
  const int expected_cols[] = {29, 30, 32, 33, 35, 36, 29};
  for (size_t i = 0; i < 7; ++i) {
    const platform::TextScreen& s = before_key(kFirstEditorKey + i);
    EXPECT_EQ(s.cursor_row(), 21);
    EXPECT_EQ(s.cursor_col(), expected_cols[i]) << "key " << i;
    EXPECT_FALSE(s.cursor_shape().hidden());
  }
  EXPECT_EQ(text(before_key(kFirstEditorKey + 6), 21, 29, 8), "12-31-90");
  EXPECT_EQ(reversed(before_key(kFirstEditorKey), 21, 18), "01-31-80");
  EXPECT_EQ(stored_date(), "12-31-90");
  EXPECT_EQ(state.live.copy_date[8], '\0');
  EXPECT_EQ(state.live.date_mode, 2);
  EXPECT_EQ(display.beeps, 0);
}

TEST_F(OptionsDateEditor, AnInvalidDateCannotBeLeftAndEscOrQPutsTheFactoryDateBack) {
  struct Case {
    const char* name;
    const char* digits;
    platform::BiosKey reset_key;
  };
  const Case cases[] = {
      {"month 13, Esc", "13", kEsc},
      {"month 00, Q", "00", typed('q')},
      {"day 00, Esc", "0100", kEsc},
      {"day 32, Q", "0132", typed('Q')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.live = records::factory_settings();
    display.beeps = 0;
    display.shots.clear();
    // The key counts in to_date() hold only from the first field, and before_key() counts from the
    // first stored picture, so the form and the pictures are both reset for each case.
    engine.form_reset(ui::MenuId::kOptions);
    to_date();
    type(c.digits);
    press(kDown);  // refused: beeps, the date stays and so does the focus
    press(c.reset_key);
    // The reset key was used up by the editor, so quitting takes this further Esc.
    press(kEsc);
    run();

    // For "13" the Down is key 11 + 2 = 13: picture 14 shows its refusal and picture 15 the date
    // put back by the reset key. Those two keys give the two beeps; leaving with a valid date is
    // silent.
    const size_t down = kFirstEditorKey + std::string(c.digits).size();
    EXPECT_EQ(before_key(down + 1).cell(21, 2).attr, 0x70);  // Copy Date still active
    EXPECT_EQ(text(before_key(down + 2), 21, 29, 8), "01-31-80");
    EXPECT_EQ(display.beeps, 2);
    EXPECT_EQ(stored_date(), "01-31-80");
    EXPECT_EQ(state.live.date_mode, 2);
  }
}

TEST_F(OptionsDateEditor, TheDateIsEditedInTheCountryOrderAndStoredMonthDayYear) {
  struct Case {
    uint8_t format;
    const char* stored;
    const char* shown;
    const char* digits;
    const char* edited;
  };
  // Format 0 shows month-day-year, 1 day-month-year and 2 year-month-day, and the digits are typed
  // in the order shown. With format 1, "2512" turns 31-01-80 into 25-12-80, which is stored as
  // 12-25-80.
  const Case cases[] = {
      {0, "01-31-80", "01-31-80", "0704", "07-04-80"},
      {1, "01-31-80", "31-01-80", "2512", "12-25-80"},
      {1, "01/31.80", "31/01/80", "0102", "02-01-80"},
      {2, "01-31-80", "80-01-31", "991231", "12-31-99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    state.live = records::factory_settings();
    // Copies the eight characters of the date and leaves the terminator behind them in place.
    std::copy(c.stored, c.stored + 8, state.live.copy_date.begin());
    console.country_date_format = c.format;
    display.shots.clear();
    engine.form_reset(ui::MenuId::kOptions);
    to_date();
    type(c.digits);
    press(kEsc);
    run();

    EXPECT_EQ(text(before_key(kFirstEditorKey), 21, 29, 8), c.shown);
    std::string expected = c.edited;
    // The separators come back as shown: the first stored one in both places.
    expected[2] = expected[5] = c.stored[2];
    EXPECT_EQ(stored_date(), expected);
  }
}

TEST_F(OptionsDateEditor, RightAndLeftLeaveTheTextAtItsEnds) {
  struct Case {
    const char* name;
    std::vector<platform::BiosKey> keys;
    uint8_t date_mode;
  };
  // There are six digits, so five Rights reach the last one and the sixth leaves the text. Leaving
  // changes the mode but not the stored date.
  const Case cases[] = {
      {"Left at the first digit goes to Today", {kLeft}, 1},
      {"Right past the last digit goes round to None",
       {kRight, kRight, kRight, kRight, kRight, kRight},
       0},
      {"Right inside the text stays in the editor", {kRight, kRight}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.live = records::factory_settings();
    engine.form_reset(ui::MenuId::kOptions);
    to_date();
    for (auto k : c.keys) press(k);
    press(kEsc);
    run();
    EXPECT_EQ(state.live.date_mode, c.date_mode);
    EXPECT_EQ(stored_date(), "01-31-80");
  }
}

TEST_F(OptionsDateEditor, KeysTheEditorDoesNotTakeGoToTheForm) {
  to_date();
  // The month is changed but the old day stays, and 02-31-80 is saved as it stands: the day is not
  // matched against the month.
  type("02");
  press({typed('s'), typed('y')});  // Save from inside the date text
  keys.push(kEsc, 10000);           // after the saved message
  run();
  // Decoding starts behind the marker, which sits at offset 200 of the test image.
  const auto block = records::decode_settings_block(
      std::span(fs.files["Z:\\CRV.EXE"]).subspan(200 + records::kSettingsMarkerSize));
  EXPECT_EQ(std::string(block.record.copy_date.data(), 8), "02-31-80");
  EXPECT_EQ(block.record.date_mode, 2);
}

class OptionsAddressEditor : public testing::OptionsFixture {
 protected:
  // Port, then Left from COM1 round to the address.
  void to_address() { press({kTab, kDown, kLeft}); }
  static constexpr size_t kFirstEditorKey = 3;
  std::string address() const {
    return std::string(state.port_address.begin(), state.port_address.end());
  }
};

TEST_F(OptionsAddressEditor, HexDigitsChangeTheLiveAddressAtOnce) {
  to_address();
  type("02f8");
  // G must change neither the address nor the focus; Down then leaves the editor for the next
  // field.
  press({typed('G'), kDown});  // G is no hex digit and no key of the form
  press(kEsc);
  run();

  const int expected_cols[] = {71, 72, 73, 74, 71};
  for (size_t i = 0; i < 5; ++i) {
    const platform::TextScreen& s = before_key(kFirstEditorKey + i);
    EXPECT_EQ(s.cursor_row(), 5);
    EXPECT_EQ(s.cursor_col(), expected_cols[i]) << "key " << i;
  }
  // The lower-case f comes out as a capital, on the screen and in the stored address. The h behind
  // it is not part of the four editable digits.
  EXPECT_EQ(text(before_key(kFirstEditorKey + 4), 5, 71, 5), "02F8h");
  EXPECT_EQ(before_key(kFirstEditorKey + 6).cell(6, 41).attr, 0x70);  // Down reached Baud
  EXPECT_EQ(address(), "02F8");
  EXPECT_EQ(state.live.port, 4);
}

TEST_F(OptionsAddressEditor, RightAndLeftLeaveTheAddressAtItsEnds) {
  struct Case {
    const char* name;
    std::vector<platform::BiosKey> keys;
    uint8_t port;
  };
  const Case cases[] = {
      {"Right past the last digit: round to COM1", {kRight, kRight, kRight, kRight}, 0},
      {"Left at the first digit: COM4", {kLeft}, 3},
      {"inside the address", {kRight, kLeft, kRight}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Brings the port back to COM1 for to_address(). The address itself needs no reset, since no
    // case here types a digit.
    state.live = records::factory_settings();
    engine.form_reset(ui::MenuId::kOptions);
    to_address();
    for (auto k : c.keys) press(k);
    press(kEsc);
    run();
    EXPECT_EQ(state.live.port, c.port);
    EXPECT_EQ(address(), "03F8");
  }
}

}  // namespace
}  // namespace crv::options
