// crv_screen_demo: shows a test picture through the terminal renderer (double
// boxes with their junctions, arrows, blocks, every colour) and the code of
// each key pressed, until q is pressed. d runs the user's shell (COMSPEC of
// the environment block) and shows the picture again when it ends.
//
//   crv_screen_demo [--pid-file FILE] [--abort]
//
// --pid-file writes the process id to FILE once the picture is up; --abort
// ends the program with abort() at that point (to see the terminal restored).

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>

#include "platform/host_process.h"
#include "platform/terminal_display.h"
#include "platform/terminal_keyboard.h"
#include "platform/text_screen.h"

namespace {

using crv::platform::Cell;
using crv::platform::TextScreen;

// Draws a fixed picture into a TextScreen, shows it through a TerminalDisplay, then loops on the
// keyboard and writes results over reserved spots of the same screen. The drawing functions change
// only cells in memory; nothing reaches the terminal until display.present is called. An attribute
// byte holds the background in its high four bits and the foreground in the low four.
constexpr uint8_t kFrame = 0x1E;  // yellow on blue
constexpr uint8_t kText = 0x17;   // light grey on blue

// Each char is stored as a raw character code with no translation. Nothing wraps or clips, so the
// caller must choose a column from which the text fits the row.
void put_text(TextScreen& s, int row, int col, std::string_view text, uint8_t attr) {
  for (char c : text) s.set_cell(row, col++, Cell{static_cast<uint8_t>(c), attr});
}

// A blank follows each code so that neighbouring glyphs do not touch. Each code thus takes two
// columns: the longest lists here, with 11 codes from column 12, end at column 33, short of the
// divider at 40.
void put_codes(TextScreen& s, int row, int col, std::initializer_list<uint8_t> codes,
               uint8_t attr) {
  for (uint8_t c : codes) {
    s.set_cell(row, col++, Cell{c, attr});
    s.set_cell(row, col++, Cell{' ', attr});
  }
}

// Later writes cover earlier ones, so the order is background, bars, box, then contents. In the
// colour grid, background b is on row 5 + b and foreground f at column 44 + 2f: b = 4 and f = 12
// put a C with attribute 0x4C at row 9, column 68.
void draw_picture(TextScreen& s) {
  s.clear(kText);
  for (int c = 0; c < crv::platform::kScreenCols; ++c) {
    s.set_cell(0, c, Cell{' ', 0x70});
    s.set_cell(24, c, Cell{' ', 0x70});
  }
  put_text(s, 0, 2, "Corvane screen demo", 0x70);

  // The outer box, split into two windows with a title row, all joined.
  const int top = 1, bottom = 22, left = 0, right = 79, mid = 40, rule = 3;
  for (int c = left + 1; c < right; ++c) {
    s.set_cell(top, c, Cell{0xCD, kFrame});
    s.set_cell(rule, c, Cell{0xCD, kFrame});
    s.set_cell(bottom, c, Cell{0xCD, kFrame});
  }
  for (int r = top + 1; r < bottom; ++r) {
    s.set_cell(r, left, Cell{0xBA, kFrame});
    s.set_cell(r, mid, Cell{0xBA, kFrame});
    s.set_cell(r, right, Cell{0xBA, kFrame});
  }
  // Corners and junctions go in last. The lines above have already run through the places where
  // they meet, such as row 3, column 40, and would overwrite the joining characters if drawn
  // later.
  s.set_cell(top, left, Cell{0xC9, kFrame});
  s.set_cell(top, mid, Cell{0xCB, kFrame});
  s.set_cell(top, right, Cell{0xBB, kFrame});
  s.set_cell(rule, left, Cell{0xCC, kFrame});
  s.set_cell(rule, mid, Cell{0xCE, kFrame});
  s.set_cell(rule, right, Cell{0xB9, kFrame});
  s.set_cell(bottom, left, Cell{0xC8, kFrame});
  s.set_cell(bottom, mid, Cell{0xCA, kFrame});
  s.set_cell(bottom, right, Cell{0xBC, kFrame});
  put_text(s, 2, 2, "Glyphs", 0x1F);
  put_text(s, 2, 42, "Colours", 0x1F);

  put_text(s, 5, 2, "Arrows:", kText);
  put_codes(s, 5, 12, {0x18, 0x19, 0x1A, 0x1B, 0x10, 0x11, 0x12, 0x1D, 0x1E, 0x1F}, 0x1F);
  put_text(s, 7, 2, "Blocks:", kText);
  put_codes(s, 7, 12, {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF, 0xDD, 0xDE, 0xFE}, 0x1F);
  put_text(s, 9, 2, "Lines:", kText);
  put_codes(s, 9, 12, {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9, 0xC3, 0xB4, 0xC2, 0xC1, 0xC5}, 0x1F);
  put_text(s, 11, 2, "Letters:", kText);
  put_codes(s, 11, 12, {0x82, 0x81, 0x80, 0x9C, 0xAB, 0xE1, 0xE3, 0xEC, 0xF8, 0x01, 0x03}, 0x1F);

  // Every foreground on every background.
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 16; ++fg)
      s.set_cell(5 + bg, 44 + 2 * fg,
                 Cell{static_cast<uint8_t>(fg < 10 ? '0' + fg : 'A' + fg - 10),
                      static_cast<uint8_t>(bg << 4 | fg)});
  put_text(s, 14, 42, "Reverse:", kText);
  put_text(s, 14, 51, " selected entry ", 0x70);
  put_text(s, 16, 42, "Bright:", kText);
  put_text(s, 16, 51, "HiLight", 0x1F);
  put_text(s, 16, 59, "Yellow", 0x1E);
  put_text(s, 16, 66, "Red", 0x4F);

