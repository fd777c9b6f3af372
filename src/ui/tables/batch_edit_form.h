/*
 * Declares constant data only: a descriptor for the bar, which lists the fields as its children,
 * and a descriptor for each field. A descriptor holds spans over the entry and child arrays, which
 * works because those arrays are constants that live as long as the program. Entries carry handler
 * names, and the routines behind them come from HandlerTable, so a name that nobody has bound does
 * nothing. The order of the Function values matters, since the same index picks the include and
 * exclude titles.
 */
#pragma once
// The BATCH EDIT screen form: the "BATCH-EDIT:" menu bar on row 24 and its
// fields in three groups (left window, right window, the batch as a whole).
// Text fields have only the hidden key Right, which starts the line editor.

#include "platform/bios_key.h"
#include "ui/menu_types.h"
#include "ui/tables/field_entries.h"

namespace crv::ui::tables {

using H = HandlerId;

// The six visible entries have indexes 0 to 5 and the hidden keys follow from 6, so a new visible
// entry shifts the indexes after it. Right and Left are not listed here, because the fields use
// them. Tab moves by group here, not to the next bar entry.
inline constexpr EntryDef kBatchEditBarEntries[] = {
    {.text = "^{H^}elp", .key = platform::keys::kH, .handler = H::kBatchEditHelp},
    {.text = "^{L^}oadBatch", .key = platform::keys::kL, .handler = H::kBatchEditLoad},
    {.text = "^{S^}aveBatch", .key = platform::keys::kS, .handler = H::kBatchEditSave},
    {.text = "^{R^}estore", .key = platform::keys::kR, .handler = H::kBatchEditRestore},
    {.text = "^{O^}ptions", .key = platform::keys::kO, .handler = H::kBatchEditOptions},
    {.text = "^{Q^}uit", .key = platform::keys::kQ, .handler = H::kBatchEditQuit},
    {.key = platform::keys::kSpace, .handler = H::kMenuNext},
    {.key = platform::keys::kBackspace, .handler = H::kMenuPrevious},
    {.key = platform::keys::kEnter, .handler = H::kMenuExecute},
    {.key = platform::keys::kEsc, .handler = H::kBatchEditQuit},
    {.key = platform::keys::kDown, .handler = H::kFormNextField},
    {.key = platform::keys::kUp, .handler = H::kFormPreviousField},
    {.key = platform::keys::kTab, .handler = H::kFormNextGroup},
    {.key = platform::keys::kShiftTab, .handler = H::kFormPreviousGroup},
};

// The single entry has no text, so it stays hidden and draws no value. The handler is a template
// argument because each text field needs its own edit routine.
template <HandlerId kEdit>
inline constexpr EntryDef kTextFieldEntries[] = {
    {.key = platform::keys::kRight, .handler = kEdit},
};

// The three values share one handler and have no hotkey, so the handler name does not tell which
// value was chosen; only the entry index does. Keep the order 0 Wildcopy, 1 Dircopy, 2 Erase in
// step with the title arrays.
template <HandlerId kHandler>
inline constexpr EntryDef kFunctionEntries[] = {
    {.text = "Wildcopy", .handler = kHandler},
    {.text = "Dircopy", .handler = kHandler},
    {.text = "Erase", .handler = kHandler},
    kRightNextValue,
    kLeftPreviousValue,
};

// Index 0 is the left window and 1 the right; both report to the same handler.
inline constexpr EntryDef kStartWindowEntries[] = {
    {.text = "Left-window", .handler = H::kBeStartWindow},
    {.text = "Right-window", .handler = H::kBeStartWindow},
    kRightNextValue,
    kLeftPreviousValue,
};

// Again one handler serves all the values, told apart by index: 0 remain, 1 quit, 2 run the next
// batch.
inline constexpr EntryDef kWhenCompleteEntries[] = {
    {.text = "Remain-in-Corvane", .handler = H::kBeWhenComplete},
    {.text = "Quit-Corvane", .handler = H::kBeWhenComplete},
    {.text = "Run-next-batch", .handler = H::kBeWhenComplete},
    kRightNextValue,
    kLeftPreviousValue,
};

// Titles of a window's include and exclude fields, by that window's Function
// (0 Wildcopy, 1 Dircopy, 2 Erase).
inline constexpr const char* kIncludeTitles[] = {"^{Wildcopy:", "^{Dircopy:", "^{Erase:"};
// Same order as kIncludeTitles. The longest title takes 22 columns without its markup, so it fits
// kExcludeTitleWidth.
inline constexpr const char* kExcludeTitles[] = {
    "^{Exclude from Wildcopy:", "^{Exclude from Dircopy:", "^{Exclude from Erase:"};

// Columns of the text values: the title's column plus its width.
inline constexpr uint8_t kPathTitleWidth = 13;
// Equal to the path title width, so path and include values line up at column 15 on the left (2 +
// 13) and 54 on the right (41 + 13).
inline constexpr uint8_t kIncludeTitleWidth = 13;
// Values start at column 25 on the left, which leaves 16 columns before the right window's titles
// at 41.
inline constexpr uint8_t kExcludeTitleWidth = 23;
// Shared by the four batch fields so that their values line up at column 26; the longest title,
// "Window to Start With:", takes 21 columns.
inline constexpr uint8_t kBatchTitleWidth = 24;

// Separators take up slots too: they sit in slots 4 and 9, so the right window's group starts at
// slot 5 and the batch group at slot 10.
inline constexpr ChildSlot kBatchEditChildren[] = {
    child(MenuId::kBeLeftPath),
    child(MenuId::kBeLeftFunction),
    child(MenuId::kBeLeftInclude),
    child(MenuId::kBeLeftExclude),
    kGroupSeparator,
    child(MenuId::kBeRightPath),
    child(MenuId::kBeRightFunction),
    child(MenuId::kBeRightInclude),
    child(MenuId::kBeRightExclude),
    kGroupSeparator,
    child(MenuId::kBeStartWindow),
    child(MenuId::kBeWhenComplete),
    child(MenuId::kBeNextBatch),
    child(MenuId::kBeComment),
};

// The include and exclude fields start with title 0, Wildcopy, because tables start with both
// indexes 0. When a window's Function changes, its titles have to change with it. The two windows
// use the same rows and differ only in column and handlers.
inline constexpr DescriptorDef kBatchEditDefs[] = {
    {.id = MenuId::kBatchEdit,
     .row = 24,
     .col = 0,
     .title = "^{BATCH-EDIT:",
     .flags = kFlagTitleNeverReverse,
     .entries = kBatchEditBarEntries,
     .children = kBatchEditChildren},
    // Left window.
    {.id = MenuId::kBeLeftPath,
     .row = 4,
     .col = 2,
     .title = "^{Drive/path:",
     .title_width = kPathTitleWidth,
     .entries = kTextFieldEntries<H::kBeLeftPathEdit>},
    {.id = MenuId::kBeLeftFunction,
     .row = 6,
     .col = 2,
     .title = "^{Function:",
     .title_width = 13,
     .entries = kFunctionEntries<H::kBeLeftFunction>},
    {.id = MenuId::kBeLeftInclude,
     .row = 8,
     .col = 2,
     .title = kIncludeTitles[0],
     .title_width = kIncludeTitleWidth,
     .entries = kTextFieldEntries<H::kBeLeftIncludeEdit>},
    {.id = MenuId::kBeLeftExclude,
     .row = 10,
     .col = 2,
     .title = kExcludeTitles[0],
     .title_width = kExcludeTitleWidth,
     .entries = kTextFieldEntries<H::kBeLeftExcludeEdit>},
    // Right window.
    {.id = MenuId::kBeRightPath,
     .row = 4,
     .col = 41,
     .title = "^{Drive/path:",
     .title_width = kPathTitleWidth,
     .entries = kTextFieldEntries<H::kBeRightPathEdit>},
    {.id = MenuId::kBeRightFunction,
     .row = 6,
     .col = 41,
     .title = "^{Function:",
     .title_width = 13,
     .entries = kFunctionEntries<H::kBeRightFunction>},
    {.id = MenuId::kBeRightInclude,
     .row = 8,
     .col = 41,
     .title = kIncludeTitles[0],
     .title_width = kIncludeTitleWidth,
     .entries = kTextFieldEntries<H::kBeRightIncludeEdit>},
    {.id = MenuId::kBeRightExclude,
     .row = 10,
     .col = 41,
     .title = kExcludeTitles[0],
     .title_width = kExcludeTitleWidth,
     .entries = kTextFieldEntries<H::kBeRightExcludeEdit>},
    // The batch as a whole.
    {.id = MenuId::kBeStartWindow,
     .row = 14,
     .col = 2,
     .title = "^{Window to Start With:",
     .title_width = kBatchTitleWidth,
     .entries = kStartWindowEntries},
    {.id = MenuId::kBeWhenComplete,
     .row = 16,
     .col = 2,
     .title = "^{When Batch Complete:",
     .title_width = kBatchTitleWidth,
     .entries = kWhenCompleteEntries},
    {.id = MenuId::kBeNextBatch,
     .row = 18,
     .col = 2,
     .title = "^{Next Batch:",
     .title_width = kBatchTitleWidth,
     .entries = kTextFieldEntries<H::kBeNextBatchEdit>},
    {.id = MenuId::kBeComment,
     .row = 20,
     .col = 2,
     .title = "^{Batch Comment:",
     .title_width = kBatchTitleWidth,
     .entries = kTextFieldEntries<H::kBeCommentEdit>},
};

}  // namespace crv::ui::tables
