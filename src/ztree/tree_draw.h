#pragma once
// Drawing the Ztree screen: the title, the tree rows with their lines and
// the continuation marks above and below.

#include <cstdint>
#include <vector>

#include "ui/console.h"
#include "ui/menu_engine.h"
#include "ztree/ztree_state.h"

namespace crv::ztree {

inline constexpr int kTreeTitleRow = 0;
inline constexpr int kTreeTitleCol = 21;
inline constexpr int kTreeMarksAboveRow = 1;
inline constexpr int kTreeTopRow = 2;
inline constexpr int kTreeRows = 20;
inline constexpr int kTreeBottomRow = kTreeTopRow + kTreeRows - 1;
inline constexpr int kTreeMarksBelowRow = 22;
inline constexpr int kTreePathRow = 23;
inline constexpr int kTreePathClear = 71;

inline constexpr uint8_t kGlyphVertical = 0xB3;
inline constexpr uint8_t kGlyphBranch = 0xC3;
inline constexpr uint8_t kGlyphLastBranch = 0xC0;
inline constexpr uint8_t kGlyphHorizontal = 0xC4;
inline constexpr uint8_t kMarkUp = 0x1E;
inline constexpr uint8_t kMarkDown = 0x1F;

// Columns per level for the deepest level of a tree, so that a 12-character
// name at that level still ends within 80 columns.
uint8_t level_width(uint8_t tree_depth);
// The column of a node's line character at level k (1-based).
int level_col(int level, int width);

// One tree row: the line characters with their columns, then the name.
struct TreeGlyph {
  int col = 0;
  uint8_t ch = 0;
};
struct TreeRow {
  std::vector<TreeGlyph> glyphs;  // lines and horizontals, left to right
  int name_col = 0;
};
TreeRow tree_row(const DirTree& tree, uint16_t node, uint8_t width);

// Clears the screen and draws the menu bar, the title and the tree.
// `remote`: the tree is the other computer's.
void draw_ztree_screen(ZtreeState& z, ui::Console& con, ui::MenuEngine& menus, bool remote);
// The 20 tree rows around the cursor, scrolling by one line when the cursor
// left them by one.
void draw_tree(ZtreeState& z, ui::Console& con);
// Clears the tree rows (2-21).
void clear_tree_rows(ui::Console& con);
// The cursor node's full path on row 23.
void show_tree_path(const ZtreeState& z, ui::Console& con);

}  // namespace crv::ztree
