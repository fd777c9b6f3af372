/*
 * Draws the tree as rows of line characters and names. draw_ztree_screen copies the node count and
 * depth of the tree into ZtreeState and derives the column width; draw_tree relies on these
 * values, so they must be renewed before a changed tree is drawn. For each row draw_tree takes the
 * layout from tree_row, which works from the node levels alone, and paints the cells.
 */
#include "ztree/tree_draw.h"

#include <algorithm>
#include <array>

#include "ztree/tree_path.h"

namespace crv::ztree {
namespace {

constexpr uint8_t kShallowWidth = 13;  // depth 6 or less
constexpr uint8_t kDeepWidth = 2;      // depth 23 or more
constexpr uint8_t kFirstTableDepth = 7;
// Indexed by depth minus 7: depth 7 gives 10 columns, depth 22 gives the last 3, and from 23 on
// kDeepWidth applies.
constexpr std::array<uint8_t, 16> kWidthTable = {10, 9, 8, 7, 6, 5, 5, 5, 4, 4, 4, 3, 3, 3, 3, 3};
constexpr uint8_t kTreeFill = 0x07;  // OR-ed with the background colour

uint8_t tree_fill(const ui::Console& con) {
  return static_cast<uint8_t>(con.settings().background_color | kTreeFill);
}

void clear_row(ui::Console& con, int row, uint8_t attr) {
  con.screen().scroll(row, 0, row, platform::kScreenCols - 1, 0, attr);
}

void put_at(ui::Console& con, int row, int col, uint8_t ch, uint8_t attr) {
  con.screen().set_cell(row, col, {ch, attr});
}

}  // namespace

uint8_t level_width(uint8_t tree_depth) {
  if (tree_depth < kFirstTableDepth) return kShallowWidth;
  const size_t i = static_cast<size_t>(tree_depth - kFirstTableDepth);
  return i < kWidthTable.size() ? kWidthTable[i] : kDeepWidth;
}

// Level 2 stands at column 3 and each further level adds the width: with width 13, level 3 is at
// column 16, under the first letter of a level 2 name.
int level_col(int level, int width) { return level <= 1 ? 0 : 3 + (level - 2) * width; }

TreeRow tree_row(const DirTree& tree, uint16_t node, uint8_t width) {
  TreeRow row;
  const int level = tree.level(node);
  if (level == 0) return row;
  // Whether the line of each level 1..L goes on below this node: the first
  // later node at that level or above is at that very level.
  std::array<bool, kTreeMaxLevel + 1> goes_on{};
  // The deepest level not yet decided. For a level 3 node followed by levels 2 and 1, the 2
  // settles level 3 as ended and level 2 as going on, then the 1 settles level 1 as going on.
  // Levels still open at the end of the tree stay false.
  int open = level;
  for (uint16_t n = static_cast<uint16_t>(node + 1); n <= tree.node_count() && open > 0; ++n) {
    const int l = tree.level(n);
    if (l > open) continue;
    for (int a = l; a <= open; ++a) goes_on[static_cast<size_t>(a)] = a == l;
    open = l - 1;
  }
  for (int a = 1; a < level; ++a)
    if (goes_on[static_cast<size_t>(a)])
      row.glyphs.push_back({level_col(a, width), kGlyphVertical});
  const int at = level_col(level, width);
  row.glyphs.push_back({at, goes_on[static_cast<size_t>(level)] ? kGlyphBranch : kGlyphLastBranch});
  // These counts make the name start in the column where the lines of its own subdirectories
  // stand.
  const int horizontals = level == 1 ? 2 : width - 1;
  for (int i = 1; i <= horizontals; ++i) row.glyphs.push_back({at + i, kGlyphHorizontal});
  row.name_col = at + horizontals + 1;
  return row;
}

void clear_tree_rows(ui::Console& con) {
  con.screen().scroll(kTreeTopRow, 0, kTreeBottomRow, platform::kScreenCols - 1, 0, tree_fill(con));
}

void draw_ztree_screen(ZtreeState& z, ui::Console& con, ui::MenuEngine& menus, bool remote) {
  con.clear_screen();
  menus.menu_draw(ui::MenuId::kZtreeMenu);
  con.set_cursor(kTreeTitleRow, kTreeTitleCol);
  con.print_text(remote ? "REMOTE " : " LOCAL ", ui::Colour::kHiLight);
  con.print_text("DIRECTORY TREE OF ", ui::Colour::kHiLight);
  con.markup_off = true;
  con.print_text(z.tree.name(0), ui::Colour::kHiLight);
  con.markup_off = false;
  z.tree_last = z.tree.node_count();
  z.tree_depth = z.tree.depth();
  z.level_width = level_width(z.tree_depth);
  draw_tree(z, con);
}

void draw_tree(ZtreeState& z, ui::Console& con) {
  platform::TextScreen& screen = con.screen();
  const uint8_t fill = tree_fill(con);
  const uint8_t normal = con.lolight_attribute();
  if (z.tree_cursor < z.tree_top) {
    z.tree_top = z.tree_cursor;
    // The loop below only adds marks, so the old ones are blanked whenever tree_top changes.
    clear_row(con, kTreeMarksAboveRow, normal);
    clear_row(con, kTreeMarksBelowRow, normal);
    screen.scroll(kTreeTopRow, 0, kTreeBottomRow, platform::kScreenCols - 1, -1, fill);
  } else if (z.tree_cursor >= z.tree_top + kTreeRows) {
    z.tree_top = static_cast<uint16_t>(z.tree_cursor - (kTreeRows - 1));
    clear_row(con, kTreeMarksAboveRow, normal);
    clear_row(con, kTreeMarksBelowRow, normal);
    screen.scroll(kTreeTopRow, 0, kTreeBottomRow, platform::kScreenCols - 1, 1, fill);
  }

  for (int i = 0; i < kTreeRows && z.tree_top + i <= z.tree_last; ++i) {
    const auto node = static_cast<uint16_t>(z.tree_top + i);
    const int row = kTreeTopRow + i;
    const TreeRow line = tree_row(z.tree, node, z.level_width);
    // The next cell not yet painted. Gaps between line characters are blanked because the row may
    // still show the lines of another node.
    int col = 0;
    for (const TreeGlyph& g : line.glyphs) {
      for (; col < g.col; ++col) put_at(con, row, col, ' ', normal);
      put_at(con, row, g.col, g.ch, normal);
      col = g.col + 1;
      if (g.ch == kGlyphHorizontal) continue;
      // On the top row every line character but a horizontal joins something above it. On the
      // bottom row a last branch ends there, so it gets no mark below.
      if (row == kTreeTopRow) put_at(con, kTreeMarksAboveRow, g.col, kMarkUp, normal);
      if (row == kTreeBottomRow && g.ch != kGlyphLastBranch)
        put_at(con, kTreeMarksBelowRow, g.col, kMarkDown, normal);
    }
    const ui::Colour colour = node == z.tree_cursor   ? ui::Colour::kReverse
                              : node == z.tree_logged ? ui::Colour::kHiLight
                                                      : ui::Colour::kLoLight;
    con.set_cursor(row, line.name_col);
    con.markup_off = true;
    // A name never runs into the next row (a tree file may go deeper than
    // the widths allow for).
    const std::string_view name = z.tree.name(node);
    // With 80 columns and a name at column 76, four characters are printed. Past the right edge
    // the difference is negative, and without max it would become a huge size_t that lets the
    // whole name through.
    con.print_text(
        name.substr(0, static_cast<size_t>(std::max(0, platform::kScreenCols - line.name_col))),
        colour);
    con.markup_off = false;
  }
}

void show_tree_path(const ZtreeState& z, ui::Console& con) {
  con.set_cursor(kTreePathRow, 0);
  con.put_blanks(kTreePathClear);
  con.markup_off = true;
  con.print_text(node_path(z.tree, z.tree_cursor), ui::Colour::kHiLight);
  con.markup_off = false;
}

}  // namespace crv::ztree
