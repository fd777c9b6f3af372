/*
 * Lays out the main menu as constant data: an entry table that pairs each command's text and key
 * with a handler id, and a descriptor that ties the table to its id, screen position and flags.
 * Entries with a text form the two visible pages; entries with only a key add bindings that show
 * nothing on the bar. Several keys can lead to one handler, as Q and Esc both do for quitting.
 */
#pragma once
// The main menu on the menu bar (row 24): two pages of commands, each with its
// hotkey letter in HiLight, and the hidden keys of the main screen.

#include "ui/menu_types.h"
#include "ui/tables/keys.h"

namespace crv::ui::tables {

using H = HandlerId;

// A letter has one meaning in the whole table: H, Q and M stand on both pages with the same
// handler, and no other letter is repeated. A new command needs a letter not used on either page
// nor by the hidden N and P, which leaves I, J, K and Y. In the More texts \x1A has to end its
// literal, because a hex escape takes in every hex digit that follows it.
inline constexpr EntryDef kMainMenuEntries[] = {
    // Page 1.
    {.text = "^{H^}elp", .key = keys::kH, .handler = H::kMainHelp},
    {.text = "^{L^}og", .key = keys::kL, .handler = H::kMainLog},
    {.text = "^{F^}ind", .key = keys::kF, .handler = H::kMainFind},
    {.text = "^{W^}ildcopy", .key = keys::kW, .handler = H::kMainWildcopy},
    {.text = "^{C^}opy", .key = keys::kC, .handler = H::kMainCopy},
    {.text = "^{E^}rase", .key = keys::kE, .handler = H::kMainErase},
    {.text = "^{T^}ag", .key = keys::kT, .handler = H::kMainTag},
    {.text = "^{G^}roupTag", .key = keys::kG, .handler = H::kMainGroupTag},
    {.text = "^{U^}ngroupTag", .key = keys::kU, .handler = H::kMainUngroupTag},
    {.text = "^{A^}gainTag", .key = keys::kA, .handler = H::kMainAgainTag},
    {.text = "^{Q^}uit", .key = keys::kQ, .handler = H::kMainQuit},
    {.text = "^{M^}ore\x1A", .key = keys::kM, .handler = H::kMainMore},
    kPageBreak,
    // Page 2.
    {.text = "^{H^}elp", .key = keys::kH, .handler = H::kMainHelp},
    {.text = "^{V^}iew", .key = keys::kV, .handler = H::kMainView},
    {.text = "^{R^}ename", .key = keys::kR, .handler = H::kMainRename},
    {.text = "^{Z^}tree", .key = keys::kZ, .handler = H::kMainZtree},
    {.text = "^{O^}ptions", .key = keys::kO, .handler = H::kMainOptions},
    {.text = "^{B^}atch", .key = keys::kB, .handler = H::kMainBatch},
    {.text = "^{D^}os", .key = keys::kD, .handler = H::kMainDos},
    {.text = "^{S^}howReport", .key = keys::kS, .handler = H::kMainShowReport},
    {.text = "^{X^}port/Import", .key = keys::kX, .handler = H::kMainXportImport},
    {.text = "^{Q^}uit", .key = keys::kQ, .handler = H::kMainQuit},
    {.text = "^{M^}ore\x1A", .key = keys::kM, .handler = H::kMainMore},
    // Hidden keys.
    {.key = keys::kEsc, .handler = H::kMainQuit},
    {.key = keys::kCtrlEnter, .handler = H::kMainLogCursorDirectory},
    {.key = keys::kSpace, .handler = H::kMenuNext},
    {.key = keys::kBackspace, .handler = H::kMenuPrevious},
    {.key = keys::kEnter, .handler = H::kMenuExecute},
    {.key = keys::kF10, .handler = H::kMainRemoteInstall},
    {.key = keys::kN, .handler = H::kMainCancelPending},
    {.key = keys::kP, .handler = H::kMainProceedPending},
    {.key = keys::kDown, .handler = H::kMainCursorDown},
    {.key = keys::kUp, .handler = H::kMainCursorUp},
    {.key = keys::kLeft, .handler = H::kMainCursorLeft},
    {.key = keys::kRight, .handler = H::kMainCursorRight},
    {.key = keys::kHome, .handler = H::kMainCursorHome},
    {.key = keys::kEnd, .handler = H::kMainCursorEnd},
    {.key = keys::kPgUp, .handler = H::kMainCursorPageUp},
    {.key = keys::kPgDn, .handler = H::kMainCursorPageDown},
    {.key = keys::kCtrlHome, .handler = H::kMainCursorCtrlHome},
    {.key = keys::kCtrlEnd, .handler = H::kMainCursorCtrlEnd},
};

// Has no children, unlike a form, whose fields are descriptors of their own.
inline constexpr DescriptorDef kMainMenu{
    .id = MenuId::kMainMenu,
    .row = 24,
    .col = 0,
    .flags = kFlagTitleNeverReverse,
    .entries = kMainMenuEntries,
};

}  // namespace crv::ui::tables
