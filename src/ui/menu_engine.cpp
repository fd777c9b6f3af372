#include "ui/menu_engine.h"

#include <algorithm>

namespace crv::ui {

namespace {

// One blank in LoLight that moves the cursor: the gap after a title or entry.
void put_blank_on(Console& console) {
  console.set_colour(Colour::kLoLight);
  console.put_char(' ');
}

bool is_entry(const MenuItem& item) { return item.kind == ItemKind::kEntry; }

bool key_matches(const MenuItem& item, platform::BiosKey key) {
  return is_entry(item) && item.key != kNoKey && item.key == key;
}

// Calls `fn(entry_index, item_position, page)` for every entry in list order;
// stops when it returns true.
template <class Fn>
void for_each_entry(const MenuDescriptor& d, Fn fn) {
  // Entry indexes skip page breaks and default marks, item positions do not: in entry, page break,
  // entry the second entry has index 1, position 2 and page 1.
  int index = 0;
  int page = 0;
  for (int pos = 0; pos < static_cast<int>(d.items.size()); ++pos) {
    const MenuItem& item = d.items[static_cast<size_t>(pos)];
    if (item.kind == ItemKind::kPageBreak) {
      ++page;
    } else if (is_entry(item)) {
      if (fn(index, pos, page)) return;
      ++index;
    }
  }
}

}  // namespace

// ---- Queries ---------------------------------------------------------------

int MenuEngine::entry_count(MenuId d) const {
  return static_cast<int>(std::count_if(area[d].items.begin(), area[d].items.end(), is_entry));
}

int MenuEngine::default_entry(MenuId d) const {
  int last = -1;
  for (const MenuItem& item : area[d].items) {
    // The mark stands after the entry it names: two entries and then the mark give 1. A mark ahead
    // of the entries, or none at all, gives 0.
    if (item.kind == ItemKind::kDefaultMark) return std::max(last, 0);
    if (is_entry(item)) ++last;
  }
  return 0;
}

const MenuItem* MenuEngine::entry(MenuId d, int entry_index) const {
  const MenuItem* found = nullptr;
  for_each_entry(area[d], [&](int index, int pos, int) {
    if (index != entry_index) return false;
    found = &area[d].items[static_cast<size_t>(pos)];
    return true;
  });
  return found;
}

bool MenuEngine::entry_visible(MenuId d, int entry_index) const {
  const MenuItem* item = entry(d, entry_index);
  if (item == nullptr) return false;
  // An entry with empty text is hidden but its key still works. A custom-drawn descriptor's
  // entries count as visible whatever their text.
  return area[d].custom_draw != HandlerId::kNone || area.entry_text(*item)[0] != '\0';
}

int MenuEngine::page_of(MenuId d, int entry_index) const {
  int found = -1;
  for_each_entry(area[d], [&](int index, int, int page) {
    if (index != entry_index) return false;
    found = page;
    return true;
  });
  return found;
}

int MenuEngine::page_count(MenuId d) const {
  return 1 + static_cast<int>(std::count_if(
                 area[d].items.begin(), area[d].items.end(),
                 [](const MenuItem& item) { return item.kind == ItemKind::kPageBreak; }));
}

int MenuEngine::first_entry_of_page(MenuId d, int page) const {
  int found = -1;
  for_each_entry(area[d], [&](int index, int, int p) {
    // Not an exact match: if the page holds no entries, the first entry of a later page is
    // returned, or -1 when there is none.
    if (p < page) return false;
    found = index;
    return true;
  });
  return found;
}

// The page that holds the highlight is searched first, then every entry from
// entry 0, so that a key present on two pages finds the one on screen.
int MenuEngine::find_key(MenuId d, platform::BiosKey key) const {
  const MenuDescriptor& desc = area[d];
  int found = -1;
  int page = page_of(d, desc.highlight_index);
  if (page >= 0) {
    for_each_entry(desc, [&](int index, int pos, int p) {
      if (p != page || !key_matches(desc.items[static_cast<size_t>(pos)], key)) return false;
      found = index;
      return true;
    });
  }
  if (found < 0) {
    for_each_entry(desc, [&](int index, int pos, int) {
      if (!key_matches(desc.items[static_cast<size_t>(pos)], key)) return false;
      found = index;
      return true;
    });
  }
  return found;
}

void MenuEngine::set_highlight(MenuDescriptor& d, int entry_index) {
  d.highlight_index = static_cast<uint8_t>(entry_index);
  // A direct write to highlight_index would leave the linked byte behind, so the engine's changes
  // go through here.
  if (d.linked_byte != nullptr) *d.linked_byte = d.highlight_index;
}

// ---- Handler calls -----------------------------------------------------------

bool MenuEngine::call_routine(MenuId d, HandlerId h) {
  // Handlers may call back into the engine and overwrite state_. The copy gives the caller its own
  // current descriptor and found entry back, and also discards what a built-in move recorded.
  const MenuEngineState saved = state_;
  bool result = false;
  if (HandlerBinding binding = handlers.binding(h)) {
    result = binding.fn(binding.ctx);
  } else {
    result = run_builtin(d, h);
  }
  state_ = saved;
  return result;
}

// The engine's own moves, run on the descriptor that holds the entry.
bool MenuEngine::run_builtin(MenuId d, HandlerId h) {
  switch (h) {
    case HandlerId::kMenuNext:
    case HandlerId::kMainMore:
      menu_next(d);
      return false;
    case HandlerId::kMenuPrevious:
      menu_previous(d);
      return false;
    case HandlerId::kMenuExecute:
      return menu_execute(d);
    case HandlerId::kFormNextField:
      form_next_field(d);
      return false;
    case HandlerId::kFormPreviousField:
      form_previous_field(d);
      return false;
    case HandlerId::kFormNextGroup:
      form_next_group(d);
      return false;
    case HandlerId::kFormPreviousGroup:
      form_previous_group(d);
      return false;
    case HandlerId::kFieldNextValue:
      menu_next(d);
      return menu_execute(d);
    case HandlerId::kFieldPreviousValue:
      menu_previous(d);
      return menu_execute(d);
    default:
      return false;  // not bound yet: nothing to do
  }
}

// ---- Entry points ------------------------------------------------------------

bool MenuEngine::menu_execute(MenuId d) {
  state_.current = d;
  const MenuItem* item = entry(d, area[d].highlight_index);
  if (item == nullptr) return false;
  state_.found_handler = item->handler;
  state_.result = call_routine(d, item->handler);
  return state_.result;
}

bool MenuEngine::menu_dispatch_own(MenuId d, platform::BiosKey key) {
  return dispatch(d, key, false);
}

bool MenuEngine::menu_dispatch(MenuId d, platform::BiosKey key) { return dispatch(d, key, true); }

bool MenuEngine::dispatch(MenuId d, platform::BiosKey key, bool with_children) {
  state_.current = d;
  if (with_children && area[d].has_children) {
    int slot = active_child_slot(d);
    if (slot >= 0) {
      state_.child_position = slot;
      bool result = dispatch(area[d].children[static_cast<size_t>(slot)].id, key, true);
      if (state_.handled) return result;
      state_.current = d;
    }
  }

  key.ch = upper_case(key.ch);
  int found = find_key(d, key);
  if (found < 0) {
    state_.handled = false;
    return false;
  }
  MenuDescriptor& desc = area[d];
  HandlerId handler = entry(d, found)->handler;
  state_.entry_index = found;
  state_.found_handler = handler;

  int shown = -1;  // the entry to highlight before the call
  if (entry_visible(d, found)) {
    shown = found;
  } else {
    // A hidden key that shares its handler with a visible entry moves the
    // highlight there first (Esc shows Quit before Quit asks).
    for_each_entry(desc, [&](int index, int pos, int) {
      if (desc.items[static_cast<size_t>(pos)].handler != handler || !entry_visible(d, index)) {
        return false;
      }
      shown = index;
      return true;
    });
  }
  if (shown >= 0) {
    set_highlight(desc, shown);
    menu_draw(d);
  }

  bool result = call_routine(d, handler);
  state_.handled = true;
  state_.result = result;
  return result;
}

void MenuEngine::menu_next(MenuId d) {
  state_.current = d;
  int n = entry_count(d);
  int i = area[d].committed_index;
  // Starts from the entry last drawn and tries each entry once, the start itself last: with 4
  // entries and 1 hidden, 0 goes to 2 and 3 goes to 0. With none visible, the highlight and the
  // screen stay as they are.
  for (int step = 0; step < n; ++step) {
    i = (i + 1 >= n) ? 0 : i + 1;
    if (entry_visible(d, i)) {
      set_highlight(area[d], i);
      menu_draw(d);
      return;
    }
  }
}

void MenuEngine::menu_previous(MenuId d) {
  state_.current = d;
  int n = entry_count(d);
  int i = area[d].committed_index;
  for (int step = 0; step < n; ++step) {
    i = (i == 0 || i >= n) ? n - 1 : i - 1;
    if (entry_visible(d, i)) {
      set_highlight(area[d], i);
      // menu_draw leaves committed_index alone when a custom routine draws, so the step is
      // recorded here.
      area[d].committed_index = static_cast<uint8_t>(i);
      menu_draw(d);
      return;
    }
  }
}

bool MenuEngine::menu_find_key(MenuId d, platform::BiosKey key) {
  state_.current = d;
  key.ch = upper_case(key.ch);
  int found = find_key(d, key);
  if (found < 0) return false;
  set_highlight(area[d], found);
  return true;
}

void MenuEngine::menu_reset_highlight(MenuId d) {
  state_.current = d;
  set_highlight(area[d], default_entry(d));
  menu_draw(d);
}

void MenuEngine::form_reset(MenuId d) {
  state_.current = d;
  MenuDescriptor& form = area[d];
  // Each child has its whole subtree deactivated, so that no old focus survives when the first
  // child is made active below. Only direct children get their highlight reset.
  for (size_t slot = 0; slot < form.children.size(); ++slot) {
    if (form.children[slot].kind != SlotKind::kChild) continue;
    state_.child_position = static_cast<int>(slot);
    MenuId c = form.children[slot].id;
    deactivate(c);
    menu_reset_highlight(c);
  }
  int first = first_child_slot(form);
  if (first >= 0) {
    MenuId c = form.children[static_cast<size_t>(first)].id;
    area[c].active = 1;
    menu_draw(c);
  }
  menu_reset_highlight(d);
}

void MenuEngine::menu_draw(MenuId d) {
  state_.current = d;
  MenuDescriptor& desc = area[d];
  if (desc.custom_draw != HandlerId::kNone) {
    // A custom routine replaces everything below, including the visibility check, the line width
    // and the commit of the highlight.
    call_routine(d, desc.custom_draw);
    return;
  }

  // Keep the highlight on a visible entry.
  int highlight = desc.highlight_index;
  // A highlight on a hidden or absent entry falls back on the entry last drawn, and if that is
  // hidden too, on the default.
  if (!entry_visible(d, highlight)) {
    if (entry_visible(d, desc.committed_index)) {
      highlight = desc.committed_index;
    } else {
      highlight = default_entry(d);
      desc.committed_index = static_cast<uint8_t>(highlight);
    }
  }
  set_highlight(desc, highlight);
  int page = page_of(d, highlight);
  // Reached only by a descriptor without entries, since a visible entry and the default of a
  // non-empty list both have a page. Page 0 then leaves just the title to draw.
  if (page < 0) {
    highlight = default_entry(d);
    set_highlight(desc, highlight);
    page = std::max(page_of(d, highlight), 0);
  }

  console_.set_cursor(desc.row, desc.col);
  state_.column = 0;
  if (desc.title[0] != '\0') {
    bool reverse = desc.active != 0 && (desc.flags & kFlagTitleNeverReverse) == 0;
    console_.print_text(desc.title, reverse ? Colour::kReverse : Colour::kLoLight);
    state_.column += text_width(desc.title);
    put_blank_on(console_);
    ++state_.column;
  }
  // title_width is a minimum that includes the gap: a title 5 wide with title_width 10 is at
  // column 6 after its gap and gets 4 more blanks.
  while (state_.column < desc.title_width) {
    put_blank_on(console_);
    ++state_.column;
  }

  for_each_entry(desc, [&](int index, int pos, int p) {
    if (p < page) return false;
    if (p > page) return true;
    if (!entry_visible(d, index)) return false;
    const char* text = area.entry_text(desc.items[static_cast<size_t>(pos)]);
    bool reverse = index == highlight && (desc.flags & kFlagHighlightNotReverse) == 0;
    state_.entry_index = index;
    console_.print_text(text, reverse ? Colour::kReverse : Colour::kLoLight);
    state_.column += text_width(text);
    put_blank_on(console_);
    ++state_.column;
    return false;
  });

  // A shorter line than before erases the rest of the widest one.
  if (state_.column < desc.line_width) {
    // After a line of 30 columns, one of 22 writes 8 blanks; line_width keeps the 30, as it only
    // grows here.
    console_.put_blanks(desc.line_width - state_.column);
  } else if (state_.column > desc.line_width) {
    desc.line_width = static_cast<uint8_t>(std::min(state_.column, 255));
  }
  desc.committed_index = desc.highlight_index;
}

void MenuEngine::form_draw(MenuId d) {
  // By position: a child's routine may rewrite the slots while they are drawn.
  for (size_t slot = 0; slot < area[d].children.size(); ++slot) {
    const ChildSlot c = area[d].children[slot];
    if (c.kind == SlotKind::kChild) form_draw(c.id);
  }
  menu_draw(d);
}

std::optional<MenuId> MenuEngine::form_active_field(MenuId form) {
  state_.current = form;
  // Not a plain query: a form with no active child gets its first one activated, without a redraw.
  int slot = active_child_slot(form);
  if (slot < 0) return std::nullopt;
  return area[form].children[static_cast<size_t>(slot)].id;
}

void MenuEngine::form_next_field(MenuId form) {
  state_.current = form;
  int from = active_child_slot(form);
  if (from < 0) return;
  move_focus(form, from, next_child_slot(area[form], from, nullptr));
}

void MenuEngine::form_previous_field(MenuId form) {
  state_.current = form;
  int from = active_child_slot(form);
  if (from < 0) return;
  move_focus(form, from, previous_child_slot(area[form], from));
}

void MenuEngine::form_next_group(MenuId form) {
  state_.current = form;
  int from = active_child_slot(form);
  if (from < 0) return;
  const MenuDescriptor& desc = area[form];
  int to = from;
  for (size_t guard = 0; guard <= desc.children.size(); ++guard) {
    bool wrapped = false;
    to = next_child_slot(desc, to, &wrapped);
    // With slots child, child, separator, child, child, slot 0 goes past 1 to 3, which follows the
    // separator; slot 3 goes past 4 and wraps to 0. The first child has no separator before it, so
    // the wrap stands in for one.
    if (wrapped || starts_group(desc, to)) break;
  }
  move_focus(form, from, to);
}

void MenuEngine::form_previous_group(MenuId form) {
  state_.current = form;
  int from = active_child_slot(form);
  if (from < 0) return;
  const MenuDescriptor& desc = area[form];
  int first = first_child_slot(desc);
  int to = previous_child_slot(desc, from);
  for (size_t guard = 0; guard <= desc.children.size(); ++guard) {
    // In the five slots of the form_next_group example, 4 goes to 3, the start of its own group; 3
    // goes past 1 to 0; and 0 wraps to 4 and on to 3.
    if (to == first || starts_group(desc, to)) break;
    to = previous_child_slot(desc, to);
  }
  move_focus(form, from, to);
}

void MenuEngine::menu_clear_line(MenuId d) {
  state_.current = d;
  console_.set_cursor(area[d].row, area[d].col);
  console_.put_blanks(area[d].line_width);
}

void MenuEngine::menu_next_page(MenuId d) {
  state_.current = d;
  int pages = page_count(d);
  int page = std::max(page_of(d, area[d].committed_index), 0);
  // Pages without a visible entry are passed over, and the last step comes back to the starting
  // page: with 3 pages, page 2 tries 0, 1 and then 2.
  for (int step = 1; step <= pages; ++step) {
    int target = (page + step) % pages;
    int found = -1;
    for_each_entry(area[d], [&](int index, int, int p) {
      if (p != target || !entry_visible(d, index)) return false;
      found = index;
      return true;
    });
    if (found >= 0) {
      set_highlight(area[d], found);
      menu_draw(d);
      return;
    }
  }
}

void MenuEngine::menu_previous_page(MenuId d) {
  state_.current = d;
  int n = entry_count(d);
  int page = std::max(page_of(d, area[d].committed_index), 0);
  int i = std::max(first_entry_of_page(d, page), 0);
  for (int step = 0; step < n; ++step) {
    // Walks back from the first entry of the page, so it lands on the last visible entry before
    // it, not on the first of that page. With entries 0 to 3 and 4 to 6 on two pages, 5 goes to 3,
    // and 2 wraps to 6.
    i = (i == 0) ? n - 1 : i - 1;
    if (entry_visible(d, i)) {
      set_highlight(area[d], i);
      menu_draw(d);
      return;
    }
  }
}

ScreenPos MenuEngine::menu_entry_position(MenuId d, int entry_index) {
  state_.current = d;
  const MenuDescriptor& desc = area[d];
  // Must add up columns just as menu_draw does. A title 5 wide gives 6, title_width 10 raises it
  // to 10, and visible entries 4 and 6 wide before the wanted one make it 10 + 5 + 7 = 22.
  int column = desc.title[0] != '\0' ? text_width(desc.title) + 1 : 0;
  column = std::max(column, static_cast<int>(desc.title_width));
  int page = page_of(d, entry_index);
  for_each_entry(desc, [&](int index, int pos, int p) {
    if (index >= entry_index) return true;
    if (p == page && entry_visible(d, index)) {
      column += text_width(area.entry_text(desc.items[static_cast<size_t>(pos)])) + 1;
    }
    return false;
  });
  return {desc.row, desc.col + column};
}

platform::BiosKey MenuEngine::menu_highlight_key(MenuId d) {
  state_.current = d;
  const MenuItem* item = entry(d, area[d].highlight_index);
  return item == nullptr ? kNoKey : item->key;
}

// ---- Child lists ---------------------------------------------------------------

void MenuEngine::deactivate(MenuId d) {
  area[d].active = 0;
  for (const ChildSlot& slot : area[d].children) {
    if (slot.kind == SlotKind::kChild) deactivate(slot.id);
  }
}

int MenuEngine::first_child_slot(const MenuDescriptor& form) const {
  for (size_t slot = 0; slot < form.children.size(); ++slot) {
    if (form.children[slot].kind == SlotKind::kChild) return static_cast<int>(slot);
  }
  return -1;
}

// The first child whose `active` is set; when none is, the first child
// becomes active.
int MenuEngine::active_child_slot(MenuId form) {
  MenuDescriptor& desc = area[form];
  if (!desc.has_children) return -1;
  state_.child_start = first_child_slot(desc);
  for (size_t slot = 0; slot < desc.children.size(); ++slot) {
    const ChildSlot& c = desc.children[slot];
    if (c.kind == SlotKind::kChild && area[c.id].active != 0) return static_cast<int>(slot);
  }
  if (state_.child_start >= 0) {
    area[desc.children[static_cast<size_t>(state_.child_start)].id].active = 1;
  }
  return state_.child_start;
}

int MenuEngine::next_child_slot(const MenuDescriptor& form, int slot, bool* wrapped) const {
  int n = static_cast<int>(form.children.size());
  // At most n steps, so a lone child is found again and a list without children still ends.
  for (int step = 0; step < n; ++step) {
    ++slot;
    if (slot >= n) {
      slot = 0;
      if (wrapped != nullptr) *wrapped = true;
    }
    if (form.children[static_cast<size_t>(slot)].kind == SlotKind::kChild) return slot;
  }
  return slot;
}

int MenuEngine::previous_child_slot(const MenuDescriptor& form, int slot) const {
  int n = static_cast<int>(form.children.size());
  for (int step = 0; step < n; ++step) {
    slot = (slot <= 0) ? n - 1 : slot - 1;
    if (form.children[static_cast<size_t>(slot)].kind == SlotKind::kChild) return slot;
  }
  return slot;
}

bool MenuEngine::starts_group(const MenuDescriptor& form, int slot) const {
  // Slot 0 never starts a group here; the group moves find it by the wrap or as the first child.
  return slot > 0 && form.children[static_cast<size_t>(slot - 1)].kind == SlotKind::kGroupSeparator;
}

void MenuEngine::move_focus(MenuId form, int from_slot, int to_slot) {
  const MenuDescriptor& desc = area[form];
  MenuId from = desc.children[static_cast<size_t>(from_slot)].id;
  MenuId to = desc.children[static_cast<size_t>(to_slot)].id;
  // The old field is cleared and drawn before the new one is set, so when both are the same slot
  // the field still ends up active. Each menu_draw points state_.current at the child it draws,
  // hence the return to the form below.
  area[from].active = 0;
  menu_draw(from);
  area[to].active = 1;
  menu_draw(to);
  state_.current = form;
  state_.child_position = to_slot;
}

}  // namespace crv::ui
