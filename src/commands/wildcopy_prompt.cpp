/*
 * Reads the include and exclude specs for Wildcopy and starts the run if the user confirms.
 * wildcopy_prompt works as a small state machine: include_step and exclude_step each edit one spec
 * in the shared copy state and return the next step, with Tab moving between them, until one
 * returns kGo or kCancel.
 */
#include "commands/wildcopy_prompt.h"

#include <string>

#include "commands/copy_front_end.h"
#include "commands/copy_runs.h"
#include "ui/input.h"
#include "windows/screen_text.h"

namespace crv::commands {
namespace {

// kInclude and kExclude keep the prompt loop going; kGo and kCancel end it.
enum class Step { kInclude, kExclude, kGo, kCancel };

// The message line holds the prompt and the field up to the reminders.
constexpr size_t kFieldEnd = 38;

// Shift-Tab is accepted in two forms, with the scan code repeated in the character byte or with a
// character of zero.
bool is_tab(platform::BiosKey k) {
  return k.ch == ui::kKeyTab || (k.ch == ui::kScanShiftTab && k.scan == ui::kScanShiftTab) ||
         (k.ch == 0 && k.scan == ui::kScanShiftTab);
}

// An empty spec is not counted as blanks, so it does not cancel by this test.
bool blanks_only(const std::string& s) {
  return !s.empty() && s.find_first_not_of(' ') == std::string::npos;
}

void show_prompt(CopyContext& ctx, std::string_view prompt) {
  ctx.win.console.clear_message_line();
  ctx.win.console.print_text(prompt, ui::Colour::kHiLight);
}

// The field takes what the prompt leaves of 38 columns: 28 after "Wildcopy: " and 15 after the
// longer exclude prompt.
platform::BiosKey edit_spec(CopyContext& ctx, std::string& spec, std::string_view prompt) {
  return windows::edit_text(ctx.win, ui::EditFilter::kWildcardList, spec, kWildcopySpecSize,
                            kFieldEnd - prompt.size(), true);
}

Step include_step(CopyContext& ctx) {
  std::string& spec = ctx.state.include_spec;
  ui::Console& con = ctx.win.console;
  show_prompt(ctx, kWildcopyPrompt);
  if (spec.empty()) {
    // "*.*" is offered; a key other than Tab or Enter starts a spec of its own.
    spec = std::string(kAllFiles);
    con.print_text(kAllFiles, ui::Colour::kLoLight);
    // Only peeked at, so a first typed character is still there for edit_spec; Tab and Enter are
    // read here because no editing follows.
    const platform::BiosKey k = ctx.win.input.wait_then_peek();
    if (is_tab(k)) {
      ctx.win.keyboard.read();
      return Step::kExclude;
    }
    if (k.ch == ui::kKeyEnter) {
      ctx.win.keyboard.read();
      return Step::kGo;
    }
    spec.clear();
    // Wipes the offered "*.*" from the screen, three blanks from column 10, just behind the
    // prompt.
    con.set_cursor(ui::kMessageRow, static_cast<int>(kWildcopyPrompt.size()));
    con.put_blanks(static_cast<int>(kAllFiles.size()));
  }
  const platform::BiosKey end = edit_spec(ctx, spec, kWildcopyPrompt);
  if (end.ch == ui::kKeyEsc || blanks_only(spec)) return Step::kCancel;
  if (is_tab(end)) return Step::kExclude;
  if (end.ch == ui::kKeyEnter) return Step::kGo;
  return Step::kCancel;
}

Step exclude_step(CopyContext& ctx) {
  CopyState& st = ctx.state;
  show_prompt(ctx, kExcludePrompt);
  const platform::BiosKey end = edit_spec(ctx, st.exclude_spec, kExcludePrompt);
  // Comes before the Tab test, so Tab cannot lead back to the include prompt while both specs are
  // empty.
  if (st.include_spec.empty() && st.exclude_spec.empty()) return Step::kCancel;
  if (end.ch == ui::kKeyEsc) return Step::kCancel;
  if (is_tab(end)) {
    // Emptying the default makes include_step offer "*.*" afresh, so typing replaces it instead of
    // adding to it.
    if (st.include_spec == kAllFiles) st.include_spec.clear();
    return Step::kInclude;
  }
  return Step::kGo;
}

}  // namespace

bool wildcopy_prompt(CopyContext& ctx) {
  windows::WindowContext& win = ctx.win;
  // Both specs are cleared before control is requested, so a refusal leaves no spec from an
  // earlier run.
  ctx.state.include_spec.clear();
  ctx.state.exclude_spec.clear();
  if (!win.link.take_control()) return false;
  show_menu_row_reverse(win, kWildcopyBarText);
  Step step = Step::kInclude;
  while (step == Step::kInclude || step == Step::kExclude)
    step = step == Step::kInclude ? include_step(ctx) : exclude_step(ctx);
  windows::clear_menu_row(win);
  win.console.clear_message_line();
  win.shell.draw_status_line();
  win.link.release_control();
  windows::redraw_menu_bar(win);
  win.console.hide_cursor();
  return step == Step::kGo;
}

bool wildcopy_command(CopyContext& ctx) {
  // Goes first, so the user is not asked for specs when the checks already rule out a copy.
  if (!copy_checks(ctx)) return false;
  if (!wildcopy_prompt(ctx)) return false;
  wildcopy_run(ctx);
  return true;
}

}  // namespace crv::commands
