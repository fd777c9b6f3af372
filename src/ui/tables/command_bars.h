/*
 * Defines six plain menus, without children, as constant entry lists and the descriptors that
 * place them at column 0 of row 23 or 24. In each list the entries with text are the visible
 * choices, and the entries without text after them map further keys to handlers. Space and
 * Backspace are bound to the next and previous handlers and Enter to the execute handler, so a
 * choice can be made by highlight as well as by its letter. A default mark applies to the entry
 * just before it and isn't counted in entry indexes, so its place in the list matters.
 */
#pragma once
// The menu bars and choices of the commands that run their own key loops:
// Batch (Run/Edit), Ztree, View, the Copy and Erase choices, Xport/Import.

#include "ui/menu_types.h"
#include "ui/tables/keys.h"

namespace crv::ui::tables {

using H = HandlerId;

// The mark follows Edit, so the default is entry 1, not the first one. Esc has a handler of its
// own here, as no visible entry leaves the bar.
inline constexpr EntryDef kBatchBarEntries[] = {
    {.text = "^{R^}un", .key = keys::kR, .handler = H::kBatchRun},
    {.text = "^{E^}dit", .key = keys::kE, .handler = H::kBatchEditOpen},
    kDefaultMark,
    {.key = keys::kSpace, .handler = H::kMenuNext},
    {.key = keys::kTab, .handler = H::kMenuNext},
    {.key = keys::kBackspace, .handler = H::kMenuPrevious},
    {.key = keys::kEnter, .handler = H::kMenuExecute},
    {.key = keys::kEsc, .handler = H::kBatchBarLeave},
};

// Seven visible entries, with Quit, entry 6, as the default. Left and Right are bound to the same
// node handlers as Up and Down, so they don't move the highlight; Space and Backspace do that.
inline constexpr EntryDef kZtreeMenuEntries[] = {
    {.text = "^{H^}elp", .key = keys::kH, .handler = H::kZtreeHelp},
    {.text = "^{L^}og", .key = keys::kL, .handler = H::kZtreeLog},
    {.text = "^{C^}hangeDrive", .key = keys::kC, .handler = H::kZtreeChangeDrive},
    {.text = "^{R^}eread", .key = keys::kR, .handler = H::kZtreeReread},
    {.text = "^{M^}akeDir", .key = keys::kM, .handler = H::kZtreeMakeDir},
    {.text = "^{E^}raseDir", .key = keys::kE, .handler = H::kZtreeEraseDir},
    {.text = "^{Q^}uit", .key = keys::kQ, .handler = H::kZtreeQuit},
    kDefaultMark,
    {.key = keys::kEsc, .handler = H::kZtreeQuit},
    {.key = keys::kSpace, .handler = H::kMenuNext},
    {.key = keys::kBackspace, .handler = H::kMenuPrevious},
    {.key = keys::kEnter, .handler = H::kMenuExecute},
    {.key = keys::kDown, .handler = H::kZtreeNextNode},
    {.key = keys::kUp, .handler = H::kZtreePreviousNode},
    {.key = keys::kRight, .handler = H::kZtreeNextNode},
    {.key = keys::kLeft, .handler = H::kZtreePreviousNode},
    {.key = keys::kHome, .handler = H::kZtreeRoot},
    {.key = keys::kEnd, .handler = H::kZtreeLastNode},
    {.key = keys::kPgUp, .handler = H::kZtreePageUp},
    {.key = keys::kPgDn, .handler = H::kZtreePageDown},
};

// Quit, entry 2, is the default. Up, Down, PgUp, PgDn, Home and End each have a Ctrl key bound to
// the same handler, so a change to one binding must be made to its twin as well. Repeating a
// search has no visible entry and is reached only by Ctrl-L.
inline constexpr EntryDef kViewMenuEntries[] = {
    {.text = "^{H^}elp", .key = keys::kH, .handler = H::kViewHelp},
    {.text = "^{S^}earch", .key = keys::kS, .handler = H::kViewSearch},
    {.text = "^{Q^}uit", .key = keys::kQ, .handler = H::kViewQuit},
    kDefaultMark,
    {.key = keys::kEnter, .handler = H::kMenuExecute},
    {.key = keys::kEsc, .handler = H::kViewQuit},
    {.key = keys::kUp, .handler = H::kViewLineUp},
    {.key = keys::kDown, .handler = H::kViewLineDown},
    {.key = keys::kPgUp, .handler = H::kViewPageUp},
    {.key = keys::kPgDn, .handler = H::kViewPageDown},
    {.key = keys::kHome, .handler = H::kViewHome},
    {.key = keys::kEnd, .handler = H::kViewEnd},
    {.key = keys::kCtrlHome, .handler = H::kViewHome},
    {.key = keys::kCtrlEnd, .handler = H::kViewEnd},
    {.key = keys::kCtrlE, .handler = H::kViewLineUp},
    {.key = keys::kCtrlX, .handler = H::kViewLineDown},
    {.key = keys::kCtrlR, .handler = H::kViewPageUp},
    {.key = keys::kCtrlC, .handler = H::kViewPageDown},
    {.key = keys::kCtrlL, .handler = H::kViewRepeatSearch},
    {.key = keys::kSpace, .handler = H::kMenuNext},
    {.key = keys::kBackspace, .handler = H::kMenuPrevious},
};

// Choice 1 is the cursor entry's name, padded to 12 characters by the command
// before the choice is drawn; it has no hotkey and is the default.
inline constexpr EntryDef kCopyChoiceEntries[] = {
    {.handler = H::kCopyCursorItem, .text_slot = TextSlot::kCopyCursorName},
    kDefaultMark,
    {.text = "^{T^}aggedItems", .key = keys::kT, .handler = H::kCopyTaggedItems},
    {.key = keys::kSpace, .handler = H::kMenuNext},
    {.key = keys::kTab, .handler = H::kMenuNext},
    {.key = keys::kBackspace, .handler = H::kMenuPrevious},
    {.key = keys::kEnter, .handler = H::kMenuExecute},
    {.key = keys::kEsc, .handler = H::kCopyCancel},
};

// Built like the Copy choice but with its own text slot, so filling in one name leaves the other
// alone. The mark takes an item position but no index: TaggedItems is at item position 2, yet is
// entry 1. A name of 12 characters and its NUL just fill the 13 bytes of a slot.
inline constexpr EntryDef kEraseChoiceEntries[] = {
    {.handler = H::kEraseCursorItem, .text_slot = TextSlot::kEraseCursorName},
    kDefaultMark,
    {.text = "^{T^}aggedItems", .key = keys::kT, .handler = H::kEraseTaggedItems},
    {.key = keys::kSpace, .handler = H::kMenuNext},
    {.key = keys::kTab, .handler = H::kMenuNext},
    {.key = keys::kBackspace, .handler = H::kMenuPrevious},
    {.key = keys::kEnter, .handler = H::kMenuExecute},
    {.key = keys::kEsc, .handler = H::kEraseCancel},
};

// Xport, entry 0, is the default because the mark comes right after it; moving the mark below
// Import would make entry 1 the default.
inline constexpr EntryDef kXportImportEntries[] = {
    {.text = "^{X^}port", .key = keys::kX, .handler = H::kXport},
    kDefaultMark,
    {.text = "^{I^}mport", .key = keys::kI, .handler = H::kImport},
    {.key = keys::kSpace, .handler = H::kMenuNext},
    {.key = keys::kTab, .handler = H::kMenuNext},
    {.key = keys::kBackspace, .handler = H::kMenuPrevious},
    {.key = keys::kEnter, .handler = H::kMenuExecute},
    {.key = keys::kEsc, .handler = H::kXportImportCancel},
};

// The four menus on row 23 start at the same column, as do the two on row 24, so menus of one row
// take each other's place on the screen. Closing the markup before the blank in the Ztree title
// keeps that blank out of the highlight; the blank still counts, which makes the title 7 columns
// wide.
inline constexpr DescriptorDef kCommandBarDefs[] = {
    {.id = MenuId::kBatchBar,
     .row = 23,
     .col = 0,
     .title = "^{Batch:",
     .flags = kFlagTitleNeverReverse,
     .entries = kBatchBarEntries},
    {.id = MenuId::kZtreeMenu,
     .row = 24,
     .col = 0,
     .title = "^{ZTREE:^} ",
     .flags = kFlagTitleNeverReverse,
     .entries = kZtreeMenuEntries},
    {.id = MenuId::kViewMenu,
     .row = 24,
     .col = 0,
     .title = "^{VIEW:^}",
     .flags = kFlagTitleNeverReverse,
     .entries = kViewMenuEntries},
    {.id = MenuId::kCopyChoice,
     .row = 23,
     .col = 0,
     .title = "^{Copy:",
     .flags = kFlagTitleNeverReverse,
     .entries = kCopyChoiceEntries},
    {.id = MenuId::kEraseChoice,
     .row = 23,
     .col = 0,
     .title = "^{Erase:",
     .flags = kFlagTitleNeverReverse,
     .entries = kEraseChoiceEntries},
    {.id = MenuId::kXportImportChoice,
     .row = 23,
     .col = 0,
     .title = "^{Xport/Import: ",
     .flags = kFlagTitleNeverReverse,
     .entries = kXportImportEntries},
};

}  // namespace crv::ui::tables
