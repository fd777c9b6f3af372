#pragma once
// The building blocks of the menu and form definitions: keys, entries with
// their page breaks and default marks, child slots, and the constant form in
// which every table is written (DescriptorDef). The definition area turns the
// constant tables into the writable descriptors the engine works on.

#include <cstdint>
#include <span>

#include "platform/bios_key.h"
#include "ui/tables/handler_ids.h"
#include "ui/tables/menu_ids.h"

namespace crv::ui {

// Entries store a key with its upper-case character; dispatch upper-cases a
// to z before matching. The key record of an entry that has no hotkey never
// matches a key.
inline constexpr platform::BiosKey kNoKey{0, 0};

// Run-time texts that live in the definition area itself, for entries whose
// text the program fills in (the cursor item of the Copy and Erase choices,
// the Options port address and copy date).
enum class TextSlot : uint8_t {
  kNone,
  kCopyCursorName,
  kEraseCursorName,
  kPortAddress,
  kCopyDate,
  kCount,
};
inline constexpr int kTextSlotCount = static_cast<int>(TextSlot::kCount);
// Room for the longest run-time text (a 12-character name) and its NUL.
inline constexpr int kTextSlotSize = 13;

enum class ItemKind : uint8_t {
  kEntry,        // text, key, handler
  kPageBreak,    // the entries after it form the next page
  kDefaultMark,  // the entry just before it is the default entry
};

// One item of an entry list. An empty text makes the entry hidden: a
// keyboard shortcut that is never drawn.
struct EntryDef {
  ItemKind kind = ItemKind::kEntry;
  const char* text = "";
  platform::BiosKey key = kNoKey;
  HandlerId handler = HandlerId::kNone;
  TextSlot text_slot = TextSlot::kNone;  // when set, the text is that run-time buffer
};

inline constexpr EntryDef kPageBreak{.kind = ItemKind::kPageBreak};
inline constexpr EntryDef kDefaultMark{.kind = ItemKind::kDefaultMark};

enum class SlotKind : uint8_t {
  kChild,           // a child descriptor
  kEmpty,           // an empty slot, skipped (a field taken out of the form)
  kGroupSeparator,  // the next child starts a new group
  kSkip,            // skipped
};

struct ChildSlot {
  SlotKind kind = SlotKind::kEmpty;
  MenuId id = MenuId::kCount;
  friend constexpr bool operator==(const ChildSlot&, const ChildSlot&) = default;
};

constexpr ChildSlot child(MenuId id) { return {.kind = SlotKind::kChild, .id = id}; }
inline constexpr ChildSlot kEmptySlot{.kind = SlotKind::kEmpty};
inline constexpr ChildSlot kGroupSeparator{.kind = SlotKind::kGroupSeparator};

// Descriptor flag bits.
inline constexpr uint8_t kFlagTitleNeverReverse = 0x01;
inline constexpr uint8_t kFlagHighlightNotReverse = 0x02;

// A descriptor as written in a table. Tables start with both indexes 0 and a
// line width of 1; the position is row and column from 0.
struct DescriptorDef {
  MenuId id = MenuId::kCount;
  uint8_t row = 0;
  uint8_t col = 0;
  const char* title = "";
  uint8_t title_width = 0;
  uint8_t flags = 0;
  HandlerId custom_draw = HandlerId::kNone;
  std::span<const EntryDef> entries{};
  std::span<const ChildSlot> children{};  // empty: a plain menu or field
};

// Width of a text on the screen: every character but "^", "{" and "}", so
// the highlight markup takes no columns.
constexpr int text_width(const char* text) {
  int width = 0;
  for (; *text != '\0'; ++text) {
    if (*text != '^' && *text != '{' && *text != '}') ++width;
  }
  return width;
}

}  // namespace crv::ui
