// The two text editors of the Options screen: the Copy Date's date and the
// Port's hexadecimal address. Each runs while its value is highlighted in the
// active field, and hands every key it does not take to the form.

#include "options/options_layout.h"
#include "options/options_screen.h"
#include "ui/tables/options_form.h"

namespace crv::options {

using ui::MenuId;

namespace {

// Cursor positions in the address run from 0 to 3.
constexpr int kAddressDigits = 4;

bool is_digit(uint8_t ch) { return ch >= '0' && ch <= '9'; }
// Only upper-case letters pass, so the caller folds the key's case first.
bool is_hex_digit(uint8_t ch) { return is_digit(ch) || (ch >= 'A' && ch <= 'F'); }

}  // namespace

// Having the date highlighted is not enough: the field must also hold the focus, or keys meant for
// other fields would land in the date.
bool OptionsScreen::date_editor_due() {
  return field(MenuId::kOptCopyDate).active != 0 &&
         value(MenuId::kOptCopyDate) == kCopyDateGivenValue;
}

// The slot test is needed because on_transfer_mode swaps the Parallel field in but leaves the
// hidden Serial field's value alone, possibly at 4.
bool OptionsScreen::address_editor_due() {
  return field(MenuId::kOptions).children[ui::tables::kOptionsPortSlot] ==
             ui::child(MenuId::kOptPortSerial) &&
         field(MenuId::kOptPortSerial).active != 0 &&
         value(MenuId::kOptPortSerial) == kPortAddressValue;
}

// Copies eight characters; the zeroed ninth ends the text, which show_date relies on when it
// passes the array on as a C string.
DateChars OptionsScreen::shown_date() const {
  const char* text = s_.engine.area.text(ui::TextSlot::kCopyDate);
  DateChars d{};
  for (int i = 0; i < kDateLength; ++i) d[static_cast<size_t>(i)] = text[i];
  return d;
}

void OptionsScreen::show_date(const DateChars& display) {
  s_.engine.area.set_text(ui::TextSlot::kCopyDate, display.data());
}

// Typed digits live only in the text slot until this runs, so on_save and on_quit call it before
// they use the working copy.
void OptionsScreen::take_back_date() {
  working().copy_date = date_from_display(shown_date(), s_.console.country_date_format);
}

void OptionsScreen::run_date_editor() {
  ui::Console& con = s_.console;
  const uint8_t order = s_.console.country_date_format;
  date_edit_position_ = 0;
  for (;;) {
    // Stored here because on_copy_date ignores this value.
    working().date_mode = kCopyDateGivenValue;
    s_.engine.menu_draw(MenuId::kOptCopyDate);

    platform::BiosKey key;
    for (;;) {
      con.set_cursor(kDateTextRow, kDateTextCol + date_edit_position_);
      con.show_cursor();
      key = read_key();
      if (is_digit(key.ch)) {
        s_.engine.area.text(ui::TextSlot::kCopyDate)[date_edit_position_] =
            static_cast<char>(key.ch);
        // The position passes over the separators, so a digit never overwrites one: typing at 1
        // moves to 3. After position 7 it starts again at 0, whereas Right at 7 leaves the text.
        date_edit_position_ = next_date_position(date_edit_position_);
        if (date_edit_position_ >= kDateLength) date_edit_position_ = 0;
        s_.engine.menu_draw(MenuId::kOptCopyDate);
        continue;
      }
      if (key == platform::keys::kRight) {
        const int next = next_date_position(date_edit_position_);
        if (next < kDateLength) {
          date_edit_position_ = next;
          continue;
        }
        // The last character has no successor, so the cursor stays on it and the form gets the
        // key.
        date_edit_position_ = kDateLength - 1;
      } else if (key == platform::keys::kLeft) {
        const int previous = previous_date_position(date_edit_position_);
        if (previous >= 0) {
          date_edit_position_ = previous;
          continue;
        }
        date_edit_position_ = 0;
      }
      break;  // this key leaves the date text
    }

    con.hide_cursor();
    // The text is put back into month-day-year order before the test: with day first, "31-12-99"
    // is checked as month 12, day 31.
    if (date_valid(date_from_display(shown_date(), order))) {
      hand_to_form(key);
      // The key may have run on_quit or moved the focus or the highlight; otherwise editing goes
      // on at the same position.
      if (leave_options_ || !date_editor_due()) return;
    } else {
      // The date must be mended before the screen can be left; Esc and Q
      // put the factory date back so that it can.
      con.beep();
      // The key itself is used up here, so leaving takes another press.
      if (key.ch == ui::kKeyEsc || ui::upper_case(key.ch) == 'Q') {
        show_date(date_for_display(records::factory_settings().copy_date, order));
      }
    }
  }
}

void OptionsScreen::run_address_editor() {
  ui::Console& con = s_.console;
  // on_port_serial leaves this value to the editor, so the port is stored on entry.
  working().port = kPortAddressValue;
  s_.engine.menu_draw(MenuId::kOptPortSerial);
  address_edit_position_ = 0;
  for (;;) {
    con.set_cursor(kAddressTextRow, kAddressTextCol + address_edit_position_);
    con.show_cursor();
    const platform::BiosKey key = read_key();
    const uint8_t ch = ui::upper_case(key.ch);
    if (is_hex_digit(ch)) {
      // The live address changes at once; it is not checked.
      s_.settings.port_address[static_cast<size_t>(address_edit_position_)] = static_cast<char>(ch);
      s_.engine.area.text(ui::TextSlot::kPortAddress)[address_edit_position_] =
          static_cast<char>(ch);
      // Typing wraps from the fourth digit to the first, but the arrows below do not: Right at 3
      // and Left at 0 fall through to the form.
      address_edit_position_ = (address_edit_position_ + 1) % kAddressDigits;
      s_.engine.menu_draw(MenuId::kOptPortSerial);
      continue;
    }
    if (key == platform::keys::kRight && address_edit_position_ + 1 < kAddressDigits) {
      ++address_edit_position_;
      continue;
    }
    if (key == platform::keys::kLeft && address_edit_position_ > 0) {
      --address_edit_position_;
      continue;
    }
    con.hide_cursor();
    hand_to_form(key);
    if (leave_options_ || !address_editor_due()) return;
  }
}

}  // namespace crv::options
