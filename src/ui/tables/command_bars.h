/*
 * Declares one entry list for each bar or choice and gathers them into kCommandBarDefs as plain
 * menus without children. Visible entries come first in a list, then hidden ones that map further
 * keys to handlers. Space, Backspace and Enter go to shared menu handlers where a list binds them,
 * while the letters and Esc lead to the command's own. Each list has one default mark, which
 * applies to the entry just before it, so moving either of them changes the default.
 */
#pragma once
// The menu bars and choices of the commands that run their own key loops:
// Batch (Run/Edit), Ztree, View, the Copy and Erase choices, Xport/Import.

#include "platform/bios_key.h"
#include "ui/menu_types.h"

namespace crv::ui::tables {

using H = HandlerId;

// The mark follows Edit, so the default is index 1 and not Run. Markers are not counted in entry
// indexes: Space is item 3 of the list but entry 2.
inline constexpr EntryDef kBatchBarEntries[] = {
    {.text = "^{R^}un", .key = platform::keys::kR, .handler = H::kBatchRun},
    {.text = "^{E^}dit", .key = platform::keys::kE, .handler = H::kBatchEditOpen},
    kDefaultMark,
    {.key = platform::keys::kSpace, .handler = H::kMenuNext},
    {.key = platform::keys::kTab, .handler = H::kMenuNext},
    {.key = platform::keys::kBackspace, .handler = H::kMenuPrevious},
    {.key = platform::keys::kEnter, .handler = H::kMenuExecute},
    {.key = platform::keys::kEsc, .handler = H::kBatchBarLeave},
};

// Quit, index 6, is the default, so Enter leaves the screen unless the highlight has been moved
// first. All four arrow keys walk the tree, Right like Down and Left like Up, which leaves Space
// and Backspace to move the highlight. Esc shares Quit's handler, so both leave in the same way.
inline constexpr EntryDef kZtreeMenuEntries[] = {
    {.text = "^{H^}elp", .key = platform::keys::kH, .handler = H::kZtreeHelp},
    {.text = "^{L^}og", .key = platform::keys::kL, .handler = H::kZtreeLog},
    {.text = "^{C^}hangeDrive", .key = platform::keys::kC, .handler = H::kZtreeChangeDrive},
    {.text = "^{R^}eread", .key = platform::keys::kR, .handler = H::kZtreeReread},
    {.text = "^{M^}akeDir", .key = platform::keys::kM, .handler = H::kZtreeMakeDir},
    {.text = "^{E^}raseDir", .key = platform::keys::kE, .handler = H::kZtreeEraseDir},
    {.text = "^{Q^}uit", .key = platform::keys::kQ, .handler = H::kZtreeQuit},
    kDefaultMark,
    {.key = platform::keys::kEsc, .handler = H::kZtreeQuit},
    {.key = platform::keys::kSpace, .handler = H::kMenuNext},
    {.key = platform::keys::kBackspace, .handler = H::kMenuPrevious},
    {.key = platform::keys::kEnter, .handler = H::kMenuExecute},
    {.key = platform::keys::kDown, .handler = H::kZtreeNextNode},
    {.key = platform::keys::kUp, .handler = H::kZtreePreviousNode},
    {.key = platform::keys::kRight, .handler = H::kZtreeNextNode},
    {.key = platform::keys::kLeft, .handler = H::kZtreePreviousNode},
    {.key = platform::keys::kHome, .handler = H::kZtreeRoot},
    {.key = platform::keys::kEnd, .handler = H::kZtreeLastNode},
    {.key = platform::keys::kPgUp, .handler = H::kZtreePageUp},
    {.key = platform::keys::kPgDn, .handler = H::kZtreePageDown},
};

// Quit, index 2, is the default here too. The cursor keys scroll the text and several have a
// control-key twin bound to the same handler: Ctrl-E and Up, Ctrl-X and Down, Ctrl-R and PgUp,
// Ctrl-C and PgDn. Ctrl-L repeats the search and has no visible entry, so nothing on the bar shows
// it.
inline constexpr EntryDef kViewMenuEntries[] = {
    {.text = "^{H^}elp", .key = platform::keys::kH, .handler = H::kViewHelp},
    {.text = "^{S^}earch", .key = platform::keys::kS, .handler = H::kViewSearch},
    {.text = "^{Q^}uit", .key = platform::keys::kQ, .handler = H::kViewQuit},
    kDefaultMark,
    {.key = platform::keys::kEnter, .handler = H::kMenuExecute},
    {.key = platform::keys::kEsc, .handler = H::kViewQuit},
    {.key = platform::keys::kUp, .handler = H::kViewLineUp},
    {.key = platform::keys::kDown, .handler = H::kViewLineDown},
    {.key = platform::keys::kPgUp, .handler = H::kViewPageUp},
    {.key = platform::keys::kPgDn, .handler = H::kViewPageDown},
    {.key = platform::keys::kHome, .handler = H::kViewHome},
    {.key = platform::keys::kEnd, .handler = H::kViewEnd},
    {.key = platform::keys::kCtrlHome, .handler = H::kViewHome},
    {.key = platform::keys::kCtrlEnd, .handler = H::kViewEnd},
    {.key = platform::keys::kCtrlE, .handler = H::kViewLineUp},
    {.key = platform::keys::kCtrlX, .handler = H::kViewLineDown},
    {.key = platform::keys::kCtrlR, .handler = H::kViewPageUp},
    {.key = platform::keys::kCtrlC, .handler = H::kViewPageDown},
    {.key = platform::keys::kCtrlL, .handler = H::kViewRepeatSearch},
    {.key = platform::keys::kSpace, .handler = H::kMenuNext},
    {.key = platform::keys::kBackspace, .handler = H::kMenuPrevious},
};

// Choice 1 is the cursor entry's name, padded to 12 characters by the command
// before the choice is drawn; it has no hotkey and is the default.
inline constexpr EntryDef kCopyChoiceEntries[] = {
    {.handler = H::kCopyCursorItem, .text_slot = TextSlot::kCopyCursorName},
    kDefaultMark,
    {.text = "^{T^}aggedItems", .key = platform::keys::kT, .handler = H::kCopyTaggedItems},
    {.key = platform::keys::kSpace, .handler = H::kMenuNext},
    {.key = platform::keys::kTab, .handler = H::kMenuNext},
    {.key = platform::keys::kBackspace, .handler = H::kMenuPrevious},
    {.key = platform::keys::kEnter, .handler = H::kMenuExecute},
    {.key = platform::keys::kEsc, .handler = H::kCopyCancel},
};

// Same layout as the Copy choice, but with its own text slot and handlers, so filling in the name
// for one leaves the other unchanged. The first entry sets no text because its slot supplies it; a
// slot has room for 12 characters and the NUL. With the mark after that entry, Enter picks the
// cursor item unless the highlight has been moved to the tagged items.
inline constexpr EntryDef kEraseChoiceEntries[] = {
    {.handler = H::kEraseCursorItem, .text_slot = TextSlot::kEraseCursorName},
    kDefaultMark,
    {.text = "^{T^}aggedItems", .key = platform::keys::kT, .handler = H::kEraseTaggedItems},
    {.key = platform::keys::kSpace, .handler = H::kMenuNext},
    {.key = platform::keys::kTab, .handler = H::kMenuNext},
    {.key = platform::keys::kBackspace, .handler = H::kMenuPrevious},
    {.key = platform::keys::kEnter, .handler = H::kMenuExecute},
    {.key = platform::keys::kEsc, .handler = H::kEraseCancel},
};

// The mark sits between the two choices, so Xport is the default. Import is therefore item 2 of
// the list but entry 1, which matters to code that mixes item positions with entry indexes.
inline constexpr EntryDef kXportImportEntries[] = {
    {.text = "^{X^}port", .key = platform::keys::kX, .handler = H::kXport},
    kDefaultMark,
    {.text = "^{I^}mport", .key = platform::keys::kI, .handler = H::kImport},
    {.key = platform::keys::kSpace, .handler = H::kMenuNext},
    {.key = platform::keys::kTab, .handler = H::kMenuNext},
    {.key = platform::keys::kBackspace, .handler = H::kMenuPrevious},
    {.key = platform::keys::kEnter, .handler = H::kMenuExecute},
    {.key = platform::keys::kEsc, .handler = H::kXportImportCancel},
};

// Ztree and View use row 24; the other four share row 23, so drawing one of those writes over the
// line of another. No title width is set here, and the blank after a title, where there is one, is
// part of its text: "^{ZTREE:^} " measures 7 columns, since text_width skips the markup characters
// but counts the blank.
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
