/*
 * Lets the user choose a batch name from a framed list or type one, and returns it normalized.
 * pick_batch_file builds a PickList from the directory's entries and run() drives it: it peeks at
 * a key, takes out Enter, Esc and the cursor keys itself, and leaves any other waiting as the
 * first input of type_name(). Both ways of choosing share the highlighted and the first visible
 * entry, so the list stands where typing left it. The screen below is saved before the first
 * drawing and restored after the loop.
 */
#include "batch/batch_pick_list.h"

#include <algorithm>
#include <array>

#include "batch/batch_load.h"
#include "shell/command_tail.h"

namespace crv::batch {
namespace {

constexpr uint8_t kScanHome = 0x47;
constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanPgUp = 0x49;
constexpr uint8_t kScanEnd = 0x4F;
constexpr uint8_t kScanDown = 0x50;
constexpr uint8_t kScanPgDn = 0x51;
constexpr uint8_t kScanCtrlEnd = 0x75;
constexpr uint8_t kScanCtrlHome = 0x77;
constexpr uint8_t kUpArrow = 0x18;
constexpr uint8_t kDownArrow = 0x19;
constexpr uint8_t kThumb = 0xDB;
constexpr uint8_t kTrack = 0xB0;
constexpr int kTrackCells = kPickRows - 2;
constexpr size_t kComparedChars = 8;
constexpr size_t kTypedMatchRow = 5;  // the sixth visible row
constexpr size_t kTypedTailEntries = 5;

char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

// -1, 0 or 1 as the first 8 characters of `a` compare with those of `b`.
int compare_names(std::string_view a, std::string_view b) {
  // A name that ends early counts as NUL there and sorts first: "AB" against "ABC" gives -1 at the
  // third character.
  for (size_t i = 0; i < kComparedChars; ++i) {
    const char x = i < a.size() ? upper(a[i]) : '\0';
    const char y = i < b.size() ? upper(b[i]) : '\0';
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    if (x == '\0') return 0;
  }
  return 0;
}

// The list on the screen and where it stands.
class PickList {
 public:
  PickList(shell::Computer& c, std::vector<BatchListEntry> entries, PickMode mode)
      : c_(c), con_(c.console), entries_(std::move(entries)), mode_(mode) {}

  std::optional<std::string> run();

 private:
  void draw_frame();
  void draw_entries();
  void draw_scroll_bar();
  void draw_prompt();
  uint8_t bar_attribute() const;
  size_t count() const { return entries_.size(); }
  // Zero for an empty list too, where count() - 1 would wrap around, so count() has to be tested
  // before indexing with it.
  size_t last() const { return count() == 0 ? 0 : count() - 1; }
  void move_to(size_t index);
  // Typing a name; the first key is still waiting. Nothing when the typing
  // went back to the list.
  std::optional<std::optional<std::string>> type_name();

