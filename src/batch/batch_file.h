#pragma once
// Batch files on the DOS drives: reading one (as the loaders and as start-up
// do), writing one whole or not at all, and listing the batch files of a
// directory.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_record.h"
#include "platform/dos_fs.h"

namespace crv::batch {

inline constexpr std::string_view kBatchExtension = ".CVB";
inline constexpr std::string_view kCannotFind = "Cannot find ";
inline constexpr std::string_view kErrorInBatchfile = "Error in Batchfile: ";
// Search patterns: any batch file (the "none found" check), and the ones the
// pick list offers (base names of up to 8 characters).
inline constexpr std::string_view kAnyBatchPattern = "*.cvb";
inline constexpr std::string_view kPickBatchPattern = "????????.cvb";

enum class BatchReadResult : uint8_t { kRead, kNotFound, kBadFile };

struct BatchRead {
  BatchReadResult result = BatchReadResult::kNotFound;
  BatchFile file;  // whole only when result is kRead
};

// The loaders' read: the file opened for reading and writing, the magic, then
// exactly 278 record bytes and exactly 32 bytes (settings and trailer). A
// file that cannot be opened is not found; a wrong magic or a short read is a
// bad file. The file is closed in every case.
BatchRead read_batch_file(platform::DosFs& fs, std::string_view path);

// Start-up's read: the magic, the record and then the 30 settings bytes; the
// trailing bytes are not read. A failing close counts as not found.
struct StartupBatchRead {
  BatchReadResult result = BatchReadResult::kNotFound;
  BatchRecord record;
  std::optional<records::SettingsRecord> settings;  // when all 30 bytes were there
};
StartupBatchRead read_startup_batch_file(platform::DosFs& fs, std::string_view path);

enum class BatchWriteResult : uint8_t { kWritten, kCreateFailed, kWriteFailed };

// Writes all 312 bytes under `path` (normal attributes, replacing a file of
// that name). The file is written under a temporary name and put in place
// only once it is complete, so a failure leaves an existing file as it was;
// drives that cannot do that get a plain create with every byte checked.
BatchWriteResult write_batch_file(platform::DosFs& fs, std::string_view path, const BatchFile& f);

// Whether `dir` (ending in a backslash) holds a file matching "*.cvb".
bool any_batch_file(platform::DosFs& fs, std::string_view dir);

// A pick-list entry: the base name (cut at the ".") and the Batch Comment.
struct BatchListEntry {
  std::string name;
  std::string comment;
};
inline constexpr size_t kMaxBatchListEntries = 93;

// The files of `dir` matching "????????.cvb" (normal files only) that carry
// the magic, with their comments, the first 93 found, sorted by name and then
// comment, letters compared without regard to case.
std::vector<BatchListEntry> list_batch_files(platform::DosFs& fs, std::string_view dir);

}  // namespace crv::batch
