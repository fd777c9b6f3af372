#pragma once
// The main menu on the menu bar (row 24): two pages of commands, each with its
// hotkey letter in HiLight, and the hidden keys of the main screen.

#include "platform/bios_key.h"
#include "ui/menu_types.h"

namespace crv::ui::tables {

using H = HandlerId;

inline constexpr EntryDef kMainMenuEntries[] = {
    // Page 1.
    {.text = "^{H^}elp", .key = platform::keys::kH, .handler = H::kMainHelp},
    {.text = "^{L^}og", .key = platform::keys::kL, .handler = H::kMainLog},
    {.text = "^{F^}ind", .key = platform::keys::kF, .handler = H::kMainFind},
    {.text = "^{W^}ildcopy", .key = platform::keys::kW, .handler = H::kMainWildcopy},
    {.text = "^{C^}opy", .key = platform::keys::kC, .handler = H::kMainCopy},
    {.text = "^{E^}rase", .key = platform::keys::kE, .handler = H::kMainErase},
    {.text = "^{T^}ag", .key = platform::keys::kT, .handler = H::kMainTag},
    {.text = "^{G^}roupTag", .key = platform::keys::kG, .handler = H::kMainGroupTag},
    {.text = "^{U^}ngroupTag", .key = platform::keys::kU, .handler = H::kMainUngroupTag},
    {.text = "^{A^}gainTag", .key = platform::keys::kA, .handler = H::kMainAgainTag},
    {.text = "^{Q^}uit", .key = platform::keys::kQ, .handler = H::kMainQuit},
    {.text = "^{M^}ore\x1A", .key = platform::keys::kM, .handler = H::kMainMore},
    kPageBreak,
    // Page 2.
    {.text = "^{H^}elp", .key = platform::keys::kH, .handler = H::kMainHelp},
    {.text = "^{V^}iew", .key = platform::keys::kV, .handler = H::kMainView},
    {.text = "^{R^}ename", .key = platform::keys::kR, .handler = H::kMainRename},
    {.text = "^{Z^}tree", .key = platform::keys::kZ, .handler = H::kMainZtree},
    {.text = "^{O^}ptions", .key = platform::keys::kO, .handler = H::kMainOptions},
    {.text = "^{B^}atch", .key = platform::keys::kB, .handler = H::kMainBatch},
    {.text = "^{D^}os", .key = platform::keys::kD, .handler = H::kMainDos},
    {.text = "^{S^}howReport", .key = platform::keys::kS, .handler = H::kMainShowReport},
    {.text = "^{X^}port/Import", .key = platform::keys::kX, .handler = H::kMainXportImport},
    {.text = "^{Q^}uit", .key = platform::keys::kQ, .handler = H::kMainQuit},
    {.text = "^{M^}ore\x1A", .key = platform::keys::kM, .handler = H::kMainMore},
    // Hidden keys.
    {.key = platform::keys::kEsc, .handler = H::kMainQuit},
    {.key = platform::keys::kCtrlEnter, .handler = H::kMainLogCursorDirectory},
    {.key = platform::keys::kSpace, .handler = H::kMenuNext},
    {.key = platform::keys::kBackspace, .handler = H::kMenuPrevious},
    {.key = platform::keys::kEnter, .handler = H::kMenuExecute},
    {.key = platform::keys::kF10, .handler = H::kMainRemoteInstall},
    {.key = platform::keys::kN, .handler = H::kMainCancelPending},
    {.key = platform::keys::kP, .handler = H::kMainProceedPending},
    {.key = platform::keys::kDown, .handler = H::kMainCursorDown},
    {.key = platform::keys::kUp, .handler = H::kMainCursorUp},
    {.key = platform::keys::kLeft, .handler = H::kMainCursorLeft},
    {.key = platform::keys::kRight, .handler = H::kMainCursorRight},
    {.key = platform::keys::kHome, .handler = H::kMainCursorHome},
    {.key = platform::keys::kEnd, .handler = H::kMainCursorEnd},
    {.key = platform::keys::kPgUp, .handler = H::kMainCursorPageUp},
    {.key = platform::keys::kPgDn, .handler = H::kMainCursorPageDown},
    {.key = platform::keys::kCtrlHome, .handler = H::kMainCursorCtrlHome},
    {.key = platform::keys::kCtrlEnd, .handler = H::kMainCursorCtrlEnd},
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
