// Key dispatch on the main menu: page order, hidden keys, wrapping, Enter,
// More, and handlers that use the engine again.

#include <gtest/gtest.h>

#include "platform/bios_key.h"
#include "ui/menu_fixture.h"

namespace crv::ui::testing {
namespace {

namespace keys = platform::keys;

using H = HandlerId;
constexpr MenuId kMain = MenuId::kMainMenu;

// Entry indexes of the main menu.
constexpr int kHelp1 = 0, kQuit1 = 10, kMore1 = 11, kHelp2 = 12, kView = 13, kMore2 = 22;

const std::string kPage1 =
    "Help Log Find Wildcopy Copy Erase Tag GroupTag UngroupTag AgainTag Quit More\x1A ";
const std::string kPage2 =
    "Help View Rename Ztree Options Batch Dos ShowReport Xport/Import Quit More\x1A   ";

class MainMenuDispatch : public MenuFixture {
 protected:
  void SetUp() override { engine.menu_draw(kMain); }
  MenuDescriptor& main() { return engine[kMain]; }
  std::string bar() { return row_text(screen, 24, 0, 78); }
};

TEST_F(MainMenuDispatch, KeyOnlyOnAnotherPageRunsItAndSwitchesThePage) {
  probe(H::kMainView);
  type(kMain, {{'v', 0x2F}});
  EXPECT_EQ(calls, std::vector<HandlerId>{H::kMainView});
  EXPECT_EQ(main().highlight_index, kView);
  EXPECT_EQ(bar(), kPage2);
  EXPECT_TRUE(engine.menu_was_handled());
}

TEST_F(MainMenuDispatch, CurrentPageIsSearchedFirst) {
  probe(H::kMainHelp);
  type(kMain, {{'v', 0x2F}, {'h', 0x23}});
  EXPECT_EQ(main().highlight_index, kHelp2);
  EXPECT_EQ(bar(), kPage2);
  // From page 1 the same key finds page 1's Help.
  main().highlight_index = kQuit1;
  engine.menu_draw(kMain);
  type(kMain, {{'H', 0x23}});
  EXPECT_EQ(main().highlight_index, kHelp1);
  EXPECT_EQ(bar(), kPage1);
}

TEST_F(MainMenuDispatch, HiddenKeySharingAHandlerHighlightsTheFirstVisibleOneBeforeTheCall) {
  std::string bar_during_quit;
  int highlight_during_quit = -1;
  probe(H::kMainQuit, false, [&] {
    bar_during_quit = bar();
    highlight_during_quit = main().highlight_index;
  });
  type(kMain, {{'v', 0x2F}, keys::kEsc});  // Esc while page 2 is shown
  EXPECT_EQ(highlight_during_quit, kQuit1);
  EXPECT_EQ(bar_during_quit, kPage1);
  EXPECT_EQ(calls.back(), H::kMainQuit);
}

TEST_F(MainMenuDispatch, HiddenKeyOfItsOwnRunsWithoutTouchingTheBar) {
  probe(H::kMainCursorDown, true);
  type(kMain, {{'v', 0x2F}});
  platform::TextScreen before = screen;
  type(kMain, {keys::kDown});
  EXPECT_EQ(calls.back(), H::kMainCursorDown);
  EXPECT_TRUE(last_result);
  EXPECT_EQ(main().highlight_index, kView);
  for (int c = 0; c < 80; ++c) EXPECT_EQ(screen.cell(24, c), before.cell(24, c)) << c;
}

TEST_F(MainMenuDispatch, UnknownKeyIsNotHandled) {
  probe(H::kMainQuit, true);
  type(kMain, {keys::kEsc});
  ASSERT_TRUE(engine.menu_was_handled());
  EXPECT_FALSE(engine.menu_dispatch(kMain, {'K', 0x25}));
  EXPECT_FALSE(engine.menu_was_handled());
  // Extended keys that no entry has, and a key whose character matches but
  // whose scan code does not.
  EXPECT_FALSE(engine.menu_dispatch(kMain, {0, 0x3B}));
  EXPECT_FALSE(engine.menu_dispatch(kMain, {'H', 0x00}));
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(MainMenuDispatch, SpaceAndBackspaceWrapOverBothPages) {
  main().highlight_index = kMore2;
  engine.menu_draw(kMain);
  type(kMain, {keys::kSpace});
  EXPECT_EQ(main().highlight_index, kHelp1);
  EXPECT_EQ(bar(), kPage1);
  type(kMain, {keys::kBackspace});
  EXPECT_EQ(main().highlight_index, kMore2);
  EXPECT_EQ(bar(), kPage2);
  // Space from More on page 1 crosses the page break.
  main().highlight_index = kMore1;
  engine.menu_draw(kMain);
  type(kMain, {keys::kSpace});
  EXPECT_EQ(main().highlight_index, kHelp2);
}

TEST_F(MainMenuDispatch, MoreStepsAcrossThePagesAndPastTheHiddenEntries) {
  type(kMain, {keys::kM});
  EXPECT_EQ(main().highlight_index, kHelp2);
  EXPECT_EQ(bar(), kPage2);
  type(kMain, {keys::kM});
  EXPECT_EQ(main().highlight_index, kHelp1);
  EXPECT_EQ(bar(), kPage1);
  EXPECT_FALSE(last_result);
}

TEST_F(MainMenuDispatch, EnterRunsTheHighlightedEntry) {
  probe(H::kMainZtree, true);
  type(kMain, {keys::kM, keys::kSpace, keys::kSpace, keys::kSpace, keys::kEnter});
  EXPECT_EQ(calls, std::vector<HandlerId>{H::kMainZtree});
  EXPECT_TRUE(last_result);
  EXPECT_TRUE(engine.menu_handler_result());
}

TEST_F(MainMenuDispatch, HandlersMayDispatchAgainOnTheSameAndOtherDescriptors) {
  // View runs its own key loop on the View menu; Quit there ends it.
  MenuId current_in_view_quit = MenuId::kCount;
  probe(H::kViewQuit, true, [&] { current_in_view_quit = engine.menu_current_descriptor(); });
  probe(H::kMainView, false, [&] {
    EXPECT_EQ(engine.menu_current_descriptor(), kMain);
    EXPECT_FALSE(engine.menu_dispatch(MenuId::kViewMenu, {'K', 0x25}));  // not handled
    EXPECT_TRUE(engine.menu_dispatch(MenuId::kViewMenu, keys::kEsc));
    // The same descriptor again, from inside its own handler.
    engine.menu_dispatch(kMain, keys::kSpace);
    EXPECT_EQ(main().highlight_index, kView + 1);
  });
  EXPECT_FALSE(engine.menu_dispatch(kMain, {'v', 0x2F}));
  EXPECT_EQ(calls, (std::vector<HandlerId>{H::kMainView, H::kViewQuit}));
  EXPECT_EQ(current_in_view_quit, MenuId::kViewMenu);
  // The outer dispatch reports its own call, not the nested ones.
  EXPECT_TRUE(engine.menu_was_handled());
  EXPECT_FALSE(engine.menu_handler_result());
  EXPECT_EQ(engine.menu_current_descriptor(), kMain);
  EXPECT_EQ(engine.state().found_handler, H::kMainView);
}

TEST_F(MainMenuDispatch, UnboundHandlersDoNothing) {
  EXPECT_FALSE(engine.menu_dispatch(kMain, {'c', 0x2E}));
  EXPECT_TRUE(engine.menu_was_handled());
  EXPECT_EQ(main().highlight_index, 4);  // Copy is highlighted
}

TEST_F(MainMenuDispatch, ABindingReplacesAnEngineMove) {
  probe(H::kMainMore, true);
  EXPECT_TRUE(engine.menu_dispatch(kMain, keys::kM));
  EXPECT_EQ(main().highlight_index, kMore1);  // only the dispatch's own highlight
  engine.handlers.unbind(H::kMainMore);
  engine.menu_dispatch(kMain, keys::kM);
  EXPECT_EQ(main().highlight_index, kHelp2);
}

}  // namespace
}  // namespace crv::ui::testing
