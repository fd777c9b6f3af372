/*
 * Steps through the pages of one help sequence on a cleared screen and waits for a key after each,
 * until the last page is read or Esc is pressed.
 */
#include "ui/help.h"

#include "ui/tables/help_pages.h"

namespace crv::ui {

bool HelpScreens::show_help(HelpSequence sequence) {
  // Help goes on even when the other computer does not answer.
  hold_.take_control();
  const auto pages = tables::help_pages(sequence);
  for (size_t i = 0; i < pages.size() && pages[i][0] != '\0'; ++i) {
    console_.clear_screen();
    console_.print_text(pages[i], Colour::kLoLight);
    // An empty page ends the sequence as the end of the list does, so the page before it gets the
    // quit prompt.
    const bool last = i + 1 == pages.size() || pages[i + 1][0] == '\0';
    if (last) {
      console_.set_cursor(kHelpQuitRow, kHelpQuitCol);
      console_.print_text(kHelpQuitPrompt, Colour::kLoLight);
      input_.read_key();
      break;
    }
    console_.set_cursor(kHelpContinueRow, kHelpContinueCol);
    console_.print_text(kHelpContinuePrompt, Colour::kLoLight);
    if (input_.read_key().ch == kKeyEsc) break;
  }
  console_.clear_screen();
  if (sequence == HelpSequence::kMainScreen) hold_.release_control();
  return true;
}

}  // namespace crv::ui
