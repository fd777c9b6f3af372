/*
 * Puts a batch record's choices into the menu descriptors of the edit form, without drawing
 * anything. Values outside the known range are replaced for display, and the record keeps what it
 * held.
 */
#include "batch/batch_form.h"

#include "ui/tables/batch_edit_form.h"

namespace crv::batch {
namespace {

using ui::MenuId;

void set_value(ui::MenuEngine& menus, MenuId id, uint8_t value) {
  ui::MenuDescriptor& d = menus[id];
  // Both indexes are set, so the highlighted choice and the committed one agree after a load.
  d.highlight_index = value;
  d.committed_index = value;
}

}  // namespace

// Anything above kFunctionErase becomes Wildcopy, which also keeps the index into the title tables
// in range.
uint8_t function_value(uint8_t function) {
  return function <= kFunctionErase ? function : static_cast<uint8_t>(kFunctionWildcopy);
}

void set_function_titles(ui::MenuEngine& menus, bool right_window, uint8_t function) {
  const uint8_t f = function_value(function);
  menus[right_window ? MenuId::kBeRightInclude : MenuId::kBeLeftInclude].title =
      ui::tables::kIncludeTitles[f];
  menus[right_window ? MenuId::kBeRightExclude : MenuId::kBeLeftExclude].title =
      ui::tables::kExcludeTitles[f];
}

void load_batch_form(ui::MenuEngine& menus, const BatchRecord& record) {
  set_value(menus, MenuId::kBeLeftFunction, function_value(record.left.function));
  set_value(menus, MenuId::kBeRightFunction, function_value(record.right.function));
  // Every value other than kStartLeft shows as the right window.
  set_value(menus, MenuId::kBeStartWindow, record.start_window != kStartLeft ? 1 : 0);
  set_value(menus, MenuId::kBeWhenComplete,
            record.when_complete <= kRunNextBatch ? record.when_complete
                                                   : static_cast<uint8_t>(kRemainInCorvane));
  set_function_titles(menus, false, record.left.function);
  set_function_titles(menus, true, record.right.function);
}

}  // namespace crv::batch
