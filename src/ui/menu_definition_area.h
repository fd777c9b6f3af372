#pragma once
// The definition area: every descriptor of the program in writable form,
// built from the constant tables when a computer starts. The program writes
// into it at run time: indexes before a draw, titles, entry texts and child
// slots. One area per computer; it is neither copied nor moved, so that
// pointers into it (linked bytes, run-time texts) stay valid.

#include <array>
#include <cstdint>
#include <vector>

#include "ui/menu_types.h"

namespace crv::ui {

struct MenuItem {
  ItemKind kind = ItemKind::kEntry;
  const char* text = "";  // ignored while text_slot is set
  platform::BiosKey key = kNoKey;
  HandlerId handler = HandlerId::kNone;
  TextSlot text_slot = TextSlot::kNone;
};

struct MenuDescriptor {
  MenuId id = MenuId::kCount;
  uint8_t committed_index = 0;  // the highlight as last drawn
  uint8_t highlight_index = 0;  // for a choice field: its value
  uint8_t line_width = 1;       // widest line drawn so far
  uint8_t active = 0;           // non-zero while the form's active field
  uint8_t flags = 0;
  uint8_t* linked_byte = nullptr;  // receives every new highlight_index
  HandlerId custom_draw = HandlerId::kNone;
  uint8_t row = 0;
  uint8_t col = 0;
  const char* title = "";
  uint8_t title_width = 0;
  bool has_children = false;
  std::vector<ChildSlot> children;
  std::vector<MenuItem> items;  // entries, page breaks and default marks
};

class DefinitionArea {
 public:
  DefinitionArea();
  DefinitionArea(const DefinitionArea&) = delete;
  DefinitionArea& operator=(const DefinitionArea&) = delete;

  MenuDescriptor& operator[](MenuId id) { return descriptors_[static_cast<size_t>(id)]; }
  const MenuDescriptor& operator[](MenuId id) const {
    return descriptors_[static_cast<size_t>(id)];
  }

  // A run-time text buffer (kTextSlotSize bytes, NUL-terminated).
  char* text(TextSlot slot) { return texts_[static_cast<size_t>(slot)].data(); }
  const char* text(TextSlot slot) const { return texts_[static_cast<size_t>(slot)].data(); }
  // Fill a run-time text, cut to its buffer.
  void set_text(TextSlot slot, const char* value);

  // The text an entry shows: its run-time buffer or its own text.
  const char* entry_text(const MenuItem& item) const {
    return item.text_slot == TextSlot::kNone ? item.text : text(item.text_slot);
  }

 private:
  void install(const DescriptorDef& def);

  std::array<MenuDescriptor, kMenuCount> descriptors_{};
  std::array<std::array<char, kTextSlotSize>, kTextSlotCount> texts_{};
};

}  // namespace crv::ui
