#include "ui/menu_definition_area.h"

#include <cstring>
#include <stdexcept>

#include "ui/tables/all_tables.h"

namespace crv::ui {

DefinitionArea::DefinitionArea() {
  for (const DescriptorDef& def : tables::all_descriptor_defs()) install(def);
  for (const MenuDescriptor& d : descriptors_) {
    // A descriptor holds kCount until install gives it its id, so kCount here means that no table
    // defined it.
    if (d.id == MenuId::kCount) throw std::logic_error("descriptor missing from the tables");
  }
  set_text(TextSlot::kCopyCursorName, "            ");
  set_text(TextSlot::kEraseCursorName, "            ");
  set_text(TextSlot::kPortAddress, "03F8h");
  set_text(TextSlot::kCopyDate, "01-31-80");
}

void DefinitionArea::install(const DescriptorDef& def) {
  MenuDescriptor& d = (*this)[def.id];
  d.id = def.id;
  d.flags = def.flags;
  d.custom_draw = def.custom_draw;
  d.row = def.row;
  d.col = def.col;
  d.title = def.title;
  d.title_width = def.title_width;
  d.has_children = !def.children.empty();
  d.children.assign(def.children.begin(), def.children.end());
  d.items.clear();
  d.items.reserve(def.entries.size());
  for (const EntryDef& e : def.entries) {
    d.items.push_back({.kind = e.kind,
                       .text = e.text,
                       .key = e.key,
                       .handler = e.handler,
                       .text_slot = e.text_slot});
  }
  // A descriptor first opens on its default entry: the one before the
  // default mark, entry 0 without a mark.
  int entries_before = 0;
  for (const EntryDef& e : def.entries) {
    if (e.kind == ItemKind::kDefaultMark) {
      const auto first = static_cast<uint8_t>(entries_before > 0 ? entries_before - 1 : 0);
      d.highlight_index = first;
      d.committed_index = first;
      break;
    }
    if (e.kind == ItemKind::kEntry) ++entries_before;
  }
}

void DefinitionArea::set_text(TextSlot slot, const char* value) {
  auto& buffer = texts_[static_cast<size_t>(slot)];
  size_t n = std::strlen(value);
  // A longer value is cut to leave one byte for the NUL.
  if (n > buffer.size() - 1) n = buffer.size() - 1;
  std::memcpy(buffer.data(), value, n);
  buffer[n] = '\0';
}

}  // namespace crv::ui
