// The viewer's Search and its repetition (Ctrl-L): case-insensitive for the
// letters a to z, every start position tried in turn, so that overlapping
// occurrences are all found.

#include <algorithm>
#include <cstring>

#include "viewer/view_lines.h"
#include "viewer/viewer.h"

namespace crv::viewer {
namespace {

using ui::Colour;

}  // namespace

int Viewer::search_length() const {
  return static_cast<int>(std::find(state_.search_text.begin(), state_.search_text.end(), '\0') -
                          state_.search_text.begin());
}

bool Viewer::search() {
  ui::Console& con = s_.console;
  con.clear_message_line();
  con.print_text(kSearchPrompt, Colour::kHiLight);
  state_.previous_search_text = state_.search_text;
  const platform::BiosKey key = s_.input.edit_line(ui::EditFilter::kNone, state_.search_text,
                                                   kSearchCapacity, kSearchFieldWidth);
  if (key.ch == ui::kKeyEsc || search_length() == 0) {
    con.clear_message_line();
    park_cursor();
    return false;
  }
  if (std::string_view(state_.search_text.data()) !=
      std::string_view(state_.previous_search_text.data())) {
    // A new text is looked for from the beginning of the file.
    show_from_file_start();
    state_.match_start = 0;
    state_.match_end = 0;
    state_.last_match_position = 0;
  }
  run_search();
  return false;
}

bool Viewer::repeat_search() {
  if (search_length() > 0) run_search();
  return false;
}

void Viewer::print_search_text_line() {
  ui::Console& con = s_.console;
  con.clear_message_line();
  con.print_text(kSearchPrompt, Colour::kHiLight);
  con.print_path_field(
      std::string_view(state_.search_text.data(), static_cast<size_t>(search_length())),
      kSearchFieldWidth);
}

void Viewer::run_search() {
  print_search_text_line();
  const auto found = find_next_match(state_.last_match_position);
  if (found)
    show_match(*found);
  else
    show_not_found();
}

std::optional<uint64_t> Viewer::find_next_match(uint64_t from) {
  const int length = search_length();
  std::array<uint8_t, kSearchCapacity> wanted{};
  for (int i = 0; i < length; ++i)
    wanted[static_cast<size_t>(i)] =
        ui::upper_case(static_cast<uint8_t>(state_.search_text[static_cast<size_t>(i)]));
  for (uint64_t at = from;; ++at) {
    int matched = 0;
    for (; matched < length; ++matched) {
      const auto b = window_.byte_at(at + static_cast<uint64_t>(matched));
      // The end of the file before the text is complete: nothing further.
      if (!b) return std::nullopt;
      if (ui::upper_case(*b) != wanted[static_cast<size_t>(matched)]) break;
    }
    if (matched == length) return at;
  }
}

void Viewer::show_match(uint64_t at) {
  const auto length = static_cast<uint64_t>(search_length());
  state_.match_start = at;
  state_.match_end = at + length;
  state_.last_match_position = at + 1;

  // The line of the match, on screen row 10 where the file allows it: not
  // above the first line, and never leaving the last screen line empty.
  const auto& lines = state_.line_starts;
  uint64_t match_line = 0;
  bool on_screen = false;
  for (int i = 0; i < kViewScreenLines; ++i) {
    const auto k = static_cast<size_t>(i);
    if (lines[k] <= at && at < lines[k + 1]) {
      match_line = lines[k];
      on_screen = true;
      break;
    }
  }
  if (!on_screen) match_line = line_start_holding(window_, at);
  uint64_t top = match_line;
  for (int i = kViewTextTop; i < kViewParkRow && top > 0; ++i)
    top = previous_line_start(window_, top);
  fill_lines_from(top);
  while (state_.line_starts[0] > 0 && window_.at_end(state_.line_starts[kViewScreenLines - 1])) {
    auto& starts = state_.line_starts;
    const uint64_t previous = previous_line_start(window_, starts[0]);
    std::copy_backward(starts.begin(), starts.end() - 1, starts.end());
    starts[0] = previous;
  }
  int index = 0;
  while (index < kViewScreenLines - 1 && lines[static_cast<size_t>(index) + 1] <= at) ++index;
  state_.highlight_row = kViewTextTop + index;
  draw_text_area();

  // The matched bytes in reverse video; a match may run on to the next row.
  platform::TextScreen& screen = s_.console.screen();
  const uint8_t reverse = s_.console.attribute(Colour::kReverse);
  for (int i = index; i <= std::min(index + 1, kViewScreenLines - 1); ++i) {
    const auto k = static_cast<size_t>(i);
    const int row = kViewTextTop + i;
    layout_line(window_, lines[k], lines[k + 1], [&](uint64_t offset, int column, uint8_t) {
      if (offset >= state_.match_start && offset < state_.match_end)
        screen.set_attr(row, kViewTextLeft + column, reverse);
    });
  }
  after_move();
}

void Viewer::show_not_found() {
  go_to_end();
  ui::Console& con = s_.console;
  con.set_cursor(ui::kMessageRow, 0);
  con.print_text(kCannotFindText, Colour::kHiLight);
  const std::string_view text(state_.search_text.data(), static_cast<size_t>(search_length()));
  if (text.size() > kNotFoundTextWidth) {
    con.print_path_field(text, static_cast<int>(kNotFoundTextWidth));
  } else {
    con.markup_off = true;
    con.print_text(text, Colour::kLoLight);
    con.markup_off = false;
  }
  con.print_text(kCannotFindTextEnd, Colour::kHiLight);
  s_.input.read_key();
  con.clear_message_line();
  park_cursor();
}

}  // namespace crv::viewer