  shell::Computer& c_;
  ui::Console& con_;
  std::vector<BatchListEntry> entries_;
  PickMode mode_;
  size_t top_ = 0;
  size_t highlight_ = 0;
};

// The HiLight colour without its intensity bit becomes the background: HiLight 0x0E and LoLight
// 0x07 give 0x67. With LoLight 0x06 the low three bits match, so the letters take the background
// half of background_color: 0x10 gives 0x61.
uint8_t PickList::bar_attribute() const {
  const records::SettingsRecord& s = c_.settings.live;
  const auto background = static_cast<uint8_t>((s.hilight_color & 0x07) << 4);
  // The names keep the LoLight colour unless it would not show on the bar.
  uint8_t foreground = s.lolight_color & 0x0F;
  if ((foreground & 0x07) == (s.hilight_color & 0x07))
    foreground = static_cast<uint8_t>((s.background_color >> 4) & 0x07);
  return static_cast<uint8_t>(background | foreground);
}

void PickList::draw_frame() {
  con_.clear_rect(kPickOuterBox);
  con_.draw_box(kPickOuterBox);
  con_.draw_box(kPickInnerBox);
  con_.draw_box(kPickPromptLine);
  con_.draw_box(kPickNameBox);
  con_.set_cursor(kPickInnerBox.top, kPickNameCol);
  con_.print_text(" Batch ", ui::Colour::kHiLight);
  con_.set_cursor(kPickInnerBox.top, 37);
  con_.print_text(" Batch Comment ", ui::Colour::kHiLight);
}

void PickList::draw_entries() {
  platform::TextScreen& scr = con_.screen();
  const uint8_t lo = con_.attribute(ui::Colour::kLoLight);
  for (int row = 0; row < kPickRows; ++row) {
    const int y = kPickFirstRow + row;
    // Both columns are blanked first, so a longer name or comment drawn here before leaves nothing
    // behind, and rows past the end of the list stay empty.
    for (int col = kPickNameCol - 1; col < kPickNameBox.right; ++col) scr.set_cell(y, col, {' ', lo});
    for (int col = kPickCommentCol - 1; col < kPickScrollCol; ++col) scr.set_cell(y, col, {' ', lo});
    const size_t i = top_ + static_cast<size_t>(row);
    if (i >= count()) continue;
    const BatchListEntry& e = entries_[i];
    for (size_t k = 0; k < e.name.size() && k < static_cast<size_t>(kPickBarCells); ++k)
      scr.set_cell(y, kPickNameCol + static_cast<int>(k), {static_cast<uint8_t>(e.name[k]), lo});
    for (size_t k = 0; k < e.comment.size() && kPickCommentCol + static_cast<int>(k) < kPickScrollCol;
         ++k)
      scr.set_cell(y, kPickCommentCol + static_cast<int>(k), {static_cast<uint8_t>(e.comment[k]), lo});
    if (i == highlight_) {
      const uint8_t bar = bar_attribute();
      for (int k = 0; k < kPickBarCells; ++k) {
        platform::Cell cell = scr.cell(y, kPickNameCol + k);
        cell.attr = bar;
        scr.set_cell(y, kPickNameCol + k, cell);
      }
    }
  }
  draw_scroll_bar();
}

void PickList::draw_scroll_bar() {
  platform::TextScreen& scr = con_.screen();
  if (count() <= static_cast<size_t>(kPickRows)) {
    for (int row = 0; row < kPickRows; ++row)
      scr.set_cell(kPickFirstRow + row, kPickScrollCol, {ui::kBoxVertical, con_.attribute(ui::Colour::kHiLight)});
    return;
  }
  const auto reverse = static_cast<uint8_t>(c_.settings.live.background_color | ui::kReverseAttribute);
  scr.set_cell(kPickFirstRow, kPickScrollCol, {kUpArrow, reverse});
  scr.set_cell(kPickFirstRow + kPickRows - 1, kPickScrollCol, {kDownArrow, reverse});
  // Scales the highlight to cells 1 to 8. With 21 entries, index 10 gives 80 / 20 + 1 = 5, and
  // index 20 gives 9, which is cut to 8. More than ten entries exist here, so last() is not zero.
  const int thumb =
      std::min(kTrackCells, static_cast<int>(highlight_ * kTrackCells / last()) + 1);
  for (int k = 1; k <= kTrackCells; ++k) {
    const bool on = k == thumb;
    scr.set_cell(kPickFirstRow + k, kPickScrollCol,
                 {on ? kThumb : kTrack, con_.attribute(on ? ui::Colour::kHiLight : ui::Colour::kLoLight)});
  }
}

void PickList::draw_prompt() {
  con_.set_cursor(kPickPromptRow, kPickPromptCol);
  con_.put_blanks(kPickInnerBox.right - kPickPromptCol);
  con_.print_text(pick_mode_word(mode_), ui::Colour::kHiLight);
  con_.print_text("-batchname: ", ui::Colour::kHiLight);
}

// An index past the end stops at the last entry. The list scrolls no further than needed: from top
// 0, moving to 12 makes the top 3, with the bar on the bottom row.
void PickList::move_to(size_t index) {
  highlight_ = std::min(index, last());
  if (highlight_ < top_) top_ = highlight_;
  if (highlight_ >= top_ + kPickRows) top_ = highlight_ - kPickRows + 1;
  draw_entries();
}

// The outer optional is empty when Up or Down led back to the list; otherwise the inner one holds
// the typed name, or nothing when the typing was given up.
std::optional<std::optional<std::string>> PickList::type_name() {
  ui::Input& in = c_.input;
  std::array<char, kNextBatchSize> typed{};
  const bool up_down = in.exit_on_up_down;
  in.exit_on_up_down = true;
  // Moves the bar to the match as the text is edited. The hook refers to the local typed buffer,
  // so it has to be cleared before this method returns.
  in.before_redisplay = [this, &typed] {
    if (count() == 0) return;
    highlight_ = typed_match(entries_, field_text(typed));
    top_ = typed_match_top(highlight_, count());
    draw_entries();
  };
  con_.set_cursor(kPickPromptRow, kPickTypingCol);
  const platform::BiosKey end = in.edit_line(ui::EditFilter::kBaseName, typed, kNextBatchChars,
                                             kNextBatchChars);
  in.before_redisplay = {};
  in.exit_on_up_down = up_down;
  // Up and Down come back as their scan code in both halves.
  if (end == platform::BiosKey{kScanUp, kScanUp} || end == platform::BiosKey{kScanDown, kScanDown}) {
    draw_prompt();
    return std::nullopt;  // back to the list
  }
  // A name that matches no entry is accepted as typed; the list only follows it.
  if (end.ch == ui::kKeyEnter && !field_text(typed).empty())
    return std::optional<std::string>(std::string(field_text(typed)));
  return std::optional<std::string>();
}

std::optional<std::string> PickList::run() {
  con_.save_rect(kPickOuterBox);
  draw_frame();
  draw_entries();
  draw_prompt();
  std::optional<std::string> chosen;
  for (;;) {
    const platform::BiosKey key = c_.input.wait_then_peek();
    const bool listed = count() > 0;
    if (key.ch == ui::kKeyEnter || key.ch == ui::kKeyEsc) {
      c_.host.keyboard.read();
      if (key.ch == ui::kKeyEnter && listed) chosen = entries_[highlight_].name;
      break;
    }
    if (listed && key.ch == 0) {
      bool moved = true;
      switch (key.scan) {
        case kScanUp:
          if (highlight_ > 0) move_to(highlight_ - 1);
          break;
        case kScanDown:
          move_to(highlight_ + 1);
          break;
        case kScanHome:
          move_to(top_);
          break;
        case kScanEnd:
          move_to(std::min(top_ + kPickRows - 1, last()));
          break;
        case kScanCtrlHome:
          move_to(0);
          break;
        case kScanCtrlEnd:
          move_to(last());
          break;
        case kScanPgUp:
          // Tested before subtracting, since the unsigned index would wrap: 12 goes to 3, 9 and
          // below to 0.
          move_to(highlight_ > static_cast<size_t>(kPickPageStep) ? highlight_ - kPickPageStep : 0);
          break;
        case kScanPgDn:
          move_to(highlight_ + kPickPageStep);
          break;
        default:
          moved = false;
      }
      if (moved) {
        c_.host.keyboard.read();
        continue;
      }
    }
    // Any other key starts typing a name, as its first input.
    if (auto typed = type_name()) {
      chosen = *typed;
      break;
    }
  }
  con_.restore_rect();
  if (!chosen) return std::nullopt;
  return shell::normalize_batch_name(*chosen);
}

}  // namespace

std::string_view pick_mode_word(PickMode mode) {
  switch (mode) {
    case PickMode::kLoad:
      return "Load";
    case PickMode::kRun:
      // The leading blank makes it four characters like the others, so the 16-character prompt
      // from column 20 ends right before the typing column 36.
      return " Run";
    case PickMode::kSave:
      return "Save";
  }
  return {};
}

// With ALPHA, MONTHLY and NIGHTLY, typing N gives 2, and Z also gives 2 as the last. An empty text
// matches the first entry; an empty list gives 0, which is no valid index.
size_t typed_match(const std::vector<BatchListEntry>& entries, std::string_view typed) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (compare_names(entries[i].name, typed) >= 0) return i;
  return entries.empty() ? 0 : entries.size() - 1;
}

// With 30 entries, match 12 gives top 7 and match 25 gives 20, the last full page. The final
// subtraction cannot wrap, as match is at least 10 there.
size_t typed_match_top(size_t match, size_t count) {
  const size_t rows = kPickRows;
  if (count <= rows || match < rows) return 0;
  if (match + kTypedTailEntries >= count) return count - rows;
  return match - kTypedMatchRow;
}

std::optional<std::string> pick_batch_file(shell::Computer& c, PickMode mode) {
  c.batch.pick_mode = mode;
  PickList list(c, list_batch_files(c.host.fs, batch_directory(c)), mode);
  return list.run();
}

}  // namespace crv::batch
