/*
 * Runs the settings form on a working copy of the record, which takes effect when the screen is
 * left. options_screen loads the copy into the menu fields, draws the screen and then loops,
 * giving each pass to the address editor, the date editor or a plain key read. Keys go through the
 * menu engine to the handlers bound in the constructor, which write field values back to the
 * working copy; on_quit sets the flag that ends the loop. The port address is edited directly in
 * the settings state, and the date stays in a text slot until save or quit collects it.
 */
#include "options/options_screen.h"

#include <algorithm>

#include "options/apply_options.h"
#include "options/options_layout.h"
#include "ui/tables/options_form.h"

namespace crv::options {

using records::SettingsRecord;
using ui::HandlerId;
using ui::MenuId;

namespace {

// Sets both indexes, so that a loaded field has its highlight and its committed choice on the same
// position.
void set_value(ui::MenuDescriptor& d, int value) {
  d.highlight_index = static_cast<uint8_t>(value);
  d.committed_index = static_cast<uint8_t>(value);
}

// Any byte other than kNo counts as yes, position 1. store_choice is the way back and writes just
// kNo or kYes.
int choice_of(uint8_t byte) { return byte != records::kNo ? 1 : 0; }

// An active field that leaves the form hands its focus to its replacement.
void pass_focus(ui::MenuDescriptor& from, ui::MenuDescriptor& to) {
  // Without this test, replacing a field that lacks the focus would activate a second field beside
  // the one that has it.
  if (from.active == 0) return;
  from.active = 0;
  to.active = 1;
}

void copy_colours(const SettingsRecord& from, SettingsRecord& to) {
  to.hilight_color = from.hilight_color;
  to.lolight_color = from.lolight_color;
  to.background_color = from.background_color;
}

}  // namespace

// The handler table receives this object's address, so the screen must stay where it is for as
// long as the engine can call the handlers. The services are in place before bind_handlers uses
// the engine.
OptionsScreen::OptionsScreen(OptionsServices services) : s_(std::move(services)) {
  bind_handlers();
}

// Field and record byte are template arguments, so each yes/no field gets a plain function of its
// own that fits the table's function-and-pointer entries.
template <MenuId kField, uint8_t SettingsRecord::*kByte>
bool OptionsScreen::choice_handler(void* self) {
  static_cast<OptionsScreen*>(self)->store_choice(kField, kByte);
  return false;
}

void OptionsScreen::bind_handlers() {
  ui::HandlerTable& h = s_.engine.handlers;
  h.bind<&OptionsScreen::on_help>(HandlerId::kOptionsHelp, *this);
  h.bind<&OptionsScreen::on_save>(HandlerId::kOptionsSave, *this);
  h.bind<&OptionsScreen::on_restore>(HandlerId::kOptionsRestore, *this);
  h.bind<&OptionsScreen::on_quit>(HandlerId::kOptionsQuit, *this);

  h.bind(HandlerId::kOptCopySubdirectories,
         {&choice_handler<MenuId::kOptCopySubdirectories, &SettingsRecord::copy_subdirectories>,
          this});
  h.bind(HandlerId::kOptCopyNewerOnly,
         {&choice_handler<MenuId::kOptCopyNewerOnly, &SettingsRecord::copy_newer_only>, this});
  h.bind(HandlerId::kOptConfirmOverwrite,
         {&choice_handler<MenuId::kOptConfirmOverwrite, &SettingsRecord::confirm_overwrite>, this});
  h.bind(HandlerId::kOptShowHidden,
         {&choice_handler<MenuId::kOptShowHidden, &SettingsRecord::show_hidden>, this});
  h.bind(
      HandlerId::kOptOverwriteReadOnly,
      {&choice_handler<MenuId::kOptOverwriteReadOnly, &SettingsRecord::overwrite_read_only>, this});
  h.bind(HandlerId::kOptOnlyOnTarget,
         {&choice_handler<MenuId::kOptOnlyOnTarget, &SettingsRecord::only_on_target>, this});
  h.bind(HandlerId::kOptSimulateCopy,
         {&choice_handler<MenuId::kOptSimulateCopy, &SettingsRecord::simulate_copy>, this});
  h.bind(HandlerId::kOptGenerateReport,
         {&choice_handler<MenuId::kOptGenerateReport, &SettingsRecord::generate_report>, this});
  h.bind(HandlerId::kOptSortOrder,
         {&choice_handler<MenuId::kOptSortOrder, &SettingsRecord::sort_descending>, this});
  h.bind(HandlerId::kOptRightWindow,
         {&choice_handler<MenuId::kOptRightWindow, &SettingsRecord::right_window_local>, this});

  // These fields do more than store a yes/no byte: some hold a number, some change the form or the
  // transfer parameters.
  h.bind<&OptionsScreen::on_turbo_copy>(HandlerId::kOptTurboCopy, *this);
  h.bind<&OptionsScreen::on_date_range>(HandlerId::kOptDateRange, *this);
  h.bind<&OptionsScreen::on_copy_date>(HandlerId::kOptCopyDate, *this);
  h.bind<&OptionsScreen::on_transfer_mode>(HandlerId::kOptTransferMode, *this);
  h.bind<&OptionsScreen::on_port_serial>(HandlerId::kOptPortSerial, *this);
  h.bind<&OptionsScreen::on_port_parallel>(HandlerId::kOptPortParallel, *this);
  h.bind<&OptionsScreen::on_baud>(HandlerId::kOptBaud, *this);
  h.bind<&OptionsScreen::on_sort_by>(HandlerId::kOptSortBy, *this);

  // Each colour field has one handler per direction. The lambdas capture nothing, so they convert
  // to plain function pointers, and the step is fixed inside each.
  h.bind(HandlerId::kOptLoLightNext,
         {[](void* p) { return static_cast<OptionsScreen*>(p)->on_lolight(+1); }, this});
  h.bind(HandlerId::kOptLoLightPrevious,
         {[](void* p) { return static_cast<OptionsScreen*>(p)->on_lolight(-1); }, this});
  h.bind(HandlerId::kOptHiLightNext,
         {[](void* p) { return static_cast<OptionsScreen*>(p)->on_hilight(+1); }, this});
  h.bind(HandlerId::kOptHiLightPrevious,
         {[](void* p) { return static_cast<OptionsScreen*>(p)->on_hilight(-1); }, this});
  h.bind(HandlerId::kOptBackGndNext,
         {[](void* p) { return static_cast<OptionsScreen*>(p)->on_background(+1); }, this});
  h.bind(HandlerId::kOptBackGndPrevious,
         {[](void* p) { return static_cast<OptionsScreen*>(p)->on_background(-1); }, this});
}

// ---- Entry points --------------------------------------------------------------

bool OptionsScreen::options_command() {
  // Drops whatever an earlier visit left in the working copy. options_screen does not do this
  // itself, so a direct caller has its own prepared copy edited.
  s_.settings.working = s_.settings.live;
  return options_screen(OpenedBy::kMainMenu);
}

bool OptionsScreen::options_screen(OpenedBy opened_by) {
  opened_by_ = opened_by;
  // The pending operation is cleared only when the other computer has answered the hold.
  if (s_.host.take_control()) s_.host.clear_pending_operation();
  // Must be known before the first draw, which decides from it whether the colour fields stay in
  // the form.
  monochrome_ = s_.console.screen().video_mode() == platform::kVideoModeMono;
  load_form();
  draw_whole_screen();

  // The editors are checked anew on each pass, since any key may have moved the focus or changed a
  // value.
  while (!leave_options_) {
    if (address_editor_due()) {
      run_address_editor();
    } else if (date_editor_due()) {
      run_date_editor();
    } else {
      hand_to_form(read_key());
    }
  }

  s_.console.clear_screen();
  // Cleared for the next visit, whose loop would otherwise end before reading a key.
  leave_options_ = false;
  return true;
}

// The form offers 9600 to 115200; a slower speed from a batch file or the
// program file shows as 9600 and stays as it is until Baud is changed.
void OptionsScreen::show_baud(uint8_t baud_index) {
  // The form's first speed is row 3 of the baud table, so index 7 (115200) shows at position 4 and
  // index 1 (2400) at position 0. on_baud adds the 3 back.
  set_value(field(MenuId::kOptBaud), baud_index >= 3 ? baud_index - 3 : 0);
}

// Fills the fields from the working copy, both on opening and after a restore. The restore case is
// why focus has to be passed on: the field in use may be one that the factory settings take out of
// the form.
void OptionsScreen::load_form() {
  s_.host.set_chunk_size(working());
  const SettingsRecord& w = working();
  set_value(field(MenuId::kOptCopySubdirectories), choice_of(w.copy_subdirectories));
  set_value(field(MenuId::kOptCopyNewerOnly), choice_of(w.copy_newer_only));
  set_value(field(MenuId::kOptConfirmOverwrite), choice_of(w.confirm_overwrite));
  set_value(field(MenuId::kOptShowHidden), choice_of(w.show_hidden));
  set_value(field(MenuId::kOptOverwriteReadOnly), choice_of(w.overwrite_read_only));
  set_value(field(MenuId::kOptOnlyOnTarget), choice_of(w.only_on_target));
  set_value(field(MenuId::kOptSimulateCopy), choice_of(w.simulate_copy));
  set_value(field(MenuId::kOptGenerateReport), choice_of(w.generate_report));
  set_value(field(MenuId::kOptDateRange), w.date_operator);
  set_value(field(MenuId::kOptCopyDate), w.date_mode);

  std::vector<ui::ChildSlot>& slots = field(MenuId::kOptions).children;
  ui::MenuDescriptor& serial = field(MenuId::kOptPortSerial);
  ui::MenuDescriptor& parallel = field(MenuId::kOptPortParallel);
  ui::MenuDescriptor& baud = field(MenuId::kOptBaud);
  // Also while hidden: switching to Serial shows the speed in force.
  show_baud(w.baud_index);
  if (w.parallel_mode != records::kNo) {
    // Serial and Parallel share one slot of the form, so only one of them can be reached at a
    // time.
    slots[ui::tables::kOptionsPortSlot] = ui::child(MenuId::kOptPortParallel);
    // Parallel ports are numbered from 8: port 9 shows at position 1. A lower number falls back to
    // the first position.
    set_value(parallel, w.port >= 8 ? w.port - 8 : 0);
    set_value(serial, 0);
    slots[ui::tables::kOptionsBaudSlot] = ui::kEmptySlot;
    set_value(field(MenuId::kOptTransferMode), 1);
    pass_focus(serial, parallel);
    // Baud leaves the form as well, so the focus may have to come from either field.
    pass_focus(baud, parallel);
  } else {
    slots[ui::tables::kOptionsPortSlot] = ui::child(MenuId::kOptPortSerial);
    // Ports 4 to 7 all mean the typed address and share position 4; port 6 shows there too.
    set_value(serial, std::min<int>(w.port, kPortAddressValue));
    set_value(parallel, 0);
    slots[ui::tables::kOptionsBaudSlot] = ui::child(MenuId::kOptBaud);
    set_value(field(MenuId::kOptTransferMode), 0);
    pass_focus(parallel, serial);
  }

  set_value(field(MenuId::kOptTurboCopy), choice_of(w.turbo_copy));
  set_value(field(MenuId::kOptSortBy), w.sort_by);
  set_value(field(MenuId::kOptSortOrder), choice_of(w.sort_descending));
  set_value(field(MenuId::kOptRightWindow), choice_of(w.right_window_local));

  // Unlike the other fields, the colour positions come from the live record. on_restore calls this
  // before it changes the live colours and so sets the positions itself afterwards. A colour
  // missing from its table gives position 0.
  const SettingsRecord& live = s_.settings.live;
  colours_.lolight = colour_index(kLoLightColours, live.lolight_color);
  colours_.hilight = colour_index(kHiLightColours, live.hilight_color);
  colours_.background = colour_index(kBackGndColours, live.background_color);

  char address[ui::kTextSlotSize] = {};
  std::copy(s_.settings.port_address.begin(), s_.settings.port_address.end(), address);
  // The zeroed buffer supplies the end of the text after the "h": 03F8 becomes "03F8h". The slot
  // size must leave room for both.
  address[s_.settings.port_address.size()] = 'h';
  s_.engine.area.set_text(ui::TextSlot::kPortAddress, address);
  show_date(date_for_display(w.copy_date, s_.console.country_date_format));
}

// ---- Drawing -----------------------------------------------------------------

void OptionsScreen::draw_layout() {
  ui::Console& con = s_.console;
  for (const ScreenText& t : kOptionsTitles) {
    con.set_cursor(t.row, t.col);
    con.print_text(t.text, ui::Colour::kHiLight);
  }
  for (const ui::Rect& r : kOptionsLines) con.draw_box(r);
  // Headings come after the boxes because they share rows 2, 9 and 16 with the lines; drawn
  // earlier, they would be overwritten.
  for (const ScreenText& t : kOptionsHeadings) {
    con.set_cursor(t.row, t.col);
    con.print_text(t.text, ui::Colour::kHiLight);
  }
}

// Drawn in the working copy's colours while the rest of the screen keeps the
// current ones.
void OptionsScreen::draw_example_box() {
  // Printing names a colour role, not a colour, so the proposed colours are lent to the live
  // record while the box is printed and then taken back. Nothing may return between the two
  // copies, or the proposal would stay in force.
  SettingsRecord& live = s_.settings.live;
  // Only the three colour bytes of this record are used.
  SettingsRecord screen_colours;
  copy_colours(live, screen_colours);
  copy_colours(working(), live);
  ui::Console& con = s_.console;
  // The line breaks in the text return to this margin, which keeps all three lines of the box at
  // column 62. It must go back to 0 for later printing.
  con.left_margin = kExampleCol;
  con.set_cursor(kExampleRow, kExampleCol);
  con.print_text(kExampleText, ui::Colour::kLoLight);
  con.left_margin = 0;
  copy_colours(screen_colours, live);
}

void OptionsScreen::put_colour_fields_in_form() {
  std::vector<ui::ChildSlot>& slots = field(MenuId::kOptions).children;
  slots[ui::tables::kOptionsLoLightSlot] = ui::child(MenuId::kOptLoLightColor);
  slots[ui::tables::kOptionsHiLightSlot] = ui::child(MenuId::kOptHiLightColor);
  slots[ui::tables::kOptionsBackGndSlot] = ui::child(MenuId::kOptBackGndColor);
}

void OptionsScreen::take_colour_fields_out_of_form() {
  std::vector<ui::ChildSlot>& slots = field(MenuId::kOptions).children;
  slots[ui::tables::kOptionsLoLightSlot] = ui::kEmptySlot;
  slots[ui::tables::kOptionsHiLightSlot] = ui::kEmptySlot;
  slots[ui::tables::kOptionsBackGndSlot] = ui::kEmptySlot;
}

// Draws from the fields as they stand and does not reload them, so unsaved changes survive a
// redraw.
void OptionsScreen::draw_whole_screen(bool with_example_box) {
  s_.console.hide_cursor();
  s_.console.clear_screen();
  draw_layout();
  // An earlier monochrome draw may have emptied these slots, and the fields must be in the form to
  // be drawn.
  put_colour_fields_in_form();
  s_.engine.form_active_field(MenuId::kOptions);  // the focus shows from the start
  s_.engine.form_draw(MenuId::kOptions);
  if (with_example_box) draw_example_box();
  // Taken out only after drawing: on a monochrome screen the fields are visible but cannot be
  // reached.
  if (monochrome_) take_colour_fields_out_of_form();
}

// ---- Keys ----------------------------------------------------------------------

platform::BiosKey OptionsScreen::read_key() { return s_.input.read_key(); }

// Handlers run inside this call, so the caller must expect a changed form or a set leave_options_
// afterwards. The letter is folded to upper case and the scan code passes unchanged.
void OptionsScreen::hand_to_form(platform::BiosKey key) {
  s_.engine.menu_dispatch(MenuId::kOptions, {ui::upper_case(key.ch), key.scan});
}

// Reads a single key, with N as the default answer; the questions end in "N" and a backspace,
// which leaves the cursor on that default.
bool OptionsScreen::ask(const char* question) {
  ui::Console& con = s_.console;
  con.clear_message_line();
  con.print_text(question, ui::Colour::kHiLight);
  con.show_cursor();
  const platform::BiosKey key = read_key();
  con.hide_cursor();
  con.clear_message_line();
  return ui::yes_no_answer(key, 'N');
}

void OptionsScreen::show_message(std::string_view text, bool beep) {
  ui::Console& con = s_.console;
  if (beep) con.beep();
  con.clear_message_line();
  con.print_text(text, ui::Colour::kHiLight);
  s_.input.flush_then_pause();
  con.clear_message_line();
}

// ---- Menu bar ------------------------------------------------------------------

bool OptionsScreen::on_help() {
  // Help takes over the display, so everything is drawn again afterwards.
  s_.host.show_options_help();
  draw_whole_screen();
  return false;
}

bool OptionsScreen::on_save() {
  // Collected before the question, so the working copy has the typed date even when the answer is
  // no.
  take_back_date();
  if (!ask(kSaveQuestion)) return false;
  const bool saved = records::save_settings(s_.settings, s_.process, s_.fs, s_.startup_directory);
  // Only a failed save beeps.
  show_message(saved ? records::kSettingsSavedMessage : records::kSettingsNotSavedMessage, !saved);
  return false;
}

bool OptionsScreen::on_restore() {
  if (!ask(kRestoreQuestion)) return false;
  records::restore_factory_settings(s_.settings);
  load_form();
  // The factory colours go live at once, without waiting for Quit, and before the redraw so that
  // it already uses them.
  copy_colours(working(), s_.settings.live);
  draw_whole_screen(false);
  if (!monochrome_) {
    draw_example_box();
    // Replaces the positions load_form took from the previous live colours. They stand for 0x0F,
    // 0x07 and 0x00 in the three tables.
    colours_ = ColourIndexes{.hilight = 7, .lolight = 7, .background = 0};
  }
  return false;
}

bool OptionsScreen::on_quit() {
  // Must come first, because apply_options copies the whole working record into the live one.
  take_back_date();
  leave_options_ = true;
  if (opened_by_ == OpenedBy::kBatchEditor) {
    // For the batch editor only the colours go live; the other choices stay in the working copy
    // and the link is left alone.
    copy_colours(working(), s_.settings.live);
  } else {
    apply_options(s_.settings, s_.host);
  }
  return true;
}

// ---- Fields --------------------------------------------------------------------

void OptionsScreen::store_choice(MenuId id, uint8_t SettingsRecord::*byte) {
  // Position 0 is No in each of these fields.
  working().*byte = value(id) == 0 ? records::kNo : records::kYes;
}

bool OptionsScreen::on_turbo_copy() {
  store_choice(MenuId::kOptTurboCopy, &SettingsRecord::turbo_copy);
  // The chunk size depends on turbo, transfer mode and speed, so it is set again after each of
  // them is stored. In the baud table, 57600 has 316 with turbo off and 8192 with it on.
  s_.host.set_chunk_size(working());
  return false;
}

bool OptionsScreen::on_date_range() {
  working().date_operator = value(MenuId::kOptDateRange);
  return false;
}

// The date value needs no store here: the key loop starts the date editor,
// which stores it.
bool OptionsScreen::on_copy_date() {
  const uint8_t v = value(MenuId::kOptCopyDate);
  if (v < kCopyDateGivenValue) working().date_mode = v;
  return false;
}

// Swaps the port field, shows or removes Baud, and stores a port that suits the new mode, since a
// COM number means nothing on a parallel link.
bool OptionsScreen::on_transfer_mode() {
  std::vector<ui::ChildSlot>& slots = field(MenuId::kOptions).children;
  ui::MenuEngine& engine = s_.engine;
  if (value(MenuId::kOptTransferMode) == 0) {
    slots[ui::tables::kOptionsPortSlot] = ui::child(MenuId::kOptPortSerial);
    engine.menu_draw(MenuId::kOptPortSerial);
    slots[ui::tables::kOptionsBaudSlot] = ui::child(MenuId::kOptBaud);
    // The stored speed is untouched while the link is parallel, so it comes back when Serial is
    // chosen.
    show_baud(working().baud_index);
    engine.menu_draw(MenuId::kOptBaud);
    working().parallel_mode = records::kNo;
    working().port = value(MenuId::kOptPortSerial);
  } else {
    slots[ui::tables::kOptionsPortSlot] = ui::child(MenuId::kOptPortParallel);
    engine.menu_draw(MenuId::kOptPortParallel);
    slots[ui::tables::kOptionsBaudSlot] = ui::kEmptySlot;
    // Emptying the slot does not erase what is already on the screen.
    engine.menu_clear_line(MenuId::kOptBaud);
    working().parallel_mode = records::kYes;
    // Position 2 becomes port 10, the third parallel port.
    working().port = static_cast<uint8_t>(value(MenuId::kOptPortParallel) + 8);
  }
  s_.host.set_chunk_size(working());
  return false;
}

// The address value needs no store here: the key loop starts the address
// editor, which stores 4.
bool OptionsScreen::on_port_serial() {
  const uint8_t v = value(MenuId::kOptPortSerial);
  if (v < kPortAddressValue) working().port = v;
  return false;
}

bool OptionsScreen::on_port_parallel() {
  working().port = static_cast<uint8_t>(value(MenuId::kOptPortParallel) + 8);
  return false;
}

bool OptionsScreen::on_baud() {
  // The first change of this field replaces a speed below 9600, which the form cannot show.
  // Position 4 stores index 7.
  working().baud_index = static_cast<uint8_t>(value(MenuId::kOptBaud) + 3);
  s_.host.set_chunk_size(working());
  return false;
}

bool OptionsScreen::on_sort_by() {
  working().sort_by = value(MenuId::kOptSortBy);
  return false;
}

bool OptionsScreen::on_lolight(int direction) {
  // Steps past the background's number, so text cannot vanish into it: from 7 with background 0,
  // Right passes over 0 and stops at 1.
  colours_.lolight = step_lolight(colours_, direction);
  // Stored before the box is drawn, because the box takes its colours from the working copy.
  working().lolight_color = kLoLightColours[static_cast<size_t>(colours_.lolight)];
  draw_example_box();
  return false;
}

bool OptionsScreen::on_hilight(int direction) {
  // No position is skipped, as these bright colours match no background; Right from 7 wraps to 0,
  // colour 0x08.
  colours_.hilight = step_hilight(colours_, direction);
  working().hilight_color = kHiLightColours[static_cast<size_t>(colours_.hilight)];
  draw_example_box();
  return false;
}

bool OptionsScreen::on_background(int direction) {
  // The mirror of on_lolight over seven positions: from 0 with LoLight at 1, Right lands on 2,
  // colour 0x20. LoLight 7 has no background of the same number, so nothing is skipped then.
  colours_.background = step_background(colours_, direction);
  working().background_color = kBackGndColours[static_cast<size_t>(colours_.background)];
  draw_example_box();
  return false;
}

}  // namespace crv::options
