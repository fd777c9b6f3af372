/*
 * Drives the Options screen with queued keys and checks its commands: Quit, Help, Save and
 * Restore, opened normally or from the batch editor. Edits go to state.working; a normal Quit
 * applies that copy to state.live, while leaving from the batch editor passes on just the colours.
 * Save writes the working copy into the program file image, which saved_block() reads back. Screen
 * checks use before_key(n), the picture before the key with zero-based index n.
 */
#include <gtest/gtest.h>

#include "options/options_fixture.h"

namespace crv::options {
namespace {

using platform::keys::kDown;
using platform::keys::kEnter;
using platform::keys::kEsc;
using platform::keys::kRight;
using platform::keys::kShiftTab;
using platform::keys::kSpace;
using platform::keys::kTab;
using testing::typed;
using ui::MenuId;
using Calls = std::vector<std::string>;

constexpr uint64_t kAfterPause = 10000;  // a key that comes after a timed message

class OptionsCommands : public testing::OptionsFixture {
 protected:
  // Finds the block by searching the image, so the tests do not depend on its offset. If the
  // search fails, the check records it and decoding goes on from offset 0, because a fatal ASSERT
  // cannot be used in a function that returns a value.
  records::SettingsBlock saved_block() {
    const std::vector<uint8_t>& image = fs.files["Z:\\CRV.EXE"];
    auto at = records::find_settings_block(image);
    EXPECT_TRUE(at.has_value());
    return records::decode_settings_block(std::span(image).subspan(at.value_or(0)));
  }
};

TEST_F(OptionsCommands, QuitHoldsReleasesAndAppliesTheWorkingCopy) {
  press({typed('y'), kEsc});
  EXPECT_TRUE(run());
  // Unlike the lists in the apply_options tests, this one has no chunk entry, so link_calls()
  // cannot be compared with those lists as they stand.
  EXPECT_EQ(host.link_calls(), (Calls{"hold", "clear pending", "release", "settings",
                                      "select port 0", "uart 7", "settings"}));
  EXPECT_EQ(state.live.copy_subdirectories, records::kYes);
  // The screen is cleared on the way out and can be opened again.
  EXPECT_EQ(screen.cell(0, 33).ch, ' ');
  press(kEsc);
  EXPECT_TRUE(run());
}

TEST_F(OptionsCommands, AnUnansweredHoldLeavesThePendingOperation) {
  // Without an answer to the hold, "clear pending" must not appear: "release", the first call of
  // applying the settings, follows directly.
  host.hold_answers = false;
  press(kEsc);
  run();
  EXPECT_EQ(host.link_calls().front(), "hold");
  EXPECT_EQ(host.link_calls().at(1), "release");
}

TEST_F(OptionsCommands, TheBarAnswersSpaceAndEnter) {
  // The default Quit -> Help -> Save -> Restore -> Quit, run it.
  press({kSpace, kSpace, kSpace, kSpace, kEnter});
  // Space just moves along the bar, and four of them come round to Quit again. Passing Help must
  // not open it, hence the zero help count at the end.
  run();
  EXPECT_EQ(reversed(before_key(0), 24), "Quit");
  EXPECT_EQ(reversed(before_key(1), 24), "Help");
  EXPECT_EQ(reversed(before_key(4), 24), "Quit");
  EXPECT_EQ(host.help_shown, 0);
}

TEST_F(OptionsCommands, HelpShowsTheHelpPageThenTheWholeScreenAgain) {
  press({typed('h'), kEsc});
  run();
  EXPECT_EQ(host.help_shown, 1);
  EXPECT_EQ(text(before_key(1), 0, 33, 13), "O P T I O N S");
  EXPECT_EQ(text(before_key(1), 19, 62, 9), " Example ");
}

TEST_F(OptionsCommands, SaveWritesTheWorkingCopyAndThePortAddress) {
  // The port address is kept in the state beside the settings record, so it gets a value of its
  // own here and a check of its own in the saved block.
  state.port_address = {'0', '2', 'F', '8'};
  press({typed('y'), typed('s'), typed('y')});
  // The Esc comes late so that the message is shown for its full pause and the last picture has
  // the cleared line.
  keys.push(kEsc, kAfterPause);
  run();

  // Keys 0 and 1 are the edit and the Save command, so this is the picture before the answer. The
  // question is 28 characters long, which puts the cursor at column 27, on the default N.
  const platform::TextScreen& question = before_key(2);
  EXPECT_EQ(text(question, 23, 0, 28), "Ok to save settings? (Y/N) N");
  EXPECT_EQ(question.cursor_col(), 27);
  EXPECT_FALSE(question.cursor_shape().hidden());
  // The saved message stays for the timed pause, then the line is clear.
  EXPECT_EQ(text(shot(3), 23, 0, 35), "Your Options settings were saved...");
  EXPECT_EQ(text(last_shot(), 23, 0, 40), std::string(40, ' '));
  EXPECT_EQ(display.beeps, 0);

  const records::SettingsBlock block = saved_block();
  EXPECT_EQ(block.record.copy_subdirectories, records::kYes);
  EXPECT_EQ(block.record, state.working);
  EXPECT_EQ(block.port_address, state.port_address);
}

TEST_F(OptionsCommands, SaveAnsweredWithAnythingButYWritesNothing) {
  // Enter accepts the N on display. In the Esc round the first Esc answers the question and the
  // second one leaves the screen.
  for (platform::BiosKey answer : {typed('n'), kEsc, kEnter, typed('x')}) {
    fs.writes = 0;
    press({typed('s'), answer, kEsc});
    run();
    EXPECT_EQ(fs.writes, 0);
  }
}

TEST_F(OptionsCommands, SaveWithoutAProgramFileSaysSo) {
  fs.files.clear();
  press({typed('s'), typed('Y')});
  keys.push(kEsc, kAfterPause);
  run();
  EXPECT_EQ(text(shot(2), 23, 0, 59),
            "Cannot find CRV.EXE.  Your Options settings were not saved.");
  EXPECT_EQ(display.beeps, 1);
  EXPECT_EQ(fs.writes, 0);
}

TEST_F(OptionsCommands, RestoreBringsBackTheFactorySettingsAndTheirColours) {
  state.live.parallel_mode = records::kYes;
  state.live.port = 9;
  state.live.copy_newer_only = records::kYes;
  state.live.hilight_color = 0x0A;
  state.live.lolight_color = 0x03;
  state.live.background_color = 0x10;
  state.port_address = {'0', '2', 'F', '8'};
  press({kTab, kDown});  // the parallel Port list becomes the active field
  press({typed('r'), typed('y'), kEsc});
  run();

  const platform::TextScreen& question = before_key(3);
  EXPECT_EQ(text(question, 23, 0, 47), "Ok to restore default Options settings? (Y/N) N");
  const platform::TextScreen& after = before_key(4);
  EXPECT_EQ(after.cell(0, 33).attr, 0x0F);  // the factory colours, at once
  EXPECT_EQ(after.cell(19, 64).attr, 0x07);
  EXPECT_EQ(text(after, 5, 41, 35), "Port:     COM1 COM2 COM3 COM4 03F8h");
  EXPECT_EQ(after.cell(5, 41).attr, 0x70);  // the serial list took over the focus
  EXPECT_EQ(text(after, 6, 41, 35), "Baud:                        115200");
  EXPECT_EQ(options.colour_indexes(), (ColourIndexes{7, 7, 0}));
  // The parallel list is no longer the one on display, yet its selection must go back to the first
  // entry too.
  EXPECT_EQ(engine[MenuId::kOptPortParallel].active, 0);

  EXPECT_EQ(state.live, records::factory_settings());
  EXPECT_EQ(state.port_address, records::kFactoryPortAddress);
}

TEST_F(OptionsCommands, RestoreAnsweredNoChangesNothing) {
  state.live.copy_newer_only = records::kYes;
  press({typed('r'), typed('n'), kEsc});
  run();
  EXPECT_EQ(state.live.copy_newer_only, records::kYes);
}

TEST_F(OptionsCommands, FromTheBatchEditorLeavingAppliesOnlyTheColours) {
  records::SettingsRecord batch = records::factory_settings();
  batch.simulate_copy = records::kYes;
  batch.port = 2;
  state.working = batch;
  const records::SettingsRecord live_before = state.live;
  // Right on the last colour wraps from 7 to 1, not to 0.
  press({kShiftTab, kRight, kEsc});  // LoLight 7 -> 1
  EXPECT_TRUE(options.options_screen(OpenedBy::kBatchEditor));

  EXPECT_EQ(state.working.simulate_copy, records::kYes);
  records::SettingsRecord expected = live_before;
  expected.lolight_color = 0x01;
  EXPECT_EQ(state.live, expected);
  // No release, settings or port calls follow: the batch's port 2 must not reach the link.
  EXPECT_EQ(host.link_calls(), (Calls{"hold", "clear pending"}));
}

TEST_F(OptionsCommands, SaveFromTheBatchEditorWritesTheBatchSettings) {
  records::SettingsRecord batch = records::factory_settings();
  batch.only_on_target = records::kYes;
  batch.sort_by = records::kSortSize;
  state.working = batch;
  press({typed('s'), typed('y')});
  keys.push(kEsc, kAfterPause);
  options.options_screen(OpenedBy::kBatchEditor);
  EXPECT_EQ(saved_block().record, batch);
  // The batch record has the factory colours, so even the colour transfer on leaving changes
  // nothing in the live settings.
  EXPECT_EQ(state.live, records::factory_settings());
}

TEST_F(OptionsCommands, ReportOnIsAppliedAtQuitNotWhenTheValueChanges) {
  state.live.right_window_local = records::kYes;
  for (int i = 0; i < 7; ++i) press(kDown);
  press(typed('y'));
  // The report starts after "hold" and "clear pending", which belong to quitting; had the Y key
  // started it, "report start" would come first.
  press(kEsc);
  run();
  const Calls calls = host.link_calls();
  EXPECT_EQ(calls, (Calls{"hold", "clear pending", "report start", "read listings"}));
}

}  // namespace
}  // namespace crv::options
