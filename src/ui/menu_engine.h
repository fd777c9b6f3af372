#pragma once
// The menu and form engine: draws a descriptor on its screen line, moves its
// highlight, maps keys to entries and calls their handlers, and moves the
// focus between the fields of a form. One engine per computer; it owns the
// definition area, the handler table and the engine state. The state is saved
// before and restored after every handler call, so a handler may use the
// engine again on the same or another descriptor.

#include <optional>

#include "ui/console.h"
#include "ui/menu_definition_area.h"
#include "ui/menu_handlers.h"
#include "ui/menu_types.h"

namespace crv::ui {

struct MenuEngineState {
  MenuId current = MenuId::kCount;  // the descriptor being worked on
  int entry_position = 0;           // item position in its entry list
  int entry_index = 0;              // entry index (markers not counted)
  HandlerId found_handler = HandlerId::kNone;
  int column = 0;          // columns written by the draw in progress
  int child_start = 0;     // slot of the first child of the current form
  int child_position = 0;  // slot of the child being worked on
  bool handled = false;    // the last dispatch called a handler
  bool result = false;     // the last handler's result
};

struct ScreenPos {
  int row = 0;
  int col = 0;
  friend bool operator==(const ScreenPos&, const ScreenPos&) = default;
};

class MenuEngine {
 public:
  explicit MenuEngine(Console& console) : console_(console) {}
  MenuEngine(const MenuEngine&) = delete;
  MenuEngine& operator=(const MenuEngine&) = delete;

  DefinitionArea area;
  HandlerTable handlers;
  const MenuEngineState& state() const { return state_; }
  MenuDescriptor& operator[](MenuId id) { return area[id]; }

  // The 23 entry points. Results are the handler's result flag.
  bool menu_execute(MenuId d);
  bool menu_dispatch_own(MenuId d, platform::BiosKey key);
  bool menu_dispatch(MenuId d, platform::BiosKey key);
  void menu_next(MenuId d);
  void menu_previous(MenuId d);
  bool menu_find_key(MenuId d, platform::BiosKey key);
  void menu_reset_highlight(MenuId d);
  void form_reset(MenuId d);
  void menu_draw(MenuId d);
  void form_draw(MenuId d);
  std::optional<MenuId> form_active_field(MenuId form);
  void form_previous_group(MenuId form);
  void form_next_group(MenuId form);
  void form_next_field(MenuId form);
  void form_previous_field(MenuId form);
  void menu_clear_line(MenuId d);
  bool menu_was_handled() const { return state_.handled; }
  bool menu_handler_result() const { return state_.result; }
  void menu_next_page(MenuId d);
  void menu_previous_page(MenuId d);
  ScreenPos menu_entry_position(MenuId d, int entry_index);
  platform::BiosKey menu_highlight_key(MenuId d);
  MenuId menu_current_descriptor() const { return state_.current; }

  // Queries the screens use with the tables.
  int entry_count(MenuId d) const;
  int default_entry(MenuId d) const;
  bool entry_visible(MenuId d, int entry_index) const;
  const MenuItem* entry(MenuId d, int entry_index) const;

 private:
  bool dispatch(MenuId d, platform::BiosKey key, bool with_children);
  int page_of(MenuId d, int entry_index) const;  // -1 when there is no such entry
  int page_count(MenuId d) const;
  int first_entry_of_page(MenuId d, int page) const;
  int find_key(MenuId d, platform::BiosKey key) const;  // -1 when no entry has it
  void set_highlight(MenuDescriptor& d, int entry_index);
  bool call_routine(MenuId d, HandlerId h);
  bool run_builtin(MenuId d, HandlerId h);
  void deactivate(MenuId d);
  // Child slots: positions in the child list, -1 for none.
  int first_child_slot(const MenuDescriptor& form) const;
  int active_child_slot(MenuId form);
  int next_child_slot(const MenuDescriptor& form, int slot, bool* wrapped) const;
  int previous_child_slot(const MenuDescriptor& form, int slot) const;
  bool starts_group(const MenuDescriptor& form, int slot) const;
  void move_focus(MenuId form, int from_slot, int to_slot);

  Console& console_;
  MenuEngineState state_{};
};

}  // namespace crv::ui
