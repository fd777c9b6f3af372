// Properties every definition table must have: widths the screens are laid
// out for, hotkeys marked in their texts, one key per page, the hidden keys
// of bars and fields.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/bios_key.h"
#include "ui/menu_definition_area.h"
#include "ui/tables/all_tables.h"
#include "ui/tables/main_menu.h"

namespace crv::ui {
namespace {

namespace keys = platform::keys;

// Width of one page of entries with a blank after each, as the draw counts.
constexpr int page_width(std::span<const EntryDef> entries, int page) {
  int width = 0;
  int p = 0;
  for (const EntryDef& e : entries) {
    // A page break only moves the count on; it adds no width itself.
    if (e.kind == ItemKind::kPageBreak) ++p;
    if (e.kind == ItemKind::kEntry && p == page && e.text[0] != '\0') {
      // The hotkey marks take no cells, so Help counts 4 and its blank makes 5. Entries with an
      // empty text are skipped, as they would otherwise add a blank each.
      width += text_width(e.text) + 1;
    }
  }
  return width;
}
// The twelve words of page one have 66 cells and twelve blanks make 78; page two has 65 cells in
// eleven words, which gives 76. A changed text that alters either width stops the build.
static_assert(page_width(tables::kMainMenuEntries, 0) == 78);
static_assert(page_width(tables::kMainMenuEntries, 1) == 76);

// Bars sit on the message line or the menu bar; fields above them.
bool is_bar(const DescriptorDef& d) { return d.row >= 23; }

// Looks through all pages and includes entries without a text, which is how the hidden keys of
// bars and fields are found.
bool has_key(const DescriptorDef& d, platform::BiosKey key) {
  for (const EntryDef& e : d.entries) {
    if (e.kind == ItemKind::kEntry && e.key == key) return true;
  }
  return false;
}

TEST(MenuTables, LetterAndDigitHotkeysAreMarkedInTheirTexts) {
  for (const DescriptorDef& d : tables::all_descriptor_defs()) {
    for (const EntryDef& e : d.entries) {
      if (e.kind != ItemKind::kEntry || e.text[0] == '\0' || e.key == kNoKey) continue;
      std::string text = e.text;
      // The character of the key must stand in the text exactly as stored, case included: a key
      // with C needs ^{C^} somewhere in its entry.
      std::string mark = std::string("^{") + static_cast<char>(e.key.ch) + "^}";
      EXPECT_NE(text.find(mark), std::string::npos) << text;
    }
  }
}

TEST(MenuTables, NoKeyTwiceOnOnePage) {
  for (const DescriptorDef& d : tables::all_descriptor_defs()) {
    // The page is part of the element because a key may return on another page, as H for Help does
    // on both pages of the main menu.
    std::set<std::pair<int, int>> seen;  // (page, key)
    int page = 0;
    for (const EntryDef& e : d.entries) {
      if (e.kind == ItemKind::kPageBreak) ++page;
      if (e.kind != ItemKind::kEntry || e.key == kNoKey) continue;
      // Character and scan code are packed into one number, so y with scan code 0x15 gives 0x7915.
      // Keys without a character still differ by their scan codes. The insert reports false when
      // the pair is already there.
      EXPECT_TRUE(seen.insert({page, e.key.ch << 8 | e.key.scan}).second)
          << "descriptor " << static_cast<int>(d.id) << " key " << int{e.key.ch};
    }
  }
}

TEST(MenuTables, BarsNeverReverseTheirTitleAndAnswerEsc) {
  for (const DescriptorDef& d : tables::all_descriptor_defs()) {
    if (!is_bar(d)) continue;
    EXPECT_TRUE(d.flags & kFlagTitleNeverReverse) << static_cast<int>(d.id);
    EXPECT_TRUE(has_key(d, keys::kEsc)) << static_cast<int>(d.id);
    EXPECT_TRUE(has_key(d, keys::kBackspace)) << static_cast<int>(d.id);
  }
}

TEST(MenuTables, EveryFieldAnswersRightAndChoicesAnswerLeft) {
  for (const DescriptorDef& d : tables::all_descriptor_defs()) {
    if (is_bar(d)) continue;
    EXPECT_TRUE(has_key(d, keys::kRight)) << static_cast<int>(d.id);
    bool has_values = false;
    for (const EntryDef& e : d.entries) {
      // An entry filled at run time counts as a value even with an empty text. A field with only
      // hidden entries has nothing to step back through, so Left is not asked of it.
      has_values |=
          e.kind == ItemKind::kEntry && (e.text[0] != '\0' || e.text_slot != TextSlot::kNone);
    }
    if (has_values) {
      EXPECT_TRUE(has_key(d, keys::kLeft)) << static_cast<int>(d.id);
    }
    EXPECT_EQ(std::string(d.title).substr(0, 2), "^{") << d.title;
  }
}

TEST(MenuTables, TheAreaHoldsEveryDescriptorAsItsTableGivesIt) {
  DefinitionArea area;
  for (const DescriptorDef& def : tables::all_descriptor_defs()) {
    const MenuDescriptor& d = area[def.id];
    EXPECT_EQ(d.id, def.id);
    EXPECT_EQ(d.row, def.row);
    EXPECT_EQ(d.col, def.col);
    EXPECT_STREQ(d.title, def.title);
    EXPECT_EQ(d.items.size(), def.entries.size());
    // The width starts at 1 whatever the texts are; drawing a line is what widens it.
    EXPECT_EQ(d.line_width, 1);
    EXPECT_EQ(d.has_children, !def.children.empty());
  }
  EXPECT_STREQ(area.text(TextSlot::kPortAddress), "03F8h");
  EXPECT_STREQ(area.text(TextSlot::kCopyDate), "01-31-80");
  area.set_text(TextSlot::kCopyCursorName, "A-NAME-LONGER-THAN-TWELVE");
  // The slot keeps the first 12 characters and drops the rest.
  EXPECT_STREQ(area.text(TextSlot::kCopyCursorName), "A-NAME-LONGE");
}

TEST(MenuTables, AFreshAreaOpensEachBarOnItsDefaultEntry) {
  struct Case {
    MenuId id;
    int entry;  // the table's default
  };
  const Case cases[] = {
      {MenuId::kOptions, 3},    // Quit
      {MenuId::kViewMenu, 2},   // Quit
      {MenuId::kBatchBar, 1},   // Edit
      {MenuId::kZtreeMenu, 6},  // Quit
      {MenuId::kMainMenu, 0},   // no mark: the first entry
  };
  DefinitionArea area;
  for (const Case& c : cases) {
    EXPECT_EQ(area[c.id].highlight_index, c.entry) << static_cast<int>(c.id);
    // Both indexes must start on the default, since a draw that repairs the highlight falls back
    // on the committed one.
    EXPECT_EQ(area[c.id].committed_index, c.entry) << static_cast<int>(c.id);
  }
}

}  // namespace
}  // namespace crv::ui
