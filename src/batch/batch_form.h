#pragma once
// The BATCH EDIT form's fields as the batch record sets them: the choice
// fields' values and the titles of each window's include and exclude fields,
// which follow that window's Function.

#include "batch/batch_record.h"
#include "ui/menu_engine.h"

namespace crv::batch {

// A Function byte as a choice value (values past Erase show as Wildcopy).
uint8_t function_value(uint8_t function);

// Titles of one window's include and exclude fields for a Function.
void set_function_titles(ui::MenuEngine& menus, bool right_window, uint8_t function);

// Function, Window to Start With and When Batch Complete from the record,
// and the include and exclude titles.
void load_batch_form(ui::MenuEngine& menus, const BatchRecord& record);

}  // namespace crv::batch
