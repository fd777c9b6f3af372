/*
 * Drives the Options form through queued keystrokes and checks what the user saw and what was
 * stored. A test that calls run() queues its keys first, Esc last, because run() returns only once
 * the keys have left the screen. Afterwards before_key(n) gives the screen as it stood after keys
 * 0 to n-1, while state.live and the calls recorded by host show the lasting effect. The colour
 * stepping functions are also tested directly on plain indexes, and load_form() is called without
 * any keys to check how settings map to menu highlights.
 */
#include "ui/tables/options_form.h"

#include <gtest/gtest.h>

#include "options/options_fixture.h"

namespace crv::options {
namespace {

using platform::keys::kDown;
using platform::keys::kEsc;
using platform::keys::kLeft;
using platform::keys::kRight;
using platform::keys::kShiftTab;
using platform::keys::kTab;
using platform::keys::kUp;
using testing::typed;
using ui::MenuId;

// GoogleTest builds a new fixture for each test, so settings, queued keys and the active field
// never carry over from one test to the next. Within one test they do carry over between calls of
// run().
class OptionsScreenForm : public testing::OptionsFixture {};

constexpr uint8_t kHi = 0x0F;  // the factory colours on black
constexpr uint8_t kLo = 0x07;
// reversed() picks out cells by these same three attribute bits, so it sees active titles as well
// as chosen values.
constexpr uint8_t kRev = 0x70;

TEST_F(OptionsScreenForm, ScreenLayout) {
  press(kEsc);
  EXPECT_TRUE(run());
  // The form as first drawn, before Esc is read. The reference points into display.shots, so it
  // holds only while no further screen is shown; take it after run(), not before.
  const platform::TextScreen& s = before_key(0);

  EXPECT_EQ(text(s, 0, 33, 13), "O P T I O N S");
  EXPECT_EQ(text(s, 1, 36, 7), "Corvane");
  EXPECT_EQ(s.cell(0, 33).attr, kHi);
  // The frame with its column divider and the two rules on the right.
  struct Glyph {
    int row, col;
    uint8_t ch;
  };
  // Rows 2 and 22 and columns 0 and 79 bound the frame, column 39 is the divider, and the rules on
  // rows 9 and 16 run from the divider to the right edge. Both ends of each line are sampled, with
  // a few cells between them.
  const Glyph glyphs[] = {
      {2, 0, 0xC9},   {2, 79, 0xBB},  {22, 0, 0xC8}, {22, 79, 0xBC}, {2, 39, 0xCB},
      {22, 39, 0xCA}, {9, 39, 0xCC},  {9, 79, 0xB9}, {16, 39, 0xCC}, {16, 79, 0xB9},
      {12, 0, 0xBA},  {12, 39, 0xBA}, {9, 45, 0xCD}, {22, 20, 0xCD}, {12, 79, 0xBA},
  };
  // One statement checks all the cells, so the row and column are added to the message to tell
  // which one failed.
  for (const Glyph& g : glyphs) EXPECT_EQ(s.cell(g.row, g.col).ch, g.ch) << g.row << "," << g.col;
  EXPECT_EQ(text(s, 2, 13, 14), " Copy Options ");
  EXPECT_EQ(text(s, 2, 47, 27), " Communications Parameters ");
  EXPECT_EQ(text(s, 9, 51, 19), " Directory Options ");
  EXPECT_EQ(text(s, 16, 51, 15), " Color Display ");
  EXPECT_EQ(s.cell(9, 52).attr, kHi);

  // Fields: titles in HiLight, the active one (the first) in reverse video,
  // each current value in reverse video.
  EXPECT_EQ(text(s, 4, 2, 35), "Copy from Subdirectories:    No Yes");
  EXPECT_EQ(s.cell(4, 2).attr, kRev);
  EXPECT_EQ(s.cell(6, 2).attr, kHi);
  // The search starts at column 31, where the choices begin (2 + 29 characters), because the title
  // of the active field is in reverse video too and would otherwise be part of the result.
  EXPECT_EQ(reversed(s, 4, 31, 6), "No");
  EXPECT_EQ(s.cell(4, 34).attr, kHi);  // the marked Y
  EXPECT_EQ(s.cell(4, 35).attr, kLo);
  EXPECT_EQ(text(s, 20, 2, 36), "Copy Date Range:     = > < >= <= <> ");
  EXPECT_EQ(text(s, 21, 2, 35), "Copy Date:      None Today 01-31-80");
  EXPECT_EQ(reversed(s, 21, 18), "None");
  EXPECT_EQ(text(s, 4, 41, 35), "Transfer Mode:      Serial Parallel");
  EXPECT_EQ(text(s, 5, 41, 35), "Port:     COM1 COM2 COM3 COM4 03F8h");
  EXPECT_EQ(reversed(s, 5, 51), "COM1");
  EXPECT_EQ(s.cell(5, 59).attr, kHi);  // the marked digit of COM2
  EXPECT_EQ(text(s, 6, 41, 35), "Baud:                        115200");
  EXPECT_EQ(s.cell(6, 70).attr, kLo);  // one speed shown, not reversed
  EXPECT_EQ(text(s, 7, 41, 35), "Turbo Copy Mode:             No Yes");
  EXPECT_EQ(text(s, 11, 41, 35), "Sort By:   Name .Ext Size Date None");
  EXPECT_EQ(text(s, 12, 41, 35), "Sort Order:                 Up Down");
  EXPECT_EQ(text(s, 14, 41, 35), "Right Window:          Remote Local");
  EXPECT_EQ(text(s, 18, 41, 14), "LoLight Color:");
  EXPECT_EQ(text(s, 19, 41, 14), "HiLight Color:");
  EXPECT_EQ(text(s, 20, 41, 14), "BackGnd Color:");

  // The Example box, and the menu bar with Quit highlighted.
  EXPECT_EQ(text(s, 18, 62, 9), "         ");
  EXPECT_EQ(text(s, 19, 62, 9), " Example ");
  EXPECT_EQ(text(s, 20, 62, 9), "         ");
  EXPECT_EQ(s.cell(19, 63).attr, kHi);
  EXPECT_EQ(s.cell(19, 64).attr, kLo);
  // The menu bar: a fresh bar highlights its default entry.
  EXPECT_EQ(text(s, 24, 0, 31), "OPTIONS: Help Save Restore Quit");
  EXPECT_EQ(reversed(s, 24), "Quit");
  EXPECT_EQ(s.cell(24, 0).attr, kHi);
  EXPECT_EQ(s.cell(24, 14).attr, kHi);  // the marked S
  EXPECT_EQ(s.cell(24, 15).attr, kLo);
}

TEST_F(OptionsScreenForm, YesNoHotKeysStoreTheirOwnByte) {
  // Only the live settings are changed: opening the screen loads the form from them, so the first
  // N has a Yes to turn into No.
  state.live.copy_subdirectories = records::kYes;
  // N twice on the first field; Yes on the second; y in lower case on the
  // third; N on a field already No.
  press({typed('n'), typed('n'), kDown, typed('Y'), kDown, typed('y'), kDown, typed('n'), kEsc});
  run();

  // Key 0 is the first N, so shot 1 shows its result. Shot 4 follows N, N, Down, Y: the second
  // field reads Yes and is still active, since a hot key picks a value without moving on.
  EXPECT_EQ(reversed(before_key(1), 4, 31, 6), "No");
  EXPECT_EQ(reversed(before_key(4), 6, 31, 6), "Yes");
  EXPECT_EQ(before_key(4).cell(6, 2).attr, kRev);  // the title of the active field
  EXPECT_EQ(before_key(4).cell(4, 2).attr, kHi);
  EXPECT_EQ(state.live.copy_subdirectories, records::kNo);
  EXPECT_EQ(state.live.copy_newer_only, records::kYes);
  EXPECT_EQ(state.live.confirm_overwrite, records::kYes);
  EXPECT_EQ(state.live.show_hidden, records::kNo);
}

TEST_F(OptionsScreenForm, RightAndLeftStepAndApplyEveryChoiceField) {
  struct Case {
    const char* name;
    int downs;  // from the first field
    std::vector<platform::BiosKey> keys;
    // A pointer to member lets one loop check a different settings byte for each case.
    uint8_t records::SettingsRecord::*byte;
    uint8_t expected;
  };
  // The fields count from 0 down the left column and then the right one, so 9 downs reach Copy
  // Date and 13 reach Turbo Copy Mode with the Baud line present. Left from the first choice wraps
  // to the last: Date Range has six choices, so two steps left go 0, 5, 4, and Sort By has five,
  // so one step goes 0, 4.
  const Case cases[] = {
      {"Yes/No", 4, {kRight}, &records::SettingsRecord::overwrite_read_only, records::kYes},
      {"Yes/No back", 7, {kRight, kLeft}, &records::SettingsRecord::generate_report, records::kNo},
      {"Date Range", 8, {kLeft, kLeft}, &records::SettingsRecord::date_operator, 4},
      {"Copy Date Today", 9, {kRight}, &records::SettingsRecord::date_mode, 1},
      {"Copy Date None again", 9, {kRight, kLeft}, &records::SettingsRecord::date_mode, 0},
      {"Turbo", 13, {kRight}, &records::SettingsRecord::turbo_copy, records::kYes},
      {"Sort By wraps", 14, {kLeft}, &records::SettingsRecord::sort_by, 4},
      {"Sort Order", 15, {kRight}, &records::SettingsRecord::sort_descending, records::kYes},
      {"Right Window", 16, {kRight}, &records::SettingsRecord::right_window_local, records::kYes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each run leaves its changes in the live settings, so they are put back before the next case.
    state.live = records::factory_settings();
    // Start every case on the first field.
    engine.form_reset(MenuId::kOptions);
    // The count of downs is right only from the first field. Without the reset above, the form
    // would open on the field where the previous case left it.
    for (int i = 0; i < c.downs; ++i) press(kDown);
    for (auto k : c.keys) press(k);
    press(kEsc);
    run();
    EXPECT_EQ(state.live.*c.byte, c.expected);
  }
}

TEST_F(OptionsScreenForm, ParallelSwapsThePortListAndRemovesTheBaudLine) {
  // Tab goes to the first field of the next group, Transfer Mode. These are keys 0 to 4, so shot 5
  // is the first one showing Parallel.
  press({kTab, kDown, typed('2'), kUp, kRight});  // COM2, then Parallel
  press({kDown, typed('3')});                     // LPT3
  press({kDown});                                 // past the missing Baud field
  press({kUp, kUp, kLeft});                       // back to Serial
  press(kEsc);
  run();

  const platform::TextScreen& parallel = before_key(5);
  EXPECT_EQ(reversed(parallel, 4, 61), "Parallel");
  EXPECT_EQ(text(parallel, 5, 41, 37), "Port:           LPT1 LPT2 LPT3 LPT4  ");
  EXPECT_EQ(reversed(parallel, 5, 57), "LPT1");
  EXPECT_EQ(text(parallel, 6, 41, 38), std::string(38, ' '));
  EXPECT_EQ(reversed(before_key(7), 5, 57), "LPT3");
  EXPECT_EQ(before_key(8).cell(7, 41).attr, kRev);  // Down went on to Turbo Copy Mode

  const platform::TextScreen& serial = before_key(11);
  EXPECT_EQ(text(serial, 5, 41, 35), "Port:     COM1 COM2 COM3 COM4 03F8h");
  // Each port list keeps its own choice: picking LPT3 in between has not disturbed COM2, which is
  // chosen again as soon as the mode is Serial.
  EXPECT_EQ(reversed(serial, 5, 51), "COM2");
  EXPECT_EQ(text(serial, 6, 41, 35), "Baud:                        115200");

  EXPECT_EQ(state.live.parallel_mode, records::kNo);
  EXPECT_EQ(state.live.port, 1);
  // The transfer parameters followed every change of mode.
  const std::vector<std::string> chunks = [&] {
    std::vector<std::string> out;
    for (const auto& c : host.calls)
      if (c.rfind("chunk", 0) == 0) out.push_back(c);
    return out;
  }();
  // The three digits are the parallel flag, the turbo flag and the speed index, so "chunk 107" is
  // parallel, no turbo, index 7.
  EXPECT_EQ(chunks, (std::vector<std::string>{"chunk 007", "chunk 107", "chunk 007", "chunk 007"}));
}

TEST_F(OptionsScreenForm, WorkingCopyFollowsThePortList) {
  press({kTab, kRight});  // Parallel: LPT1
  press(kEsc);
  run();
  EXPECT_EQ(state.live.parallel_mode, records::kYes);
  // Serial and parallel ports share one number range: COM1 is 0 and LPT1 is 8. Changing the mode
  // alone must therefore also store a new port.
  EXPECT_EQ(state.live.port, 8);

  // The form reopens on the field it was left on, so a single Down reaches the port list. The
  // highlight goes 0, 3, 2, which is stored as 8 + 2 = 10.
  press({kDown, kLeft, kLeft});  // from Transfer Mode: LPT1 wraps to LPT4, then LPT3
  press(kEsc);
  run();
  EXPECT_EQ(state.live.port, 10);
}

TEST_F(OptionsScreenForm, BaudShowsOneSpeedAtATime) {
  press({kTab, kDown, kDown, kLeft});  // 57600
  press({kRight, kRight});             // 115200, then round to 9600
  press(kEsc);
  run();
  EXPECT_EQ(text(before_key(4), 6, 70, 6), " 57600");
  EXPECT_EQ(text(before_key(6), 6, 70, 6), "  9600");
  // The field's first speed, 9600, has index 3 in the settings, so the stored value is the
  // highlight plus 3. 115200 is index 7, the last, and one more step right wraps round to 3.
  EXPECT_EQ(state.live.baud_index, 3);
  EXPECT_EQ(host.calls.back(), "chunk 003");
}

TEST_F(OptionsScreenForm, SwitchingFromParallelToSerialShowsTheSpeedInForce) {
  // Neither the form's first speed nor its default: 38400.
  state.live.parallel_mode = records::kYes;
  state.live.port = 8;
  state.live.baud_index = 5;
  state.working = state.live;
  press({kTab, kLeft});  // Transfer Mode: back to Serial
  press(kEsc);
  run();
  // While the mode is Parallel the Baud field is out of the form. When it comes back it has to
  // take its highlight from the stored index, or the step to Serial would silently change the
  // speed.
  EXPECT_EQ(text(before_key(2), 6, 70, 6), " 38400");
  EXPECT_EQ(state.live.baud_index, 5);
}

TEST_F(OptionsScreenForm, ASpeedBelow9600IsShownAs9600AndKeptUntilBaudIsChanged) {
  // The form's list starts at index 3, so index 1 has no entry to highlight. Merely opening and
  // closing the screen must not overwrite it with the 9600 shown in its place.
  state.live.baud_index = 1;
  press(kEsc);
  run();
  EXPECT_EQ(text(before_key(0), 6, 70, 6), "  9600");
  EXPECT_EQ(state.live.baud_index, 1);
}

TEST(OptionsColours, StepsSkipTheOtherColourAndWrap) {
  struct Case {
    const char* name;
    ColourIndexes c;
    int (*step)(const ColourIndexes&, int);
    int direction;
    int expected;
  };
  // The indexes stand in the order HiLight, LoLight, BackGnd. LoLight runs over 0 to 7 and passes
  // over the background: from 7 with background 0, up gives 0, which is taken, and so 1. BackGnd
  // runs over 0 to 6 and passes over LoLight: from 0 with LoLight 6, down gives 6, which is taken,
  // and so 5. HiLight needs no skip because its attributes have the bright bit set.
  const Case cases[] = {
      {"LoLight up wraps past the background", {7, 7, 0}, step_lolight, +1, 1},
      {"LoLight up", {7, 2, 0}, step_lolight, +1, 3},
      {"LoLight down skips", {7, 4, 3}, step_lolight, -1, 2},
      {"LoLight down wraps", {7, 0, 3}, step_lolight, -1, 7},
      {"LoLight down wraps past the background", {7, 0, 7}, step_lolight, -1, 6},
      {"HiLight never skips", {7, 7, 0}, step_hilight, +1, 0},
      {"HiLight down", {0, 7, 0}, step_hilight, -1, 7},
      {"BackGnd up skips", {7, 1, 0}, step_background, +1, 2},
      {"BackGnd wraps at 6", {7, 3, 6}, step_background, +1, 0},
      {"BackGnd wraps at 6 and skips", {7, 0, 6}, step_background, +1, 1},
      {"BackGnd down wraps to 6", {7, 3, 0}, step_background, -1, 6},
      {"BackGnd down wraps and skips", {7, 6, 0}, step_background, -1, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(c.step(c.c, c.direction), c.expected) << c.name;

  // Stepping all the way round never lands LoLight on the background.
  ColourIndexes c{7, 7, 3};
  // Twenty steps go round the seven permitted values more than twice, so the wrap is crossed as
  // well as the skip.
  for (int i = 0; i < 20; ++i) {
    c.lolight = step_lolight(c, +1);
    EXPECT_NE(c.lolight, c.background);
  }
}

TEST_F(OptionsScreenForm, ColourFieldsShowTheirChoiceInTheExampleBoxOnly) {
  press({kShiftTab, kRight});  // LoLight: 7 -> 1 (0 is the background)
  press({kDown, kLeft});       // HiLight: 0x0F -> 0x0E
  press({kDown, kRight});      // BackGnd: 0 -> 2 (1 is LoLight's)
  press(kEsc);
  run();

  // All six changes have been made and only Esc is left. An attribute is the background in the
  // high half plus the text colour in the low half: 0x20 with 0x0E gives 0x2E for the marked
  // letter, and with 0x01 gives 0x21 for the rest.
  const platform::TextScreen& s = before_key(6);
  EXPECT_EQ(s.cell(19, 63).attr, 0x2E);  // the E of Example
  EXPECT_EQ(s.cell(19, 64).attr, 0x21);
  EXPECT_EQ(s.cell(18, 62).attr, 0x21);
  EXPECT_EQ(s.cell(0, 33).attr, kHi);  // the rest keeps the screen's colours
  EXPECT_EQ(s.cell(24, 15).attr, kLo);
  EXPECT_EQ(s.cell(20, 41).attr, kRev);

  EXPECT_EQ(state.live.lolight_color, 0x01);
  EXPECT_EQ(state.live.hilight_color, 0x0E);
  EXPECT_EQ(state.live.background_color, 0x20);
}

TEST_F(OptionsScreenForm, ColourIndexesStartFromTheLiveColours) {
  state.live.hilight_color = 0x0B;
  state.live.lolight_color = 0x02;
  state.live.background_color = 0x10;
  press(kEsc);
  run();
  // The index is the low three bits of a text colour, so 0x0B gives 3 once the bright bit is
  // dropped; for the background it is the high half of the byte, so 0x10 gives 1.
  EXPECT_EQ(options.colour_indexes(), (ColourIndexes{.hilight = 3, .lolight = 2, .background = 1}));
}

class MonochromeOptions : public testing::OptionsFixture {
 protected:
  // The mode has to go through the base constructor, since the screen member is built from it.
  MonochromeOptions() : OptionsFixture(platform::kVideoModeMono) {}
};

TEST_F(MonochromeOptions, ColourFieldsAreShownButCannotBeReached) {
  press({kShiftTab, kTab, kUp, kDown, kDown, kTab, kTab, kEsc});
  run();

  EXPECT_TRUE(options.monochrome());
  const platform::TextScreen& first = before_key(0);
  EXPECT_EQ(text(first, 18, 41, 14), "LoLight Color:");
  EXPECT_EQ(text(first, 19, 62, 9), " Example ");
  // Shift-Tab from the first group lands on the directory options.
  EXPECT_EQ(before_key(1).cell(11, 41).attr, kRev);
  // Tab from there wraps to the first group, Up to the last reachable field.
  EXPECT_EQ(before_key(2).cell(4, 2).attr, kRev);
  EXPECT_EQ(before_key(3).cell(14, 41).attr, kRev);
  // Down from the last reachable field wraps to the first.
  EXPECT_EQ(before_key(4).cell(4, 2).attr, kRev);
  // Column 41 holds the first letter of the three colour titles, so reverse video there would mean
  // that a colour field had become active. Every shot is checked, including those after the last
  // Down and the two Tabs.
  for (size_t k = 0; k < display.shots.size(); ++k) {
    for (int row = 18; row <= 20; ++row) {
      EXPECT_NE(shot(k).cell(row, 41).attr, kRev) << "shot " << k << " row " << row;
    }
  }
}

TEST_F(OptionsScreenForm, LoadFormSetsEveryFieldFromTheWorkingCopy) {
  // A reference to the working copy, so the second round of changes below also reaches
  // load_form().
  records::SettingsRecord& w = state.working;
  w = records::factory_settings();
  w.confirm_overwrite = 0x01;  // any non-zero byte reads as Yes
  w.date_operator = 5;
  w.date_mode = 1;
  w.parallel_mode = records::kYes;
  w.port = 11;
  w.turbo_copy = records::kYes;
  w.sort_by = 3;
  w.sort_descending = records::kYes;
  w.right_window_local = records::kYes;
  state.port_address = {'0', '2', 'E', '8'};
  options.load_form();

  EXPECT_EQ(engine[MenuId::kOptConfirmOverwrite].highlight_index, 1);
  EXPECT_EQ(engine[MenuId::kOptCopySubdirectories].highlight_index, 0);
  EXPECT_EQ(engine[MenuId::kOptDateRange].highlight_index, 5);
  EXPECT_EQ(engine[MenuId::kOptCopyDate].highlight_index, 1);
  EXPECT_EQ(engine[MenuId::kOptTransferMode].highlight_index, 1);
  // Port 11 is the fourth parallel port, 11 - 8 = 3. The serial list, which is not in use, goes
  // back to its first entry.
  EXPECT_EQ(engine[MenuId::kOptPortParallel].highlight_index, 3);
  EXPECT_EQ(engine[MenuId::kOptPortSerial].highlight_index, 0);
  const auto& slots = engine[MenuId::kOptions].children;
  EXPECT_EQ(slots[ui::tables::kOptionsPortSlot], ui::child(MenuId::kOptPortParallel));
  // The empty slot is what makes Up and Down pass over the Baud field in parallel mode.
  EXPECT_EQ(slots[ui::tables::kOptionsBaudSlot], ui::kEmptySlot);
  EXPECT_EQ(engine[MenuId::kOptTurboCopy].highlight_index, 1);
  EXPECT_EQ(engine[MenuId::kOptSortBy].highlight_index, 3);
  EXPECT_EQ(engine[MenuId::kOptSortOrder].highlight_index, 1);
  EXPECT_EQ(engine[MenuId::kOptRightWindow].highlight_index, 1);
  EXPECT_STREQ(engine.area.text(ui::TextSlot::kPortAddress), "02E8h");
  EXPECT_EQ(host.calls.back(), "chunk 117");

  w.parallel_mode = records::kNo;
  w.port = 6;  // a serial port at the address
  w.baud_index = 5;
  options.load_form();
  // slots refers to the engine's own list, so it shows the second load without being fetched
  // again.
  EXPECT_EQ(slots[ui::tables::kOptionsPortSlot], ui::child(MenuId::kOptPortSerial));
  EXPECT_EQ(slots[ui::tables::kOptionsBaudSlot], ui::child(MenuId::kOptBaud));
  // COM1 to COM4 are ports 0 to 3. Port 6 lies above them and maps to the fifth entry, the one
  // labelled with the port address.
  EXPECT_EQ(engine[MenuId::kOptPortSerial].highlight_index, 4);
  EXPECT_EQ(engine[MenuId::kOptPortParallel].highlight_index, 0);
  EXPECT_EQ(engine[MenuId::kOptBaud].highlight_index, 2);
}

}  // namespace
}  // namespace crv::options
