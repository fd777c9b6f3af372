#pragma once
// The sender's handling of each returned entry: the lines in the scrolling
// area, the counters, the overwrite question's texts, the copied marks, and
// the bookkeeping that leaves exactly the unfinished entries for [P].

#include <cstdint>
#include <optional>
#include <string_view>

#include "commands/copy_context.h"

namespace crv::commands {

// Starts the lines of an entry: two new lines.
void outcome_start(CopyContext& ctx);
// COPY: counts it and writes "Ready to send ", the path and the bytes-total line.
void announce_send(CopyContext& ctx, std::string_view source_path, uint32_t size);
// The target side's COPY lines: "Receiving ", the path and the bytes-total line.
void announce_receive(ui::Console& con, std::string_view target_path, uint32_t size);
// The path, a new line and "Not copied because: " with the reason; when
// `count`, the reason's counter goes up.
void write_not_copied(CopyContext& ctx, std::string_view path, uint8_t decision, bool count);
// The path, a new line and the overwrite question.
void write_overwrite_question(ui::Console& con, std::string_view path);
// Echoes an answer to the question: true for Y or y.
bool echo_overwrite_answer(ui::Console& con, uint8_t key);
// A new line and the bytes-copied line at 0.
void start_bytes_copied(ui::Console& con);

// The entry's tag in the listing buffer when a phase 5 copy marks it.
void set_source_tag(CopyContext& ctx, const WorkEntry& e, uint8_t tag);
// A file whose data all went out: its size joins the byte total and, in
// phase 5, its source shows the copied mark.
void file_sent(CopyContext& ctx, size_t index, const WorkEntry& e);

// Starts the bookkeeping of a list about to be handled.
void begin_list(CopyContext& ctx);
// Notes the entry now being handled.
inline void handling(CopyContext& ctx, size_t index) {
  ctx.state.handling = index;
  ctx.state.handling_counted = false;
}

// After a list was handled to its end: its report lines.
void finish_list(CopyContext& ctx);
// After an abort: the counts corrected, the report of the entries handled,
// the list cut down to the unfinished ones. True when nothing is left and
// the abort counts as a normal end.
bool finish_aborted_list(CopyContext& ctx);

// The report lines of the first `count` entries of the list.
void report_entries(CopyContext& ctx, size_t count);

}  // namespace crv::commands
