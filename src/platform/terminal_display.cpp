/*
 * Shows a fixed grid of code page 437 cells on the terminal through ncurses. The constructor sets
 * the locale, installs the restore guard, starts ncurses, then settles the colour depth, the pairs
 * and the glyph table. present() first follows the terminal's size, then shows either the size
 * notice or the cells that differ from the remembered frame. A resize, the notice and resume()
 * mark that frame invalid, so the next present() that fits draws it whole. Between suspend() and
 * resume(), present() does nothing.
 */
#include "platform/terminal_display.h"

// Must be defined before curses.h is included, which otherwise may not declare cchar_t, setcchar
// and mvwadd_wch.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>
#include <wchar.h>

#include <array>
#include <cstring>
#include <stdexcept>

#include "platform/cp437.h"
#include "platform/terminal_colours.h"
#include "platform/terminal_restore.h"

namespace crv::platform {
namespace {

constexpr int kInputFd = 0;
constexpr int kOutputFd = 1;
// Used by the emergency restore until the terminal's own strings are known.
constexpr std::string_view kGenericReset = "\x1b[0m\x1b[?25h\x1b[?1049l";

// Without a UTF-8 locale ncursesw cannot show the code page's glyphs; a host
// left at the C locale still has C.UTF-8.
void use_utf8_locale() {
  // Has to run before newterm and the wcwidth calls, since both depend on the character type
  // locale.
  setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
}

// What a glyph shows as when the terminal cannot show it.
wchar_t ascii_stand_in(uint8_t code) {
  switch (code) {
    case 0xC4:
    case 0xCD:
      return L'-';
    case 0xB3:
    case 0xBA:
      return L'|';
    case 0x10:
    case 0x1A:
      return L'>';
    case 0x11:
    case 0x1B:
      return L'<';
    case 0x18:
    case 0x1E:
      return L'^';
    case 0x19:
    case 0x1F:
      return L'v';
    default:
      break;
  }
  // The straight lines in the switch lie inside this range too, so they must be picked out first;
  // what is left are corners and junctions, for example 0xC9 gives '+'.
  if (code >= 0xB3 && code <= 0xDA) return L'+';
  if ((code >= 0xB0 && code <= 0xB2) || (code >= 0xDB && code <= 0xDF)) return L'#';
  return L'?';
}

std::string terminfo_string(const char* capability) {
  char* s = tigetstr(const_cast<char*>(capability));
  // tigetstr gives null for an absent capability and -1 for a name that is not a string
  // capability; both become an empty string, which adds nothing when joined to others.
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  return strip_terminfo_padding(s);
}

}  // namespace

std::string terminal_size_notice(int cols, int rows) {
  return "Corvane needs a terminal of at least 80 x 25; this one is " + std::to_string(cols) +
         " x " + std::to_string(rows) + ".";
}

struct TerminalDisplay::Impl {
  SCREEN* screen = nullptr;
  std::unique_ptr<TerminalRestoreGuard> guard;
  ColourDepth depth = ColourDepth::kMono;
  std::array<wchar_t, 256> glyphs{};

  // The frame last drawn, so that only changed cells are drawn again.
  std::array<Cell, kScreenRows * kScreenCols> last{};
  // False means that `last` does not match the terminal, so no cell may be skipped.
  bool frame_valid = false;
  // The visibility last asked for, not the one obtained; -1 matches no request, so the next one
  // reaches curs_set.
  int cursor_visibility = -1;
  int cursor_row = -1;
  int cursor_col = -1;
  bool notice_shown = false;
  int notice_cols = 0;
  int notice_rows = 0;
  bool suspended = false;

  void set_cursor_visibility(int v) {
    if (v == cursor_visibility) return;
    // A terminal without the block cursor shows the plain one instead.
    if (curs_set(v) == ERR && v == 2) curs_set(1);
    cursor_visibility = v;
  }