  put_text(s, 24, 2, "Press Q to quit, D for a shell; any other key shows its BIOS code", 0x70);
  s.set_cursor_shape(crv::platform::CursorShape{0x36, 7});
}

// Both values print as two hex digits, so the text has the same length each time and fully
// replaces the one before.
void show_key(TextScreen& s, crv::platform::BiosKey k) {
  char line[40];
  std::snprintf(line, sizeof line, "Last key: char %02X scan %02X ", k.ch, k.scan);
  put_text(s, 20, 2, line, 0x1F);
}

void show_shell_result(TextScreen& s, std::optional<int> code) {
  char line[40];
  if (code)
    std::snprintf(line, sizeof line, "Shell ended: %d   ", *code);
  else
    std::snprintf(line, sizeof line, "Shell did not start");
  put_text(s, 18, 2, line, 0x1F);
}

}  // namespace

int main(int argc, char** argv) {
  const char* pid_file = nullptr;
  bool abort_after_draw = false;
  for (int i = 1; i < argc; ++i) {
    // With no file name after it, --pid-file falls through to the usage message and exit status 2.
    if (std::strcmp(argv[i], "--pid-file") == 0 && i + 1 < argc) {
      pid_file = argv[++i];
    } else if (std::strcmp(argv[i], "--abort") == 0) {
      abort_after_draw = true;
    } else {
      std::fprintf(stderr, "usage: crv_screen_demo [--pid-file FILE] [--abort]\n");
      return 2;
    }
  }
  try {
    // The keyboard reads from the display's input descriptor and the process object is given the
    // display, so the display is built first and, as locals go in reverse order, destroyed last.
    crv::platform::TerminalDisplay display;
    crv::platform::TerminalKeyboard keyboard(display.input_fd());
    TextScreen screen(display.has_colours() ? crv::platform::kVideoModeColour
                                            : crv::platform::kVideoModeMono);
    crv::platform::HostProcessConfig config;
    config.host_environment = crv::platform::current_host_environment();
    crv::platform::HostProcess process(config, display);
    draw_picture(screen);
    char mode[24];
    std::snprintf(mode, sizeof mode, "Video mode %d", screen.video_mode());
    put_text(screen, 20, 42, mode, kText);
    display.present(screen);
    // Written only after the first present, so a script that reads the id knows the picture has
    // been sent. If the file cannot be opened, the demo carries on without it.
    if (pid_file) {
      if (FILE* f = std::fopen(pid_file, "w")) {
        std::fprintf(f, "%d\n", static_cast<int>(getpid()));
        std::fclose(f);
      }
    }
    // std::abort runs no destructors, so the display object is not destroyed on this path as it is
    // on a normal exit.
    if (abort_after_draw) std::abort();
    for (;;) {
      // The wait gives up after 100 ms and the loop presents the screen anyway, so it is shown
      // again about ten times a second even when no key comes.
      if (keyboard.wait(std::chrono::milliseconds(100))) {
        const crv::platform::BiosKey k = keyboard.read();
        // Leaving the loop ends the try block, which destroys the display before main returns.
        if (k.ch == 'q' || k.ch == 'Q') break;
        show_key(screen, k);
        // The key's code is put on the screen first, then the shell runs; the present below shows
        // both the code and the result.
        if (k.ch == 'd' || k.ch == 'D')
          show_shell_result(screen,
                            process.run_program(process.get_env("COMSPEC").value_or(""), ""));
      }
      display.present(screen);
    }
  } catch (const std::exception& e) {
    // The locals of the try block are already destroyed when this runs, so the message is printed
    // after the display object is gone.
    std::fprintf(stderr, "crv_screen_demo: %s\n", e.what());
    return 1;
  }
  return 0;
}
