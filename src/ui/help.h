#pragma once
// The help screens: every menu bar's Help entry replaces the screen with the
// pages of its own help sequence (ui/tables/help_pages.h), one page at a
// time, then hands the screen back to its caller for a redraw.

#include <cstdint>

#include "ui/console.h"
#include "ui/help_control.h"
#include "ui/input.h"

namespace crv::ui {

enum class HelpSequence : uint8_t { kMainScreen, kBatchEdit, kZtree, kOptions, kView };

inline constexpr const char* kHelpContinuePrompt =
    "^{Press any key to continue, [Esc] to quit...^}";
inline constexpr int kHelpContinueRow = 24;
inline constexpr int kHelpContinueCol = 20;
inline constexpr const char* kHelpQuitPrompt = "^{Press any key to quit Help.^}";
inline constexpr int kHelpQuitRow = 24;
inline constexpr int kHelpQuitCol = 27;

class HelpScreens {
 public:
  HelpScreens(Console& console, Input& input, ControlHold& hold)
      : console_(console), input_(input), hold_(hold) {}

  // Shows the sequence from its first page: any key turns the page, Esc on a
  // page that has a successor ends at once. The other computer is released
  // afterwards only for the main screen's help; the other screens hold it
  // themselves until they are left. Returns the redraw request (always set).
  bool show_help(HelpSequence sequence);
  // The main menu's Help entry, ready to bind to HandlerId::kMainHelp; the
  // other screens call show_help from their own Help handlers and redraw.
  bool main_screen_help() { return show_help(HelpSequence::kMainScreen); }

 private:
  Console& console_;
  Input& input_;
  ControlHold& hold_;
};

}  // namespace crv::ui