  // Follows the terminal's size; true when it changed.
  bool follow_size() {
    struct winsize ws {};
    // A failed call or a zero dimension leaves the known size in place.
    if (ioctl(kOutputFd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    if (ws.ws_row == LINES && ws.ws_col == COLS) return false;
    // Updates LINES and COLS, which the size checks and the notice read.
    resizeterm(ws.ws_row, ws.ws_col);
    frame_valid = false;
    return true;
  }

  void show_notice() {
    // Repeated calls at an unchanged size write nothing, so an idle loop does not flicker.
    if (notice_shown && notice_cols == COLS && notice_rows == LINES) return;
    werase(stdscr);
    wattrset(stdscr, A_NORMAL);
    const std::string text = terminal_size_notice(COLS, LINES);
    mvwaddstr(stdscr, 0, 0, text.c_str());
    set_cursor_visibility(0);
    // Makes the next doupdate clear and repaint the real screen instead of trusting what ncurses
    // believes is there.
    clearok(curscr, TRUE);
    wnoutrefresh(stdscr);
    doupdate();
    notice_shown = true;
    notice_cols = COLS;
    notice_rows = LINES;
    frame_valid = false;
  }

  // Changes only the ncurses window; the caller must still refresh for it to reach the terminal.
  void draw_cell(int row, int col, Cell c) {
    const CellStyle style = cell_style(c.attr, depth);
    attr_t attrs = A_NORMAL;
    if (style.bold) attrs |= A_BOLD;
    if (style.reverse) attrs |= A_REVERSE;
    if (style.underline) attrs |= A_UNDERLINE;
    wchar_t text[2] = {style.blank ? L' ' : glyphs[c.ch], L'\0'};
    cchar_t cc;
    setcchar(&cc, text, attrs, static_cast<short>(style.pair), nullptr);
    // The bottom-right cell cannot move the cursor on; it is drawn anyway.
    mvwadd_wch(stdscr, row, col, &cc);
  }
};

// If this throws, the destructor does not run, but impl_ is destroyed and its guard puts the
// signal handlers back.
TerminalDisplay::TerminalDisplay() : impl_(std::make_unique<Impl>()) {
  if (!isatty(kInputFd) || !isatty(kOutputFd))
    throw std::runtime_error("Corvane needs a terminal on its standard input and output");
  use_utf8_locale();
  // The restore handlers go in first: ncurses then leaves the signals to us.
  impl_->guard = std::make_unique<TerminalRestoreGuard>(kOutputFd, kGenericReset);
  impl_->screen = newterm(nullptr, stdout, stdin);
  if (impl_->screen == nullptr) {
    const char* term = getenv("TERM");
    throw std::runtime_error(std::string("cannot use the terminal type \"") + (term ? term : "") +
                             "\"");
  }
  set_term(impl_->screen);
  // Control keys such as Ctrl-C now arrive as bytes instead of raising signals.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // keys are read and decoded by TerminalKeyboard
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);

  if (has_colors() && start_color() == OK) {
    // Sixteen colours need 16 * 8 = 128 pairs and eight need 64; a terminal with too few pairs
    // drops to the next depth.
    if (COLORS >= 16 && COLOR_PAIRS >= colour_pair_count(ColourDepth::kSixteen))
      impl_->depth = ColourDepth::kSixteen;
    else if (COLORS >= 8 && COLOR_PAIRS >= colour_pair_count(ColourDepth::kEight))
      impl_->depth = ColourDepth::kEight;
  }
  if (impl_->depth != ColourDepth::kMono) {
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    // Pair 0 was set by the call above. As an example, pair 31 at sixteen colours is DOS 31 % 16 =
    // 15 on 31 / 16 = 1, which are terminal colours 15 and 4.
    for (int p = 1; p < colour_pair_count(impl_->depth); ++p) {
      const PairColours pc = pair_colours(p, impl_->depth);
      init_pair(static_cast<short>(p), static_cast<short>(pc.fg), static_cast<short>(pc.bg));
    }
  }

  // Read only now because newterm loads the terminal's description. If none of the four exists,
  // the generic sequence stays in force.
  const std::string reset = terminfo_string("sgr0") + terminfo_string("op") +
                            terminfo_string("cnorm") + terminfo_string("rmcup");
  if (!reset.empty()) impl_->guard->set_reset_sequence(reset);

  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    const auto glyph = static_cast<wchar_t>(cp437_to_unicode(code));
    // Each cell must fill exactly one column: a wider glyph would push the rest of its row along,
    // and wcwidth gives -1 for an unprintable one.
    impl_->glyphs[code] = wcwidth(glyph) == 1 ? glyph : ascii_stand_in(code);
  }
  impl_->set_cursor_visibility(0);
}

TerminalDisplay::~TerminalDisplay() {
  if (impl_->screen != nullptr) {
    // suspend() has already called endwin.
    if (!impl_->suspended) endwin();
    delscreen(impl_->screen);
  }
  // Released last, so that a fatal signal during the shutdown above still restores the terminal.
  impl_->guard.reset();
}

void TerminalDisplay::present(const TextScreen& screen) {
  Impl& d = *impl_;
  if (d.suspended) return;
  d.follow_size();
  if (LINES < kScreenRows || COLS < kScreenCols) {
    d.show_notice();
    return;
  }
  bool changed = false;
  // The notice or a resize has spoilt the picture, so the window is blanked and every cell is
  // drawn below.
  if (d.notice_shown || !d.frame_valid) {
    d.notice_shown = false;
    d.frame_valid = false;
    werase(stdscr);
    clearok(curscr, TRUE);
    changed = true;
  }
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const Cell cell = screen.cell(r, c);
      Cell& last = d.last[static_cast<size_t>(r * kScreenCols + c)];
      if (d.frame_valid && cell == last) continue;
      d.draw_cell(r, c, cell);
      last = cell;
      changed = true;
    }
  }
  d.frame_valid = true;

  const CursorShape shape = screen.cursor_shape();
  // The shape is given in scan lines: 6 to 7 has height 2 and shows the normal cursor, 0 to 7 has
  // height 8 and shows the block.
  const int height = (shape.end_line & 0x1F) - (shape.start_line & 0x1F) + 1;
  const int visibility = shape.hidden() ? 0 : height > 2 ? 2 : 1;
  if (visibility != d.cursor_visibility) changed = true;
  d.set_cursor_visibility(visibility);
  if (d.cursor_row != screen.cursor_row() || d.cursor_col != screen.cursor_col()) changed = true;
  d.cursor_row = screen.cursor_row();
  d.cursor_col = screen.cursor_col();
  // Comes after the cells, because drawing each one moves the window's cursor.
  wmove(stdscr, d.cursor_row, d.cursor_col);
  if (changed) {
    wnoutrefresh(stdscr);
    doupdate();
  }
}

