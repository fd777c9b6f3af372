#pragma once
// The block protocol's screen and keyboard needs met on the console of one
// computer, with the effects of an Esc in a time-out report on its windows
// and on its copy.

#include "commands/copy_state.h"
#include "link/link_ui.h"
#include "platform/keyboard.h"
#include "ui/console.h"
#include "windows/window_model.h"

namespace crv::link {

class ConsoleLinkUi final : public LinkUi {
 public:
  ConsoleLinkUi(ui::Console& console, platform::Keyboard& keyboard, windows::WindowModel& model,
                commands::CopyState& copy)
      : console_(console), keyboard_(keyboard), model_(model), copy_(copy) {}

  void write_tty(std::string_view text) override;
  void write_at(int row, int col, std::string_view text) override;
  std::optional<platform::BiosKey> peek_key() override { return keyboard_.peek(); }
  platform::BiosKey read_key() override { return keyboard_.read(); }
  int key_descriptor() override { return keyboard_.wake_descriptor(); }
  void invalidate_remote_listing() override;
  void set_copy_aborted(uint8_t value) override { copy_.copy_aborted = value; }
  void set_cursor_moved_and_listing_changed() override {
    model_.cursor_moved = true;
    model_.listing_changed = true;
  }

 private:
  ui::Console& console_;
  platform::Keyboard& keyboard_;
  windows::WindowModel& model_;
  commands::CopyState& copy_;
};

}  // namespace crv::link
