/*
 * Keeps the sender's books for one list, from begin_list to finish_list or finish_aborted_list,
 * along with its screen lines, source tags and report. announce_send counts a file before its data
 * moves and raises handling_counted; file_sent adds its bytes and lowers the flag, so an abort can
 * tell a started file from a finished one. The fields handling, last_data and last_data_done in
 * ctx.state mark how far the list came, and finish_aborted_list turns them into the first
 * unfinished entry.
 */
#include "commands/copy_outcome.h"

#include <string>
#include <vector>

#include "commands/copy_paths.h"
#include "commands/copy_screen.h"
#include "windows/dir_entry.h"

namespace crv::commands {

using ui::Colour;

void outcome_start(CopyContext& ctx) {
  copy_new_line(ctx.win.console);
  copy_new_line(ctx.win.console);
}

void announce_send(CopyContext& ctx, std::string_view source_path, uint32_t size) {
  ui::Console& con = ctx.win.console;
  ++ctx.state.counters.files_copied;
  ctx.state.handling_counted = true;
  con.print_text("Ready to send ", Colour::kHiLight);
  copy_write_literal(con, source_path);
  copy_new_line(con);
  copy_bytes_line(con, kBytesTotal, size);
}

void announce_receive(ui::Console& con, std::string_view target_path, uint32_t size) {
  con.print_text("Receiving ", Colour::kHiLight);
  copy_write_literal(con, target_path);
  copy_new_line(con);
  copy_bytes_line(con, kBytesTotal, size);
}

void write_not_copied(CopyContext& ctx, std::string_view path, uint8_t decision, bool count) {
  ui::Console& con = ctx.win.console;
  copy_write_literal(con, path);
  copy_new_line(con);
  con.print_text("Not copied because: ", Colour::kHiLight);
  con.print_text(decision_reason_text(decision), Colour::kLoLight);
  if (!count) return;
  // A decision without a counter of its own gives null and goes uncounted.
  if (uint16_t* counter = ctx.state.counters.reason_counter(decision)) ++*counter;
}

void write_overwrite_question(ui::Console& con, std::string_view path) {
  copy_write_literal(con, path);
  copy_new_line(con);
  copy_ask_overwrite(con);
}

bool echo_overwrite_answer(ui::Console& con, uint8_t key) {
  // Clearing bit 5 folds y (0x79) onto Y (0x59). Any other key is a no, Esc included, so a caller
  // that takes Esc as an abort must test for it first.
  const bool yes = (key & 0xDF) == 'Y';
  con.print_text(yes ? "Y" : "N", Colour::kHiLight);
  return yes;
}

void start_bytes_copied(ui::Console& con) {
  copy_new_line(con);
  copy_bytes_line(con, kBytesCopied, 0);
}

void set_source_tag(CopyContext& ctx, const WorkEntry& e, uint8_t tag) {
  if (ctx.phase() != kPhaseTaggedFiles) return;
  auto bytes = ctx.win.model.listing.bytes();
  // An entry_ref whose entry would run past the end of the listing is ignored, which keeps the tag
  // write inside the buffer.
  if (e.entry_ref + windows::kDirEntrySize > bytes.size()) return;
  bytes[e.entry_ref + windows::dir_entry_offset::kTag] = tag;
  if (e.entry_ref < windows::kListingHalfSize) ctx.win.model.listing_changed = true;
}

void file_sent(CopyContext& ctx, size_t index, const WorkEntry& e) {
  ctx.state.counters.bytes_copied += e.size;
  ctx.state.handling_counted = false;
  ctx.state.last_data = index;
  ctx.state.last_data_done = true;
  set_source_tag(ctx, e, windows::kTagCopied);
}

// The counters are not cleared here. Resetting last_data matters: an index left from the previous
// list could make finish_aborted_list uncount a file and cut this list at the wrong entry.
void begin_list(CopyContext& ctx) {
  CopyState& st = ctx.state;
  st.copy_aborted = kNotAborted;
  st.target_full = false;
  st.handling = 0;
  st.handling_counted = false;
  st.last_data.reset();
  st.last_data_done = false;
  st.abort_from_target = false;
}

void report_entries(CopyContext& ctx, size_t count) {
  if (ctx.settings().generate_report == 0 || count == 0) return;
  const WorkList& list = ctx.state.work_list;
  std::vector<std::string> names;
  std::vector<CopyReport::Entry> entries;
  names.reserve(count);
  for (size_t i = 0; i < count && i < list.entry_count(); ++i)
    names.push_back(shown_name(ctx.state.names, i, list.entry(i).name));
  for (size_t i = 0; i < names.size(); ++i) entries.push_back({list.decision(i), names[i]});
  // A list an Import drove names its target directory in full; its source
  // is the serving computer's directory.
  const bool path_file = is_path_file_directory(list.rel_path());
  const std::string source = list_source_directory(ctx.state.source_path, list.rel_path());
  const std::string target = path_file ? with_backslash(list.rel_path())
                                       : batch_directory(ctx.state.target_path, list.rel_path());
  // True only when sending with the right window not current, as the target is then the right one.
  const bool into_right = !ctx.state.receiving && !ctx.win.model.right_current;
  ctx.report.work_list(source, target, into_right, entries);
}

void finish_list(CopyContext& ctx) { report_entries(ctx, ctx.state.work_list.entry_count()); }

// With entries 0 and 1 sent and entry 2 in hand, an abort here keeps entry 2 onwards. If the
// target aborted, entry 1 is doubtful too: its count and bytes are taken back, it is tagged again,
// the report covers entry 0 alone, and entries 1 and 2 stay in the list.
bool finish_aborted_list(CopyContext& ctx) {
  CopyState& st = ctx.state;
  WorkList& list = st.work_list;
  size_t first = st.handling;
  if (st.handling_counted && st.counters.files_copied > 0) --st.counters.files_copied;
  st.handling_counted = false;
  // The target ended the copy after the last file's data had all gone out:
  // that file may not have been completed there.
  if (st.abort_from_target && st.last_data && st.last_data_done && *st.last_data < first) {
    const WorkEntry last = list.entry(*st.last_data);
    if (st.counters.files_copied > 0) --st.counters.files_copied;
    // The min stops the unsigned total from wrapping below zero.
    st.counters.bytes_copied -= std::min(st.counters.bytes_copied, last.size);
    first = *st.last_data;
  }
  if (first < list.entry_count()) set_source_tag(ctx, list.entry(first), windows::kTagTagged);
  // Tagging and reporting come before keep_from, which drops the handled entries and renumbers the
  // rest from 0.
  report_entries(ctx, first);
  list.keep_from(first);
  const bool nothing_left = list.empty();
  if (nothing_left && ctx.settings().copy_subdirectories == 0 && !st.path_copy.exporting) {
    st.copy_aborted = kNotAborted;
    st.target_full = false;
    return true;
  }
  return false;
}

}  // namespace crv::commands
