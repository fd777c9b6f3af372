/*
 * Drives the Batch bar and the batch edit form through handlers that the constructor binds into
 * the menu tables. batch_command takes control through the peer and loops until a handler sets
 * leave_batch_bar; each way out, by leave_bar, batch_run or on_quit, releases control. The form's
 * handlers write straight into the batch record, while the batch's settings stay in the working
 * copy and reach the status line through draw_status. Whether there is something to save is
 * decided by comparing current_sum with the sum stored at the last load, save or opening of the
 * editor.
 */
#include "batch/batch_editor.h"

#include <array>
#include <string>
#include <utility>

#include "batch/batch_file.h"
#include "batch/batch_form.h"
#include "batch/batch_load.h"
#include "batch/batch_pick_list.h"
#include "options/apply_options.h"
#include "records/settings_state.h"
#include "shell/main_screen.h"
#include "ui/help.h"
#include "windows/read_listing.h"

namespace crv::batch {
namespace {

using ui::HandlerId;
using ui::MenuId;

constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanDown = 0x50;
constexpr uint8_t kExistingFileMask = 0x07;  // read-only, hidden and system files too
// Upper limit of one wait for a key, so that the clock, and a remote right window, are served
// about every 20 ms while nothing is typed.
constexpr auto kIdleWait = std::chrono::milliseconds(20);

struct ScreenText {
  int row;
  int col;
  std::string_view text;
};
constexpr ScreenText kEditorTitles[] = {
    {0, 30, kEditTitle},
    {1, 36, "Corvane"},
};
constexpr ui::Rect kEditorFrame{2, 0, 22, 79};
constexpr ui::Rect kEditorDivider{2, 39, 12, 39};
constexpr ui::Rect kEditorCrossLine{12, 0, 12, 79};
constexpr ScreenText kEditorHeadings[] = {
    {2, 9, " Left Window (Local) "},
    {2, 44, " Right Window (Local or Remote) "},
};

// The text fields in the order of their edit handlers.
struct TextFieldDef {
  MenuId id;
  HandlerId handler;
  ui::EditFilter filter;
  int capacity;
  int width;
};
// The positions count: edit_handler<n> edits row n, and on_function redraws rows 1 and 2 for the
// left window and rows 4 and 5 for the right one. A new or moved row means adapting on_function
// and bind_handlers too.
constexpr std::array<TextFieldDef, 8> kTextFieldDefs{{
    {MenuId::kBeLeftPath, HandlerId::kBeLeftPathEdit, ui::EditFilter::kPath, kPathChars, 23},
    {MenuId::kBeLeftInclude, HandlerId::kBeLeftIncludeEdit, ui::EditFilter::kWildcardList,
     kSpecChars, 23},
    {MenuId::kBeLeftExclude, HandlerId::kBeLeftExcludeEdit, ui::EditFilter::kWildcardList,
     kSpecChars, 13},
    {MenuId::kBeRightPath, HandlerId::kBeRightPathEdit, ui::EditFilter::kPath, kPathChars, 23},
    {MenuId::kBeRightInclude, HandlerId::kBeRightIncludeEdit, ui::EditFilter::kWildcardList,
     kSpecChars, 23},
    {MenuId::kBeRightExclude, HandlerId::kBeRightExcludeEdit, ui::EditFilter::kWildcardList,
     kSpecChars, 13},
    {MenuId::kBeNextBatch, HandlerId::kBeNextBatchEdit, ui::EditFilter::kBaseName,
     kNextBatchChars, 9},
    {MenuId::kBeComment, HandlerId::kBeCommentEdit, ui::EditFilter::kNone, kCommentChars, 31},
}};

bool is_path(MenuId id) { return id == MenuId::kBeLeftPath || id == MenuId::kBeRightPath; }

// The three screen colours of one record into another.
void copy_colours(const records::SettingsRecord& from, records::SettingsRecord& to) {
  to.hilight_color = from.hilight_color;
  to.lolight_color = from.lolight_color;
  to.background_color = from.background_color;
}

template <auto Method>
ui::HandlerBinding member(BatchEditor& e) {
  return ui::bind_member<Method>(e);
}

}  // namespace

BatchEditor::BatchEditor(shell::Computer& c, BatchDeps deps) : c_(c), d_(deps) { bind_handlers(); }

// A handler gets no argument but the object pointer, so each row of the table has its own
// instance, with the row number fixed at compile time.
template <size_t kIndex>
bool BatchEditor::edit_handler(void* self) {
  const TextFieldDef& def = kTextFieldDefs[kIndex];
  return static_cast<BatchEditor*>(self)->edit_text({def.id, def.filter, def.capacity, def.width});
}

// The table keeps this pointer, so the editor has to stay alive and at the same address for as
// long as a key can reach one of these handlers.
void BatchEditor::bind_handlers() {
  ui::HandlerTable& h = c_.menus.handlers;
  h.bind(HandlerId::kMainBatch, member<&BatchEditor::batch_command>(*this));
  h.bind(HandlerId::kBatchRun, member<&BatchEditor::batch_run>(*this));
  h.bind(HandlerId::kBatchEditOpen, member<&BatchEditor::batch_edit>(*this));
  h.bind(HandlerId::kBatchBarLeave, member<&BatchEditor::leave_bar>(*this));
  h.bind(HandlerId::kBatchEditHelp, member<&BatchEditor::on_help>(*this));
  h.bind(HandlerId::kBatchEditLoad, member<&BatchEditor::on_load>(*this));
  h.bind(HandlerId::kBatchEditSave, member<&BatchEditor::on_save>(*this));
  h.bind(HandlerId::kBatchEditRestore, member<&BatchEditor::on_restore>(*this));
  h.bind(HandlerId::kBatchEditOptions, member<&BatchEditor::on_options>(*this));
  h.bind(HandlerId::kBatchEditQuit, member<&BatchEditor::on_quit>(*this));
  h.bind(HandlerId::kBeLeftFunction,
         {[](void* p) { return static_cast<BatchEditor*>(p)->on_function(false); }, this});
  h.bind(HandlerId::kBeRightFunction,
         {[](void* p) { return static_cast<BatchEditor*>(p)->on_function(true); }, this});
  h.bind(HandlerId::kBeStartWindow, member<&BatchEditor::on_start_window>(*this));
  h.bind(HandlerId::kBeWhenComplete, member<&BatchEditor::on_when_complete>(*this));
  h.bind(kTextFieldDefs[0].handler, {&edit_handler<0>, this});
  h.bind(kTextFieldDefs[1].handler, {&edit_handler<1>, this});
  h.bind(kTextFieldDefs[2].handler, {&edit_handler<2>, this});
  h.bind(kTextFieldDefs[3].handler, {&edit_handler<3>, this});
  h.bind(kTextFieldDefs[4].handler, {&edit_handler<4>, this});
  h.bind(kTextFieldDefs[5].handler, {&edit_handler<5>, this});
  h.bind(kTextFieldDefs[6].handler, {&edit_handler<6>, this});
  h.bind(kTextFieldDefs[7].handler, {&edit_handler<7>, this});
}

// Covers the same three parts that on_save writes, so a changed setting counts as much as a
// changed form field.
uint8_t BatchEditor::current_sum() const {
  return batch_sum(c_.batch.record, c_.settings.working, c_.batch.working_trailer);
}

// --- The Batch bar.

bool BatchEditor::batch_command() {
  ui::Console& con = c_.console;
  c_.peer->take_control();
  con.clear_message_line();
  con.set_cursor(ui::kMenuBarRow, 0);
  con.put_blanks(platform::kScreenCols);
  con.print_text(kBatchBarHelp, ui::Colour::kReverse);
  // Both flags are cleared before the first key is read, as they may still hold the values of the
  // last use: leave_batch_bar would end the loop at once, and redraw_ would be returned as if this
  // use had asked for it.
  c_.batch.leave_batch_bar = false;
  redraw_ = false;
  c_.menus.menu_draw(MenuId::kBatchBar);
  while (!c_.batch.leave_batch_bar) {
    const platform::BiosKey key = c_.input.wait_key_quiet();
    c_.menus.menu_dispatch(MenuId::kBatchBar, key);
  }
  con.set_cursor(ui::kMenuBarRow, 0);
  con.put_blanks(platform::kScreenCols);
  shell::draw_status_line(c_);
  c_.menus.menu_draw(MenuId::kMainMenu);
  return redraw_;
}

bool BatchEditor::leave_bar() {
  c_.peer->release_control();
  c_.batch.leave_batch_bar = true;
  return false;
}

bool BatchEditor::batch_run() {
  ui::Console& con = c_.console;
  c_.shell.pending_operation = 0;
  c_.peer->send_pending(0);
  // Set before the search for files, so that the bar closes in both cases, also when there is
  // nothing to run.
  c_.batch.leave_batch_bar = true;
  if (!any_batch_file(c_.host.fs, batch_directory(c_))) {
    show_failure(c_, kNoBatchFiles, "");
    c_.peer->release_control();
    return false;
  }
  con.clear_message_line();
  con.set_cursor(ui::kMenuBarRow, 0);
  con.put_blanks(platform::kScreenCols);
  c_.menus.menu_draw(MenuId::kMainMenu);
  const bool chosen = choose_and_load(PickMode::kRun);
  if (chosen) {
    // A name here is what makes batch_running report a running batch, so it is set only after the
    // file has been chosen and loaded.
    c_.shell.batch_name = c_.batch.current_batch_name;
    options::apply_options(c_.settings, d_.options_host);
    redraw_ = true;
  }
  c_.peer->release_control();
  return chosen;
}

// --- The editor.

bool BatchEditor::batch_edit() {
  // Up and Down now end a line edit, which edit_text uses to move between fields. The sum is taken
  // before the first key as the baseline for on_load and on_quit, and the loop runs on the same
  // flag as the Batch bar, so that on_quit ends both.
  c_.batch.edit_mode = true;
  c_.input.exit_on_up_down = true;
  c_.shell.pending_operation = 0;
  c_.peer->send_pending(0);
  c_.batch.sum = current_sum();
  load_batch_form(c_.menus, c_.batch.record);
  draw_editor_screen();
  c_.shell.main_screen_covered = true;
  while (!c_.batch.leave_batch_bar) {
    if (!c_.host.keyboard.peek()) {
      idle_service();
      continue;
    }
    platform::BiosKey key = c_.host.keyboard.read();
    key.ch = ui::upper_case(key.ch);
    c_.menus.menu_dispatch(MenuId::kBatchEdit, key);
  }
  c_.shell.main_screen_covered = false;
  redraw_ = true;
  return true;
}

void BatchEditor::idle_service() {
  c_.console.update_clock(ui::kClockRow, ui::kClockCol);
  if (!c_.right_window_local()) c_.peer->idle_poll();
  c_.console.present();
  c_.host.keyboard.wait(kIdleWait);
}

void BatchEditor::draw_editor_screen() {
  ui::Console& con = c_.console;
  con.clear_screen();
  for (const ScreenText& t : kEditorTitles) {
    con.set_cursor(t.row, t.col);
    con.print_text(t.text, ui::Colour::kHiLight);
  }
  con.draw_box(kEditorFrame);
  con.draw_box(kEditorDivider);
  con.draw_box(kEditorCrossLine);
  for (const ScreenText& t : kEditorHeadings) {
    con.set_cursor(t.row, t.col);
    con.print_text(t.text, ui::Colour::kHiLight);
  }
  c_.menus.form_active_field(MenuId::kBatchEdit);
  c_.menus.form_draw(MenuId::kBatchEdit);
  draw_status();
  draw_text_values();
  draw_current_batch();
}

void BatchEditor::draw_status() {
  if (!c_.batch.edit_mode) {
    shell::draw_status_line(c_);
    return;
  }
  // shell::draw_status_line shows the live settings, so the working ones take their place for that
  // one call. The second swap must always follow, or the program would go on with the batch's
  // settings as its own.
  std::swap(c_.settings.live, c_.settings.working);
  shell::draw_status_line(c_);
  std::swap(c_.settings.live, c_.settings.working);
}

void BatchEditor::draw_current_batch() {
  ui::Console& con = c_.console;
  con.set_cursor(0, 0);
  // The label takes 15 of the 29 columns, which leaves 14 for the name; blanking them first
  // removes the rest of a longer earlier name. Markup is off for the name so that no character in
  // it is taken as markup.
  con.put_blanks(kCurrentBatchWidth);
  con.print_text(kCurrentBatch, ui::Colour::kHiLight);
  con.markup_off = true;
  con.print_text(c_.batch.current_batch_name, ui::Colour::kLoLight);
  con.markup_off = false;
}

// The span lies on the record itself, so what edit_line puts into it is in the batch at once, with
// no step to copy it back. Any id not named here ends up at the comment.
std::span<char> BatchEditor::text_of(MenuId id) {
  BatchRecord& r = c_.batch.record;
  switch (id) {
    case MenuId::kBeLeftPath:
      return r.left.path;
    case MenuId::kBeLeftInclude:
      return r.left.include;
    case MenuId::kBeLeftExclude:
      return r.left.exclude;
    case MenuId::kBeRightPath:
      return r.right.path;
    case MenuId::kBeRightInclude:
      return r.right.include;
    case MenuId::kBeRightExclude:
      return r.right.exclude;
    case MenuId::kBeNextBatch:
      return r.next_batch;
    default:
      return r.comment;
  }
}

void BatchEditor::draw_text_value(const TextField& f) {
  const ui::MenuDescriptor& d = c_.menus[f.id];
  const std::span<char> text = text_of(f.id);
  // A text that fills its field may have no NUL: find then gives npos and substr keeps the whole
  // capacity. The capacity must not exceed the field behind text_of, as the view is made without a
  // check. An empty path shows the placeholder on the screen only; the record stays empty.
  std::string_view value(text.data(), static_cast<size_t>(f.capacity));
  value = value.substr(0, value.find('\0'));
  if (value.empty() && is_path(f.id)) value = kDontChange;
  c_.console.set_cursor(d.row, d.col + d.title_width);
  c_.console.print_path_field(value, f.width);
}

void BatchEditor::draw_text_values() {
  for (const TextFieldDef& def : kTextFieldDefs)
    draw_text_value({def.id, def.filter, def.capacity, def.width});
}

void BatchEditor::show_message(std::string_view name, std::string_view text, bool beep) {
  ui::Console& con = c_.console;
  con.clear_message_line();
  if (beep) con.beep();
  con.markup_off = true;
  con.print_text(name, ui::Colour::kHiLight);
  con.markup_off = false;
  con.print_text(text, ui::Colour::kHiLight);
}

bool BatchEditor::ask_about(std::string_view name, std::string_view question) {
  show_message(name, "", true);
  // ask_yes_no takes a C string and a string_view need not end in a NUL, hence the copy.
  const std::string q(question);
  return c_.input.ask_yes_no(q.c_str());
}

bool BatchEditor::edit_text(const TextField& f) {
  const ui::MenuDescriptor& d = c_.menus[f.id];
  c_.console.set_cursor(d.row, d.col + d.title_width);
  const platform::BiosKey end = c_.input.edit_line(f.filter, text_of(f.id), f.capacity, f.width);
  draw_text_value(f);
  // The editor returns Up and Down as their scan code in both halves.
  if (end == platform::BiosKey{kScanUp, kScanUp}) c_.menus.form_previous_field(MenuId::kBatchEdit);
  if (end == platform::BiosKey{kScanDown, kScanDown}) c_.menus.form_next_field(MenuId::kBatchEdit);
  return false;
}

bool BatchEditor::on_function(bool right_window) {
  const MenuId field = right_window ? MenuId::kBeRightFunction : MenuId::kBeLeftFunction;
  const uint8_t value = c_.menus[field].highlight_index;
  (right_window ? c_.batch.record.right : c_.batch.record.left).function = value;
  set_function_titles(c_.menus, right_window, value);
  // The titles of the include and exclude fields depend on the function, and a value starts where
  // its title ends, so title and value are both drawn again.
  for (size_t i = right_window ? 4 : 1; i <= (right_window ? 5u : 2u); ++i) {
    const TextFieldDef& def = kTextFieldDefs[i];
    c_.menus.menu_draw(def.id);
    draw_text_value({def.id, def.filter, def.capacity, def.width});
  }
  return false;
}

bool BatchEditor::on_start_window() {
  c_.batch.record.start_window =
      c_.menus[MenuId::kBeStartWindow].highlight_index == 0 ? kStartLeft : kStartRight;
  return false;
}

bool BatchEditor::on_when_complete() {
  c_.batch.record.when_complete = c_.menus[MenuId::kBeWhenComplete].highlight_index;
  return false;
}

// --- Loading and saving.

bool BatchEditor::choose_and_load(PickMode mode) {
  ui::Console& con = c_.console;
  const auto name = pick_batch_file(c_, mode);
  if (!name) {
    con.clear_message_line();
    draw_status();
    return false;
  }
  if (!load_batch_file(c_, *name, *name)) {
    draw_status();
    return false;
  }
  // The loaded copy date gets the separator that today's date is written with. This has to come
  // before the sum is taken below: the working settings are part of it, and a later change would
  // make an untouched batch look changed.
  const char separator = c_.settings.today_date_text[records::kDateSeparator1];
  c_.settings.working.copy_date[records::kDateSeparator1] = separator;
  c_.settings.working.copy_date[records::kDateSeparator2] = separator;
  c_.batch.current_batch_name = *name;
  load_batch_form(c_.menus, c_.batch.record);
  // On a run the editor form is not on the screen, so only the editor's modes draw it.
  if (mode != PickMode::kRun) {
    c_.menus.form_draw(MenuId::kBatchEdit);
    draw_text_values();
    draw_current_batch();
  }
  c_.batch.sum = current_sum();
  con.clear_message_line();
  draw_status();
  return true;
}

bool BatchEditor::on_load() {
  ui::Console& con = c_.console;
  if (!any_batch_file(c_.host.fs, batch_directory(c_))) {
    show_failure(c_, kNoBatchFiles, "");
    draw_status();
    return false;
  }
  const std::string& current = c_.batch.current_batch_name;
  // The question is put only for a batch with a name. Yes goes to on_save and ends the command
  // there, without loading; no goes on to the pick list.
  if (!current.empty() && current_sum() != c_.batch.sum) {
    const bool save = ask_about(current, kHasBeenChanged);
    con.clear_message_line();
    if (save) return on_save();
  }
  choose_and_load(PickMode::kLoad);
  // The batch's colours are made live before the screen is built up again, so that the editor
  // appears in them. This also runs after a cancelled pick, as the result of choose_and_load is
  // not needed here.
  copy_colours(c_.settings.working, c_.settings.live);
  draw_editor_screen();
  return false;
}

bool BatchEditor::on_save() {
  ui::Console& con = c_.console;
  const auto name = pick_batch_file(c_, PickMode::kSave);
  if (!name) {
    con.clear_message_line();
    draw_status();
    return false;
  }
  const std::string path = batch_directory(c_) + *name;
  platform::FindBlock dta;
  if (c_.host.fs.find_first(path, kExistingFileMask, dta)) {
    const bool overwrite = ask_about(*name, kExistsOverwrite);
    con.print_text(overwrite ? "Y" : "N", ui::Colour::kHiLight);
    if (!overwrite) {
      con.clear_message_line();
      draw_status();
      return false;
    }
  }
  const BatchFile file{c_.batch.record, c_.settings.working, c_.batch.working_trailer};
  const BatchWriteResult result = write_batch_file(c_.host.fs, path, file);
  if (result != BatchWriteResult::kWritten) {
    show_message(*name, result == BatchWriteResult::kCreateFailed ? kSaveCreateFailed : kSaveWriteFailed,
                 true);
    c_.input.timed_pause();
    con.clear_message_line();
    draw_status();
    return false;
  }
  show_message(*name, kSavedSuccessfully, false);
  c_.input.timed_pause();
  // Name and sum change only after a successful write. A failed or cancelled save keeps the old
  // sum, so unsaved changes still count as changes.
  c_.batch.current_batch_name = *name;
  draw_current_batch();
  c_.batch.sum = current_sum();
  con.clear_message_line();
  draw_status();
  return false;
}

bool BatchEditor::on_restore() {
  ui::Console& con = c_.console;
  con.clear_message_line();
  if (c_.input.ask_yes_no(kRestoreBatchQuestion)) {
    // The stored sum is left alone here, so a batch that now differs from what was loaded still
    // leads to the question in on_quit. The include and exclude fields are redrawn as well, since
    // their titles follow the function.
    c_.batch.record = BatchRecord{};
    load_batch_form(c_.menus, c_.batch.record);
    for (const MenuId id : {MenuId::kBeLeftFunction, MenuId::kBeRightFunction,
                            MenuId::kBeStartWindow, MenuId::kBeWhenComplete,
                            MenuId::kBeLeftInclude, MenuId::kBeLeftExclude,
                            MenuId::kBeRightInclude, MenuId::kBeRightExclude})
      c_.menus.menu_draw(id);
    draw_text_values();
    c_.batch.current_batch_name.clear();
    draw_current_batch();
  }
  con.clear_message_line();
  if (c_.input.ask_yes_no(kRestoreOptionsQuestion)) {
    records::restore_factory_settings(c_.settings);
    copy_colours(c_.settings.working, c_.settings.live);
    draw_editor_screen();
    c_.batch.current_batch_name.clear();
    draw_current_batch();
  }
  con.hide_cursor();
  con.clear_message_line();
  draw_status();
  return false;
}

bool BatchEditor::on_options() {
  d_.options.options_screen(options::OpenedBy::kBatchEditor);
  draw_editor_screen();
  return false;
}

bool BatchEditor::on_help() {
  if (c_.hooks.show_help) c_.hooks.show_help(ui::HelpSequence::kBatchEdit);
  draw_editor_screen();
  return false;
}

bool BatchEditor::on_quit() {
  ui::Console& con = c_.console;
  // Cleared before anything else, so that a save made from here already shows the live settings in
  // the status line, not the batch's.
  c_.batch.edit_mode = false;
  c_.input.exit_on_up_down = false;
  if (current_sum() != c_.batch.sum) {
    con.clear_message_line();
    const bool save = c_.input.ask_yes_no(kQuitSaveQuestion, ui::Colour::kHiLight, true);
    con.clear_message_line();
    if (save) on_save();
  }
  c_.peer->release_control();
  con.clear_screen();
  windows::read_both_listings(c_.windows);
  // Ends the loop in batch_edit and, after it returns, the one in batch_command.
  c_.batch.leave_batch_bar = true;
  // The pick list keeps its entries in memory of its own, so the tree
  // buffer still holds the tree cache file: nothing to read again.
  options::apply_options(c_.settings, d_.options_host);
  redraw_ = true;
  return true;
}

}  // namespace crv::batch
