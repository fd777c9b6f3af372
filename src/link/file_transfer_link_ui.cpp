/*
 * Puts link messages on the console as plain text.
 */
#include "link/file_transfer_link_ui.h"

namespace crv::link {

void ConsoleLinkUi::write_tty(std::string_view text) {
  const bool was = console_.markup_off;
  // Restoring the saved value, not false, keeps markup off for a caller that had it off.
  console_.markup_off = true;
  console_.print_text(text, ui::Colour::kLoLight);
  console_.markup_off = was;
}

void ConsoleLinkUi::write_at(int row, int col, std::string_view text) {
  console_.set_cursor(row, col);
  write_tty(text);
}

void ConsoleLinkUi::invalidate_remote_listing() {
  model_.listing.put_marker(windows::Half::kRight, 0, windows::kNoListing);
}

}  // namespace crv::link
