#pragma once
// The pick list of batch files: a framed list in the middle of the screen
// with every batch file of the directory of CRV.EXE and its comment, moved
// through with the cursor keys or by typing a name, which the list follows.

#include <optional>
#include <string>
#include <vector>

#include "batch/batch_file.h"
#include "batch/batch_state.h"
#include "shell/computer.h"

namespace crv::batch {

inline constexpr ui::Rect kPickOuterBox{6, 16, 21, 64};
inline constexpr ui::Rect kPickInnerBox{7, 18, 20, 62};
inline constexpr ui::Rect kPickPromptLine{18, 18, 18, 62};
inline constexpr ui::Rect kPickNameBox{7, 18, 18, 29};
inline constexpr int kPickFirstRow = 8;
inline constexpr int kPickRows = 10;
inline constexpr int kPickNameCol = 20;
inline constexpr int kPickCommentCol = 31;
inline constexpr int kPickScrollCol = 62;
inline constexpr int kPickPromptRow = 19;
inline constexpr int kPickPromptCol = 20;
inline constexpr int kPickTypingCol = 36;
inline constexpr int kPickPageStep = 9;
inline constexpr int kPickBarCells = 8;

// The prompt word of each mode, followed by "-batchname: ".
std::string_view pick_mode_word(PickMode mode);

// The highlighted entry while a name is typed: the first whose name is not
// below the typed text (8 characters, case ignored); the last when all are.
size_t typed_match(const std::vector<BatchListEntry>& entries, std::string_view typed);
// The first entry shown for a typed match: it is put on the sixth row unless
// it lies within the first ten or the last five entries.
size_t typed_match_top(size_t match, size_t count);

// Shows the list of the directory's batch files and returns the chosen name
// with the extension CVB, or nothing. The screen under the list is kept and
// put back.
std::optional<std::string> pick_batch_file(shell::Computer& c, PickMode mode);

}  // namespace crv::batch