// The leading :: picks the ncurses function; without it this method would call itself.
void TerminalDisplay::beep() { ::beep(); }

void TerminalDisplay::suspend() {
  // A second call must not reach def_prog_mode, which would save the modes endwin has put back in
  // place of the ncurses ones that resume() needs.
  if (impl_->suspended) return;
  def_prog_mode();
  endwin();
  impl_->suspended = true;
}

// Carriage return, line feed and tab pass through, other codes below 0x20 are dropped, and the
// rest becomes UTF-8. It is written directly after endwin, so it lands on the ordinary screen.
void TerminalDisplay::suspend_showing(std::string_view cp437_text) {
  suspend();
  std::string out;
  for (char ch : cp437_text) {
    const auto code = static_cast<uint8_t>(ch);
    if (code == '\r' || code == '\n' || code == '\t') {
      out.push_back(ch);
    } else if (code >= 0x20) {
      append_utf8(out, cp437_to_unicode(code));
    }
  }
  for (size_t done = 0; done < out.size();) {
    const ssize_t n = ::write(STDOUT_FILENO, out.data() + done, out.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

void TerminalDisplay::resume() {
  if (!impl_->suspended) return;
  impl_->suspended = false;
  reset_prog_mode();
  // The child has written over the screen: everything is drawn again.
  clearok(curscr, TRUE);
  wrefresh(stdscr);
  impl_->frame_valid = false;
  const int visibility = impl_->cursor_visibility;
  // endwin made the cursor visible again, so the remembered value is forgotten to force a real
  // curs_set call.
  impl_->cursor_visibility = -1;
  impl_->set_cursor_visibility(visibility < 0 ? 0 : visibility);
}

bool TerminalDisplay::has_colours() const { return impl_->depth != ColourDepth::kMono; }

bool TerminalDisplay::fits() {
  // A child program has the terminal: its size is not ours to judge.
  if (impl_->suspended) return true;
  // Updates the size itself, so the answer is current even without a present() before it.
  impl_->follow_size();
  return LINES >= kScreenRows && COLS >= kScreenCols;
}

int TerminalDisplay::input_fd() const { return kInputFd; }

int TerminalDisplay::resize_fd() const { return impl_->guard->resize_fd(); }

}  // namespace crv::platform
