#pragma once
// Every routine an entry of the definition area can call, by name. The tables
// name handlers; the screens that own them bind a routine to each name at run
// time (ui/menu_handlers.h). The first group are the engine's own moves, which
// run on the descriptor whose entry was dispatched unless a screen binds them.

#include <cstdint>

namespace crv::ui {

enum class HandlerId : uint16_t {
  kNone,

  // Engine moves.
  kMenuNext,            // highlight the next entry (Space, Tab)
  kMenuPrevious,        // highlight the previous entry (Backspace)
  kMenuExecute,         // run the highlighted entry (Enter)
  kFormNextField,       // Down
  kFormPreviousField,   // Up
  kFormNextGroup,       // Tab in forms
  kFormPreviousGroup,   // Shift-Tab
  kFieldNextValue,      // Right in a choice field: next value, then apply it
  kFieldPreviousValue,  // Left in a choice field: previous value, then apply it

  // Main menu.
  kMainHelp,
  kMainLog,
  kMainFind,
  kMainWildcopy,
  kMainCopy,
  kMainErase,
  kMainTag,
  kMainGroupTag,
  kMainUngroupTag,
  kMainAgainTag,
  kMainQuit,
  kMainMore,  // the next entry, across the page break; a move of its own
  kMainView,
  kMainRename,
  kMainZtree,
  kMainOptions,
  kMainBatch,
  kMainDos,
  kMainShowReport,
  kMainXportImport,
  kMainLogCursorDirectory,  // Ctrl-Enter
  kMainRemoteInstall,       // F10
  kMainCancelPending,       // N
  kMainProceedPending,      // P
  kMainCursorDown,
  kMainCursorUp,
  kMainCursorLeft,
  kMainCursorRight,
  kMainCursorHome,
  kMainCursorEnd,
  kMainCursorPageUp,
  kMainCursorPageDown,
  kMainCursorCtrlHome,
  kMainCursorCtrlEnd,

  // Options screen: menu bar.
  kOptionsHelp,
  kOptionsSave,
  kOptionsRestore,
  kOptionsQuit,
  // Options screen: fields (each value of a field applies itself through the
  // field's handler, which reads the field's highlight).
  kOptCopySubdirectories,
  kOptCopyNewerOnly,
  kOptConfirmOverwrite,
  kOptShowHidden,
  kOptOverwriteReadOnly,
  kOptOnlyOnTarget,
  kOptSimulateCopy,
  kOptGenerateReport,
  kOptDateRange,
  kOptCopyDate,
  kOptTransferMode,
  kOptPortSerial,
  kOptPortParallel,
  kOptBaud,
  kOptTurboCopy,
  kOptSortBy,
  kOptSortOrder,
  kOptRightWindow,
  kOptLoLightNext,
  kOptLoLightPrevious,
  kOptHiLightNext,
  kOptHiLightPrevious,
  kOptBackGndNext,
  kOptBackGndPrevious,

  // Batch editor: menu bar.
  kBatchEditHelp,
  kBatchEditLoad,
  kBatchEditSave,
  kBatchEditRestore,
  kBatchEditOptions,
  kBatchEditQuit,
  // Batch editor: fields (text fields start the line editor on Right).
  kBeLeftPathEdit,
  kBeLeftFunction,
  kBeLeftIncludeEdit,
  kBeLeftExcludeEdit,
  kBeRightPathEdit,
  kBeRightFunction,
  kBeRightIncludeEdit,
  kBeRightExcludeEdit,
  kBeStartWindow,
  kBeWhenComplete,
  kBeNextBatchEdit,
  kBeCommentEdit,

  // Batch bar (Run / Edit).
  kBatchRun,
  kBatchEditOpen,
  kBatchBarLeave,  // Esc

  // Ztree.
  kZtreeHelp,
  kZtreeLog,
  kZtreeChangeDrive,
  kZtreeReread,
  kZtreeMakeDir,
  kZtreeEraseDir,
  kZtreeQuit,
  kZtreeNextNode,      // Down, Right
  kZtreePreviousNode,  // Up, Left
  kZtreeRoot,          // Home
  kZtreeLastNode,      // End
  kZtreePageUp,
  kZtreePageDown,

  // View and ShowReport.
  kViewHelp,
  kViewSearch,
  kViewQuit,
  kViewLineUp,        // Up, Ctrl-E
  kViewLineDown,      // Down, Ctrl-X
  kViewPageUp,        // PgUp, Ctrl-R
  kViewPageDown,      // PgDn, Ctrl-C
  kViewHome,          // Home, Ctrl-Home
  kViewEnd,           // End, Ctrl-End
  kViewRepeatSearch,  // Ctrl-L

  // Copy and Erase choices, Xport/Import.
  kCopyCursorItem,
  kCopyTaggedItems,
  kCopyCancel,
  kEraseCursorItem,
  kEraseTaggedItems,
  kEraseCancel,
  kXport,
  kImport,
  kXportImportCancel,

  kCount,
};

inline constexpr int kHandlerCount = static_cast<int>(HandlerId::kCount);

}  // namespace crv::ui
