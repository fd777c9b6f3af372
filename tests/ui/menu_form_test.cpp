// Forms: focus moves over fields and groups, empty slots, keys going to the
// active field first, form_reset, linked bytes and the page moves.

#include <gtest/gtest.h>

#include "platform/bios_key.h"
#include "ui/menu_fixture.h"
#include "ui/tables/options_form.h"

namespace crv::ui::testing {
namespace {

namespace keys = platform::keys;

using H = HandlerId;
using M = MenuId;

// The helpers edit the engine's descriptors directly, without a draw or a dispatch. GoogleTest
// builds a new fixture object for each test, so an emptied slot or a moved flag does not reach the
// next one.
class OptionsForm : public MenuFixture {
 protected:
  // An empty result becomes kCount, so a comparison with a field fails instead of reading an empty
  // optional. The lookup is not a pure read: with no child active it sets the flag of the first
  // one.
  M active() { return engine.form_active_field(M::kOptions).value_or(M::kCount); }
  // Sets or clears the flag of each kChild slot and skips the other slot kinds. A field that is
  // not among the children gets no flag, and titles on the screen stay as they were until
  // something draws them.
  void focus(M field) {
    for (const ChildSlot& slot : engine[M::kOptions].children) {
      if (slot.kind == SlotKind::kChild) engine[slot.id].active = slot.id == field ? 1 : 0;
    }
  }
  // Overwrites the slot in place, so the indexes of the other slots, which the tables name by
  // constants, stay valid.
  void empty_slot(int slot) { engine[M::kOptions].children[slot] = kEmptySlot; }
};

TEST_F(OptionsForm, FieldAndGroupMovesWrap) {
  struct Case {
    M from;
    H move;
    M to;
  };
  // Next group goes to the first field of the following group. Previous group first returns to the
  // start of the current one: kOptSortOrder goes to kOptSortBy, and only from there does the move
  // reach kOptTransferMode.
  const Case cases[] = {
      {M::kOptCopySubdirectories, H::kFormNextField, M::kOptCopyNewerOnly},
      {M::kOptCopyDate, H::kFormNextField, M::kOptTransferMode},
      {M::kOptBackGndColor, H::kFormNextField, M::kOptCopySubdirectories},
      {M::kOptCopySubdirectories, H::kFormPreviousField, M::kOptBackGndColor},
      {M::kOptShowHidden, H::kFormNextGroup, M::kOptTransferMode},
      {M::kOptTurboCopy, H::kFormNextGroup, M::kOptSortBy},
      {M::kOptHiLightColor, H::kFormNextGroup, M::kOptCopySubdirectories},
      {M::kOptCopySubdirectories, H::kFormPreviousGroup, M::kOptLoLightColor},
      {M::kOptSortOrder, H::kFormPreviousGroup, M::kOptSortBy},
      {M::kOptSortBy, H::kFormPreviousGroup, M::kOptTransferMode},
      {M::kOptTransferMode, H::kFormPreviousGroup, M::kOptCopySubdirectories},
  };
  const platform::BiosKey key_of[] = {keys::kDown, keys::kUp, keys::kTab, keys::kShiftTab};
  for (const Case& c : cases) {
    focus(c.from);
    // The four form handlers must stand next to each other in HandlerId, in the order of key_of.
    // kFormNextGroup then gives 2, which picks kTab; a handler inserted among them would pick a
    // wrong key or run past the array.
    int k = static_cast<int>(c.move) - static_cast<int>(H::kFormNextField);
    engine.menu_dispatch(M::kOptions, key_of[k]);
    EXPECT_EQ(active(), c.to) << "from " << static_cast<int>(c.from) << " move " << k;
    EXPECT_EQ(engine[c.from].active, 0);
  }
}

TEST_F(OptionsForm, AFieldInAnEmptySlotIsNeitherDrawnNorReachable) {
  empty_slot(tables::kOptionsBaudSlot);
  engine.form_draw(M::kOptions);
  EXPECT_EQ(row_text(screen, 6, 40, 40), std::string(40, ' '));
  EXPECT_EQ(row_text(screen, 7, 41, 17), "Turbo Copy Mode: ");

  focus(M::kOptPortSerial);
  type(M::kOptions, {keys::kDown});
  EXPECT_EQ(active(), M::kOptTurboCopy);
  type(M::kOptions, {keys::kUp});
  EXPECT_EQ(active(), M::kOptPortSerial);
  EXPECT_EQ(engine[M::kOptBaud].active, 0);
}

TEST_F(OptionsForm, EmptiedColourSlotsAreSkippedByEveryMove) {
  for (int slot :
       {tables::kOptionsLoLightSlot, tables::kOptionsHiLightSlot, tables::kOptionsBackGndSlot}) {
    empty_slot(slot);
  }
  // With its three colour slots empty the last group has no field left, so Tab from the group
  // before it wraps to the first field and Shift-Tab comes straight back.
  focus(M::kOptSortBy);
  type(M::kOptions, {keys::kTab});
  EXPECT_EQ(active(), M::kOptCopySubdirectories);
  type(M::kOptions, {keys::kShiftTab});
  EXPECT_EQ(active(), M::kOptSortBy);
  focus(M::kOptRightWindow);
  type(M::kOptions, {keys::kDown});
  EXPECT_EQ(active(), M::kOptCopySubdirectories);
  type(M::kOptions, {keys::kUp});
  EXPECT_EQ(active(), M::kOptRightWindow);
}

TEST_F(OptionsForm, MovingTheFocusRedrawsBothTitles) {
  engine.form_draw(M::kOptions);
  focus(M::kOptCopySubdirectories);
  // focus() sets only the flags, so this draw is needed to show the title in reverse before the
  // move.
  engine.menu_draw(M::kOptCopySubdirectories);
  EXPECT_EQ(screen.cell(4, 2).attr, kRev);
  type(M::kOptions, {keys::kDown});
  EXPECT_EQ(screen.cell(4, 2).attr, kHi);
  EXPECT_EQ(screen.cell(6, 2).attr, kRev);
}

TEST_F(OptionsForm, KeysGoToTheActiveFieldFirstThenToTheBar) {
  probe(H::kOptCopyNewerOnly);
  probe(H::kOptCopySubdirectories);
  probe(H::kOptionsQuit, true);
  focus(M::kOptCopyNewerOnly);
  type(M::kOptions, {{'y', 0x15}});
  EXPECT_EQ(calls, std::vector<HandlerId>{H::kOptCopyNewerOnly});
  EXPECT_EQ(engine[M::kOptCopyNewerOnly].highlight_index, 1);
  EXPECT_EQ(engine[M::kOptCopySubdirectories].highlight_index, 0);  // not active
  // Right steps the value and applies it; N on No keeps No and applies it.
  type(M::kOptions, {keys::kRight, keys::kN});
  EXPECT_EQ(engine[M::kOptCopyNewerOnly].highlight_index, 0);
  EXPECT_EQ(calls.size(), 3u);
  // Keys the field lacks reach the form's own entries.
  type(M::kOptions, {keys::kSpace});
  EXPECT_EQ(engine[M::kOptions].highlight_index, 0);  // from Quit, the default, on to Help
  // The field has no Esc entry, so the bar's Quit runs, and the true its probe returns comes back
  // through the dispatch into last_result.
  type(M::kOptions, {keys::kEsc});
  EXPECT_TRUE(last_result);
  EXPECT_EQ(calls.back(), H::kOptionsQuit);
  EXPECT_EQ(engine[M::kOptions].highlight_index, 3);  // Esc showed Quit
}

TEST_F(OptionsForm, ThePortSlotCanNameEitherList) {
  probe(H::kOptPortSerial);
  probe(H::kOptPortParallel);
  focus(M::kOptPortSerial);
  type(M::kOptions, {keys::k3});
  EXPECT_EQ(engine[M::kOptPortSerial].highlight_index, 2);
  engine[M::kOptions].children[tables::kOptionsPortSlot] = child(M::kOptPortParallel);
  // focus() cannot do this step: it walks the current children, and kOptPortSerial is no longer
  // one of them, so its flag would stay set.
  engine[M::kOptPortSerial].active = 0;
  engine[M::kOptPortParallel].active = 1;
  type(M::kOptions, {keys::k2});
  EXPECT_EQ(engine[M::kOptPortParallel].highlight_index, 1);
  EXPECT_EQ(calls, (std::vector<HandlerId>{H::kOptPortSerial, H::kOptPortParallel}));
}

TEST_F(OptionsForm, FirstChildBecomesActiveWhenNoneIs) {
  for (const ChildSlot& slot : engine[M::kOptions].children) {
    if (slot.kind == SlotKind::kChild) engine[slot.id].active = 0;
  }
  EXPECT_EQ(active(), M::kOptCopySubdirectories);
  EXPECT_EQ(engine[M::kOptCopySubdirectories].active, 1);
}

TEST_F(OptionsForm, FormResetRestoresDefaultsAndTheFirstField) {
  focus(M::kOptSortOrder);
  engine[M::kOptSortOrder].highlight_index = 1;
  engine[M::kOptBaud].highlight_index = 0;
  engine[M::kOptions].highlight_index = 0;
  engine.form_reset(M::kOptions);
  EXPECT_EQ(active(), M::kOptCopySubdirectories);
  EXPECT_EQ(engine[M::kOptSortOrder].active, 0);
  EXPECT_EQ(engine[M::kOptSortOrder].highlight_index, 0);
  EXPECT_EQ(engine[M::kOptBaud].highlight_index, 4);  // 115200
  EXPECT_EQ(engine[M::kOptions].highlight_index, 3);  // Quit
  EXPECT_EQ(screen.cell(4, 2).attr, kRev);
  EXPECT_EQ(screen.cell(12, 41).attr, kHi);
  EXPECT_EQ(row_text(screen, 24, 27, 4), "Quit");
}

TEST(MenuFormPlain, PlainMenusHaveNoFieldsToMove) {
  MenuRig rig;
  MenuEngine& engine = rig.engine;
  platform::TextScreen& screen = rig.screen;
  EXPECT_FALSE(engine.form_active_field(M::kMainMenu).has_value());
  engine.form_next_field(M::kMainMenu);
  engine.form_previous_group(M::kMainMenu);
  EXPECT_EQ(engine[M::kMainMenu].highlight_index, 0);
  // form_reset on a bar without fields resets its own highlight.
  engine[M::kBatchBar].highlight_index = 0;
  engine.form_reset(M::kBatchBar);
  EXPECT_EQ(engine[M::kBatchBar].highlight_index, 1);  // Edit
  EXPECT_EQ(row_text(screen, 23, 0, 16), "Batch: Run Edit ");
  // Edit starts at column 11: 7 cells of title, then 4 for Run and its blank.
  EXPECT_EQ(screen.cell(23, 11).attr, kRev);
}

TEST_F(OptionsForm, LinkedByteFollowsEveryNewHighlight) {
  uint8_t linked = 0xAA;
  engine[M::kOptSortBy].linked_byte = &linked;
  focus(M::kOptSortBy);
  type(M::kOptions, {keys::kRight});
  EXPECT_EQ(linked, 1);
  // From 1 the first Left gives 0 and the second wraps to 4, None, the last of the five visible
  // entries.
  type(M::kOptions, {keys::kLeft, keys::kLeft});
  EXPECT_EQ(linked, 4);
  // A draw that repairs the highlight writes the repaired value.
  engine[M::kOptSortBy].highlight_index = 9;
  // The committed index has to be out of range too. A repair goes back to a usable committed entry
  // first and takes the default, here 0, only when there is none.
  engine[M::kOptSortBy].committed_index = 9;
  engine.menu_draw(M::kOptSortBy);
  EXPECT_EQ(linked, 0);
  engine.menu_reset_highlight(M::kOptSortBy);
  EXPECT_EQ(linked, 0);
}

TEST_F(OptionsForm, TextFieldsOnlyAnswerRight) {
  probe(H::kBeLeftPathEdit, true);
  engine.form_reset(M::kBatchEdit);
  // Neither the active field nor the bar has an entry for Left. The false result alone would not
  // show that, since a handler may return false as well; menu_was_handled tells the two apart.
  EXPECT_FALSE(engine.menu_dispatch(M::kBatchEdit, keys::kLeft));
  EXPECT_FALSE(engine.menu_was_handled());
  EXPECT_TRUE(engine.menu_dispatch(M::kBatchEdit, keys::kRight));
  EXPECT_EQ(calls, std::vector<HandlerId>{H::kBeLeftPathEdit});
}

using MenuPages = MenuFixture;

TEST_F(MenuPages, PageMovesPositionsAndKeys) {
  constexpr M kMain = M::kMainMenu;
  engine.menu_draw(kMain);
  engine.menu_next_page(kMain);
  // Indexes run on over both pages: page one holds entries 0 to 11, so Help on page two is 12 and
  // the last More is 22.
  EXPECT_EQ(engine[kMain].highlight_index, 12);
  engine.menu_next_page(kMain);
  EXPECT_EQ(engine[kMain].highlight_index, 0);
  engine.menu_previous_page(kMain);  // from page 1: the last visible entry
  EXPECT_EQ(engine[kMain].highlight_index, 22);
  engine.menu_previous_page(kMain);  // from page 2: the last entry of page 1
  EXPECT_EQ(engine[kMain].highlight_index, 11);
  EXPECT_EQ(engine.menu_highlight_key(kMain), keys::kM);

  EXPECT_EQ(engine.menu_entry_position(kMain, 0), (ScreenPos{24, 0}));
  // Page one is 78 cells wide and More with its arrow and blank takes the last 6, hence column 72.
  EXPECT_EQ(engine.menu_entry_position(kMain, 11), (ScreenPos{24, 72}));
  EXPECT_EQ(engine.menu_entry_position(kMain, 13), (ScreenPos{24, 5}));
  EXPECT_EQ(engine.menu_entry_position(M::kOptCopySubdirectories, 1), (ScreenPos{4, 34}));
  EXPECT_EQ(engine.menu_entry_position(M::kOptPortSerial, 4), (ScreenPos{5, 71}));
  EXPECT_EQ(engine.menu_entry_position(M::kOptCopyDate, 2), (ScreenPos{21, 29}));
}

}  // namespace
}  // namespace crv::ui::testing
