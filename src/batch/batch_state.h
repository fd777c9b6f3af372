#pragma once
// The batch runner's and the batch editor's state for one computer's whole
// run: the batch in memory (record, and the two bytes kept after the working
// copy of the settings), the step bookkeeping of an interrupted run, and what
// the editor keeps between visits.

#include <cstdint>
#include <string>

#include "batch/batch_record.h"

namespace crv::batch {

// The word the pick list shows in its prompt.
enum class PickMode : uint8_t { kLoad, kRun, kSave };

struct BatchState {
  BatchRecord record;
  // The two bytes behind the working copy: a load fills them, a save writes
  // them as the file's trailing bytes, and the change check counts them.
  BatchTrailer working_trailer{};

  // An aborted run leaves batch_name empty and keeps it here for [P].
  std::string disarmed_name;
  // The pending_operation of the copy or erase interrupted inside a step.
  uint8_t inner_kind = 0;

  // The editor: the file last loaded or saved ("NIGHTLY.CVB"; empty: none).
  std::string current_batch_name;
  uint8_t sum = 0;  // batch_sum as last taken
  bool edit_mode = false;
  bool leave_batch_bar = false;
  PickMode pick_mode = PickMode::kLoad;
};

}  // namespace crv::batch
