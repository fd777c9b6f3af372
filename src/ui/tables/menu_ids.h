/*
 * Numbers the menus, forms and form fields from zero without gaps, so an id can serve as an index.
 */
#pragma once
// Every descriptor of the definition area, by name. Forms list their fields
// right after them.

#include <cstdint>

namespace crv::ui {

// No enumerator has an explicit value, so a new one shifts those after it, and kCount gives the
// right number only while it stays last.
enum class MenuId : uint8_t {
  kMainMenu,

  kOptions,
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
  kOptLoLightColor,
  kOptHiLightColor,
  kOptBackGndColor,

  kBatchEdit,
  kBeLeftPath,
  kBeLeftFunction,
  kBeLeftInclude,
  kBeLeftExclude,
  kBeRightPath,
  kBeRightFunction,
  kBeRightInclude,
  kBeRightExclude,
  kBeStartWindow,
  kBeWhenComplete,
  kBeNextBatch,
  kBeComment,

  kBatchBar,
  kZtreeMenu,
  kViewMenu,
  kCopyChoice,
  kEraseChoice,
  kXportImportChoice,

  kCount,
};

// The cast is needed because a scoped enum does not convert to int by itself.
inline constexpr int kMenuCount = static_cast<int>(MenuId::kCount);

}  // namespace crv::ui
