#pragma once
// Everything the file windows and the file commands work with on one
// computer, passed explicitly to every operation.

#include <cstdint>

#include "platform/dos_fs.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/text_screen.h"
#include "records/settings_record.h"
#include "ui/console.h"
#include "ui/input.h"
#include "ui/menu_engine.h"
#include "windows/main_screen.h"
#include "windows/window_link.h"
#include "windows/window_model.h"

namespace crv::windows {

struct WindowContext {
  platform::TextScreen& screen;
  platform::Keyboard& keyboard;
  platform::DosFs& fs;
  records::SettingsRecord& settings;  // the live record
  ui::Console& console;
  ui::Input& input;
  ui::MenuEngine& menus;
  MainScreen& shell;
  WindowModel& model;
  WindowLink& link;
  uint8_t& pending_operation;
  platform::CountryInfo country{};
  uint8_t dos_major = 5;

  bool remote_mode() const { return settings.right_window_local == 0; }
  // The current window is the right one and shows the other computer.
  bool current_is_remote() const { return model.right_current && remote_mode(); }
  uint8_t normal_attr() const {
    return static_cast<uint8_t>(settings.background_color | settings.lolight_color);
  }
  uint8_t highlight_attr() const {
    return static_cast<uint8_t>(settings.background_color | settings.hilight_color);
  }
};

}  // namespace crv::windows
