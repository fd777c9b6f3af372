#pragma once
// What a copy keeps for one computer from its first check to its summary,
// and what an interrupted copy leaves for [P] to resume: the pending
// WorkList, the walk's resume stack, the filters and the counters.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/copy_filters.h"
#include "commands/copy_host_names.h"
#include "commands/copy_records.h"
#include "commands/xport_path_file.h"
#include "link/copy_abort_codes.h"

namespace crv::commands {

// Phases of a copy, kept in the low bits of pending_operation.
enum CopyPhase : uint8_t {
  kPhaseCursorDirectory = 2,
  kPhaseCursorFile = 3,
  kPhaseTaggedDirectories = 4,
  kPhaseTaggedFiles = 5,
  kPhaseWildcopyDirectories = 6,
  kPhaseWildcopyFiles = 7,
};

// copy_aborted values; the link's time-out reports set two of them.
using link::kAbortedByTargetUser;
using link::kAbortedHere;
using link::kNotAborted;

inline constexpr size_t kTransferBufferSize = 0x10000;
inline constexpr size_t kWildcopySpecSize = 44;
// The deepest relative path a walk enters.
inline constexpr size_t kMaxWalkRelPath = 61;

// Where a walk stopped when the list it was sending got no further.
enum class WalkResume : uint8_t {
  kNone,      // no walk interrupted
  kFileScan,  // in the middle of a directory's files: go on after file_scan_seen entries
  kPop,       // the directory's last list: go on with the parent
};

struct WalkState {
  std::string rel_path;
  uint8_t dir_attr = kUnknownDirAttr;
  std::vector<uint16_t> stack;  // entries seen in each parent's subdirectory scan
  WalkResume resume = WalkResume::kNone;
  uint16_t file_scan_seen = 0;
};

// A copy driven by a path file (Xport or Import) on this computer. The path
// file stays open while either flag is set.
struct PathFileCopy {
  bool exporting = false;  // an Xport from here is copying
  bool importing = false;  // from the first accepted Import request to the copy's end
  bool serving = false;    // the other computer's Import takes files from here
  std::unique_ptr<PathFile> file;
  // Import: the entry asked for last; only its file may arrive.
  std::optional<PathEntry> requested;
  bool active() const { return exporting || importing; }
};

// The whole copy's progress as the copy screen shows it (copy_progress.h).
struct CopyProgress {
  bool active = false;  // the copy screen shows it
  uint64_t start_ms = 0;
  uint64_t done = 0;   // bytes of the files that went whole
  uint64_t total = 0;  // bytes of the files to copy in the lists handed so far
  bool in_file = false;
  uint32_t file_bytes = 0;  // Local copies: the bytes of the file in hand so far
};

struct CopyState {
  WorkList work_list;
  CopyCounters counters;
  CopyProgress progress;
  uint8_t copy_aborted = kNotAborted;
  bool target_full = false;
  NameFilter filter;
  std::string include_spec;  // Wildcopy, up to 44 characters each
  std::string exclude_spec;
  WalkState walk;
  PathFileCopy path_copy;
  // Phases 4 and 6: the next window entry the directory loop looks at, and
  // the one whose tree is being sent while a walk is under way.
  size_t directory_loop_next = 0;
  std::optional<size_t> directory_walking;
  // Phases 5 and 7: the next window entry the file loop looks at.
  size_t file_loop_next = 0;
  // In Remote mode a source file could not be read as listed: the copy ends
  // without leaving a pending operation, and the listing is read again.
  bool source_failed = false;
  // This computer is the target side of a Remote copy.
  bool receiving = false;
  // Target side: the length of the piece received last, until the next step
  // arrives. A sender that missed the piece's final ACK sends it again.
  std::optional<uint32_t> piece_may_come_again;
  // Both sides check every file of this batch end to end (CRC-32C of the
  // whole file) before it is committed; set from the batch-start block.
  bool file_check = false;
  // Between two Corvanes: this batch's host names, modes and times.
  BatchHostNames names;
  // Between two Corvanes: a file of this batch goes on from what the target
  // kept of it when it was interrupted.
  bool resume = false;
  // For the report: the copy used the whole-file check.
  bool file_check_used = false;
  // For the report: the source and target window paths of the copy.
  std::string source_path;
  std::string target_path;
  // One piece of file data in transit.
  std::vector<uint8_t> transfer_buffer = std::vector<uint8_t>(kTransferBufferSize);

  // Bookkeeping of the list being handled, for an abort.
  size_t handling = 0;              // index of the entry being handled
  bool handling_counted = false;    // it was added to files copied
  std::optional<size_t> last_data;  // the last COPY entry whose data was started
  bool last_data_done = false;      // ... and whose data all went out
  bool abort_from_target = false;   // the target side ended the copy

  bool aborted() const { return copy_aborted != kNotAborted; }
};

}  // namespace crv::commands
