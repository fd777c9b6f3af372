#pragma once
// The Options screen: a full-screen form on the menu engine that edits the
// working copy of the settings record. Quit (or Esc) puts the working copy
// into effect; Save writes it into the program file; Restore brings back the
// factory settings. The batch editor opens the same screen on a batch's
// settings, and then leaving applies only the colours.
//
// The console must draw with `settings.live`: the screen changes its colours
// there (for the Example box, and at Restore).

#include <string>

#include "options/options_colours.h"
#include "options/options_date.h"
#include "options/options_host.h"
#include "platform/dos_fs.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "records/settings_state.h"
#include "ui/console.h"
#include "ui/input.h"
#include "ui/menu_engine.h"

namespace crv::options {

struct OptionsServices {
  ui::MenuEngine& engine;
  ui::Console& console;
  ui::Input& input;
  records::SettingsState& settings;
  OptionsHost& host;
  // Save finds CRV.EXE through these.
  const platform::Process& process;
  platform::DosFs& fs;
  std::string startup_directory;
};

enum class OpenedBy : uint8_t { kMainMenu, kBatchEditor };

class OptionsScreen {
 public:
  // Binds the screen's handlers in the engine's handler table.
  explicit OptionsScreen(OptionsServices services);
  OptionsScreen(const OptionsScreen&) = delete;
  OptionsScreen& operator=(const OptionsScreen&) = delete;

  // Main menu Options: the live record into the working copy, then the
  // screen. Returns the redraw request.
  bool options_command();
  // Runs the screen on the working copy until it is left; returns the
  // redraw request.
  bool options_screen(OpenedBy opened_by = OpenedBy::kMainMenu);

  // Sets every field from the working copy (before each full draw).
  void load_form();

  const ColourIndexes& colour_indexes() const { return colours_; }
  bool monochrome() const { return monochrome_; }

 private:
  // Drawing.
  void draw_layout();
  void draw_example_box();
  // Titles, frame, headings, the form with its colour fields, the Example
  // box; on a monochrome display the colour fields cannot then be reached.
  void draw_whole_screen(bool with_example_box = true);
  void put_colour_fields_in_form();
  void take_colour_fields_out_of_form();

  // The two text editors and the date's way back into the working copy.
  bool date_editor_due();
  bool address_editor_due();
  void run_date_editor();
  void run_address_editor();
  void take_back_date();
  DateChars shown_date() const;
  void show_date(const DateChars& display);

  // Keys.
  platform::BiosKey read_key();
  void hand_to_form(platform::BiosKey key);
  bool ask(const char* question);
  void show_message(std::string_view text, bool beep);

  // Menu bar handlers.
  bool on_help();
  bool on_save();
  bool on_restore();
  bool on_quit();

  // Field handlers.
  void store_choice(ui::MenuId field, uint8_t records::SettingsRecord::*byte);
  bool on_turbo_copy();
  bool on_date_range();
  bool on_copy_date();
  bool on_transfer_mode();
  bool on_port_serial();
  bool on_port_parallel();
  bool on_baud();
  void show_baud(uint8_t baud_index);
  bool on_sort_by();
  bool on_lolight(int direction);
  bool on_hilight(int direction);
  bool on_background(int direction);

  template <ui::MenuId kField, uint8_t records::SettingsRecord::*kByte>
  static bool choice_handler(void* self);
  void bind_handlers();

  ui::MenuDescriptor& field(ui::MenuId id) { return s_.engine[id]; }
  uint8_t value(ui::MenuId id) { return field(id).highlight_index; }
  records::SettingsRecord& working() { return s_.settings.working; }

  OptionsServices s_;
  ColourIndexes colours_{};
  bool monochrome_ = false;
  bool leave_options_ = false;
  OpenedBy opened_by_ = OpenedBy::kMainMenu;
  int date_edit_position_ = 0;
  int address_edit_position_ = 0;
};

}  // namespace crv::options
