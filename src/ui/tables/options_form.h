#pragma once
// The Options screen form: the "OPTIONS:" menu bar on row 24 and its fields
// in four groups (copy options; communications; directory options; colours).

#include "platform/bios_key.h"
#include "ui/menu_types.h"
#include "ui/tables/field_entries.h"

namespace crv::ui::tables {

using H = HandlerId;

inline constexpr EntryDef kOptionsBarEntries[] = {
    {.text = "^{H^}elp", .key = platform::keys::kH, .handler = H::kOptionsHelp},
    {.text = "^{S^}ave", .key = platform::keys::kS, .handler = H::kOptionsSave},
    {.text = "^{R^}estore", .key = platform::keys::kR, .handler = H::kOptionsRestore},
    {.text = "^{Q^}uit", .key = platform::keys::kQ, .handler = H::kOptionsQuit},
    kDefaultMark,
    {.key = platform::keys::kSpace, .handler = H::kMenuNext},
    {.key = platform::keys::kBackspace, .handler = H::kMenuPrevious},
    {.key = platform::keys::kEnter, .handler = H::kMenuExecute},
    {.key = platform::keys::kEsc, .handler = H::kOptionsQuit},
    {.key = platform::keys::kDown, .handler = H::kFormNextField},
    {.key = platform::keys::kUp, .handler = H::kFormPreviousField},
    {.key = platform::keys::kTab, .handler = H::kFormNextGroup},
    {.key = platform::keys::kShiftTab, .handler = H::kFormPreviousGroup},
};

template <HandlerId kHandler>
inline constexpr EntryDef kNoYesEntries[] = {
    {.text = "^{N^}o", .key = platform::keys::kN, .handler = kHandler},
    {.text = "^{Y^}es", .key = platform::keys::kY, .handler = kHandler},
    kRightNextValue,
    kLeftPreviousValue,
};

// All six operators share one handler, so the handler id alone does not tell which was picked; the
// chosen entry has to. None has a hotkey, which leaves the two stepping entries at the end to
// change the value.
inline constexpr EntryDef kDateRangeEntries[] = {
    {.text = "=", .handler = H::kOptDateRange},
    {.text = ">", .handler = H::kOptDateRange},
    {.text = "<", .handler = H::kOptDateRange},
    {.text = ">=", .handler = H::kOptDateRange},
    {.text = "<=", .handler = H::kOptDateRange},
    {.text = "<>", .handler = H::kOptDateRange},
    kRightNextValue,
    kLeftPreviousValue,
};

// The third value has no fixed text: its text_slot names the text to show, so the date can change
// while this table stays constant.
inline constexpr EntryDef kCopyDateEntries[] = {
    {.text = "None", .handler = H::kOptCopyDate},
    {.text = "Today", .handler = H::kOptCopyDate},
    {.handler = H::kOptCopyDate, .text_slot = TextSlot::kCopyDate},
    kRightNextValue,
    kLeftPreviousValue,
};

// The choice made here decides which port list belongs in the port slot and whether the baud slot
// is filled.
inline constexpr EntryDef kTransferModeEntries[] = {
    {.text = "Serial", .handler = H::kOptTransferMode},
    {.text = "Parallel", .handler = H::kOptTransferMode},
    kRightNextValue,
    kLeftPreviousValue,
};

inline constexpr EntryDef kPortSerialEntries[] = {
    {.text = "COM^{1^}", .key = platform::keys::k1, .handler = H::kOptPortSerial},
    {.text = "COM^{2^}", .key = platform::keys::k2, .handler = H::kOptPortSerial},
    {.text = "COM^{3^}", .key = platform::keys::k3, .handler = H::kOptPortSerial},
    {.text = "COM^{4^}", .key = platform::keys::k4, .handler = H::kOptPortSerial},
    {.handler = H::kOptPortSerial, .text_slot = TextSlot::kPortAddress},
    kRightNextValue,
    kLeftPreviousValue,
};

inline constexpr EntryDef kPortParallelEntries[] = {
    {.text = "LPT^{1^}", .key = platform::keys::k1, .handler = H::kOptPortParallel},
    {.text = "LPT^{2^}", .key = platform::keys::k2, .handler = H::kOptPortParallel},
    {.text = "LPT^{3^}", .key = platform::keys::k3, .handler = H::kOptPortParallel},
    {.text = "LPT^{4^}", .key = platform::keys::k4, .handler = H::kOptPortParallel},
    kRightNextValue,
    kLeftPreviousValue,
};

// One value per page, so the field shows one speed at a time.
inline constexpr EntryDef kBaudEntries[] = {
    {.text = "  9600", .handler = H::kOptBaud},
    kPageBreak,
    {.text = " 19200", .handler = H::kOptBaud},
    kPageBreak,
    {.text = " 38400", .handler = H::kOptBaud},
    kPageBreak,
    {.text = " 57600", .handler = H::kOptBaud},
    kPageBreak,
    {.text = "115200", .handler = H::kOptBaud},
    kDefaultMark,
    kRightNextValue,
    kLeftPreviousValue,
};

// The values have no hotkeys, so Name and None, which begin with the same letter, need no distinct
// keys.
inline constexpr EntryDef kSortByEntries[] = {
    {.text = "Name", .handler = H::kOptSortBy},
    {.text = ".Ext", .handler = H::kOptSortBy},
    {.text = "Size", .handler = H::kOptSortBy},
    {.text = "Date", .handler = H::kOptSortBy},
    {.text = "None", .handler = H::kOptSortBy},
    kRightNextValue,
    kLeftPreviousValue,
};

inline constexpr EntryDef kSortOrderEntries[] = {
    {.text = "Up", .handler = H::kOptSortOrder},
    {.text = "Down", .handler = H::kOptSortOrder},
    kRightNextValue,
    kLeftPreviousValue,
};

inline constexpr EntryDef kRightWindowEntries[] = {
    {.text = "Remote", .handler = H::kOptRightWindow},
    {.text = "Local", .handler = H::kOptRightWindow},
    kRightNextValue,
    kLeftPreviousValue,
};

// The colour fields have no values: Right and Left step the colour itself.
inline constexpr EntryDef kLoLightColorEntries[] = {
    {.key = platform::keys::kRight, .handler = H::kOptLoLightNext},
    {.key = platform::keys::kLeft, .handler = H::kOptLoLightPrevious},
};
inline constexpr EntryDef kHiLightColorEntries[] = {
    {.key = platform::keys::kRight, .handler = H::kOptHiLightNext},
    {.key = platform::keys::kLeft, .handler = H::kOptHiLightPrevious},
};
inline constexpr EntryDef kBackGndColorEntries[] = {
    {.key = platform::keys::kRight, .handler = H::kOptBackGndNext},
    {.key = platform::keys::kLeft, .handler = H::kOptBackGndPrevious},
};

// Separators take up a slot like any field, so they count in the slot numbers below. The array is
// constexpr and cannot be written, so the screen has to make its changes in a copy. The parallel
// port list is missing here on purpose: it has a descriptor but gets a slot only by replacing the
// serial one.
inline constexpr ChildSlot kOptionsChildren[] = {
    child(MenuId::kOptCopySubdirectories),
    child(MenuId::kOptCopyNewerOnly),
    child(MenuId::kOptConfirmOverwrite),
    child(MenuId::kOptShowHidden),
    child(MenuId::kOptOverwriteReadOnly),
    child(MenuId::kOptOnlyOnTarget),
    child(MenuId::kOptSimulateCopy),
    child(MenuId::kOptGenerateReport),
    child(MenuId::kOptDateRange),
    child(MenuId::kOptCopyDate),
    kGroupSeparator,
    child(MenuId::kOptTransferMode),
    child(MenuId::kOptPortSerial),  // or the parallel list
    child(MenuId::kOptBaud),        // empty while the link is parallel
    child(MenuId::kOptTurboCopy),
    kGroupSeparator,
    child(MenuId::kOptSortBy),
    child(MenuId::kOptSortOrder),
    child(MenuId::kOptRightWindow),
    kGroupSeparator,
    child(MenuId::kOptLoLightColor),  // the colour slots are empty on a monochrome display
    child(MenuId::kOptHiLightColor),
    child(MenuId::kOptBackGndColor),
};

// The slots the Options screen rewrites.
inline constexpr int kOptionsPortSlot = 12;
inline constexpr int kOptionsBaudSlot = 13;
// Ten copy options, four communications fields, three directory fields and the three separators
// come before it: 10 + 4 + 3 + 3 = 20.
inline constexpr int kOptionsLoLightSlot = 20;
inline constexpr int kOptionsHiLightSlot = 21;
inline constexpr int kOptionsBackGndSlot = 22;
// These checks stop the build when a field or separator is added or removed ahead of a slot
// without its constant being adjusted; otherwise the screen would replace or empty the wrong
// field.
static_assert(kOptionsChildren[kOptionsPortSlot] == child(MenuId::kOptPortSerial));
static_assert(kOptionsChildren[kOptionsBaudSlot] == child(MenuId::kOptBaud));
static_assert(kOptionsChildren[kOptionsLoLightSlot] == child(MenuId::kOptLoLightColor));
static_assert(kOptionsChildren[kOptionsHiLightSlot] == child(MenuId::kOptHiLightColor));
static_assert(kOptionsChildren[kOptionsBackGndSlot] == child(MenuId::kOptBackGndColor));

// The descriptors stand in the order of their MenuId values. The two port fields share row 5 and
// column 41, so either can take the other's place on the screen. In the fields with values of
// fixed length, title_width plus the value texts, with one blank between them, comes to 35: Sort
// By has 11 + 24, Sort Order 28 + 7, and the parallel port 16 + 19. When a value text changes
// length, title_width has to change by the same amount the other way to keep the right edge even.
inline constexpr DescriptorDef kOptionsDefs[] = {
    {.id = MenuId::kOptions,
     .row = 24,
     .col = 0,
     .title = "^{OPTIONS:",
     .flags = kFlagTitleNeverReverse,
     .entries = kOptionsBarEntries,
     .children = kOptionsChildren},
    // Group 1: copy options.
    {.id = MenuId::kOptCopySubdirectories,
     .row = 4,
     .col = 2,
     .title = "^{Copy from Subdirectories:",
     .title_width = 29,
     .entries = kNoYesEntries<H::kOptCopySubdirectories>},
    {.id = MenuId::kOptCopyNewerOnly,
     .row = 6,
     .col = 2,
     .title = "^{Copy Newer Files Only:",
     .title_width = 29,
     .entries = kNoYesEntries<H::kOptCopyNewerOnly>},
    {.id = MenuId::kOptConfirmOverwrite,
     .row = 8,
     .col = 2,
     .title = "^{Confirm before Overwriting:",
     .title_width = 29,
     .entries = kNoYesEntries<H::kOptConfirmOverwrite>},
    {.id = MenuId::kOptShowHidden,
     .row = 10,
     .col = 2,
     .title = "^{Copy/Display Hidden Files:",
     .title_width = 29,
     .entries = kNoYesEntries<H::kOptShowHidden>},
    {.id = MenuId::kOptOverwriteReadOnly,
     .row = 12,
     .col = 2,
     .title = "^{Overwrite Read-only Files:",
     .title_width = 29,
     .entries = kNoYesEntries<H::kOptOverwriteReadOnly>},
    {.id = MenuId::kOptOnlyOnTarget,
     .row = 14,
     .col = 2,
     .title = "^{Copy Files Only on Target:",
     .title_width = 29,
     .entries = kNoYesEntries<H::kOptOnlyOnTarget>},
    {.id = MenuId::kOptSimulateCopy,
     .row = 16,
     .col = 2,
     .title = "^{Simulate Copy:",
     .title_width = 29,
     .entries = kNoYesEntries<H::kOptSimulateCopy>},
    {.id = MenuId::kOptGenerateReport,
     .row = 18,
     .col = 2,
     .title = "^{Generate Report File:",
     .title_width = 29,
     .entries = kNoYesEntries<H::kOptGenerateReport>},
    {.id = MenuId::kOptDateRange,
     .row = 20,
     .col = 2,
     .title = "^{Copy Date Range:",
     .title_width = 21,
     .entries = kDateRangeEntries},
    {.id = MenuId::kOptCopyDate,
     .row = 21,
     .col = 2,
     .title = "^{Copy Date:",
     .title_width = 16,
     .entries = kCopyDateEntries},
    // Group 2: communications parameters.
    {.id = MenuId::kOptTransferMode,
     .row = 4,
     .col = 41,
     .title = "^{Transfer Mode:",
     .title_width = 20,
     .entries = kTransferModeEntries},
    {.id = MenuId::kOptPortSerial,
     .row = 5,
     .col = 41,
     .title = "^{Port:",
     .title_width = 10,
     .entries = kPortSerialEntries},
    {.id = MenuId::kOptPortParallel,
     .row = 5,
     .col = 41,
     .title = "^{Port:",
     .title_width = 16,
     .entries = kPortParallelEntries},
    {.id = MenuId::kOptBaud,
     .row = 6,
     .col = 41,
     .title = "^{Baud:",
     .title_width = 29,
     .flags = kFlagHighlightNotReverse,
     .entries = kBaudEntries},
    {.id = MenuId::kOptTurboCopy,
     .row = 7,
     .col = 41,
     .title = "^{Turbo Copy Mode:",
     .title_width = 29,
     .entries = kNoYesEntries<H::kOptTurboCopy>},
    // Group 3: directory options.
    {.id = MenuId::kOptSortBy,
     .row = 11,
     .col = 41,
     .title = "^{Sort By:",
     .title_width = 11,
     .entries = kSortByEntries},
    {.id = MenuId::kOptSortOrder,
     .row = 12,
     .col = 41,
     .title = "^{Sort Order:",
     .title_width = 28,
     .entries = kSortOrderEntries},
    {.id = MenuId::kOptRightWindow,
     .row = 14,
     .col = 41,
     .title = "^{Right Window:",
     .title_width = 23,
     .entries = kRightWindowEntries},
    // Group 4: colour display.
    {.id = MenuId::kOptLoLightColor,
     .row = 18,
     .col = 41,
     .title = "^{LoLight Color:",
     .entries = kLoLightColorEntries},
    {.id = MenuId::kOptHiLightColor,
     .row = 19,
     .col = 41,
     .title = "^{HiLight Color:",
     .entries = kHiLightColorEntries},
    {.id = MenuId::kOptBackGndColor,
     .row = 20,
     .col = 41,
     .title = "^{BackGnd Color:",
     .entries = kBackGndColorEntries},
};

}  // namespace crv::ui::tables
