/*
 * Reads, writes and lists batch files through the DOS file layer and reports the outcome of a read
 * or write as a result value. The two readers differ in strictness: the loaders' one wants the
 * whole file, while start-up's one insists only on the magic and takes what else is there.
 * Settings from a file pass through checked_settings before a caller gets them, and an opened file
 * is closed before its function returns.
 */
#include "batch/batch_file.h"

#include <algorithm>
#include <array>

#include "platform/le_bytes.h"
#include "records/settings_check.h"

namespace crv::batch {
namespace {

// Reads exactly buffer.size() bytes; false on an error or a short read.
bool read_exactly(platform::DosFs& fs, platform::FileHandle h, std::span<uint8_t> buffer) {
  const auto n = fs.read(h, buffer);
  return n && *n == buffer.size();
}

bool write_exactly(platform::DosFs& fs, platform::FileHandle h, std::span<const uint8_t> data) {
  const auto n = fs.write(h, data);
  return n && *n == data.size();
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Case-blind "less than" on two texts.
bool less_ignoring_case(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return upper(x) < upper(y); });
}

}  // namespace

BatchRead read_batch_file(platform::DosFs& fs, std::string_view path) {
  BatchRead out;
  const auto h = fs.open(path, platform::OpenMode::kReadWrite);
  if (!h) return out;
  BatchFileBytes bytes{};
  const std::span<uint8_t> all(bytes);
  // The && chain stops at the first failed read, yet the close below is reached in every case. The
  // sizes add up to the whole file: 2 + 278 + 30 + 2 = 312 bytes.
  bool whole = read_exactly(fs, *h, all.first(2)) && has_batch_magic(all);
  whole = whole && read_exactly(fs, *h, all.subspan(batch_file_offset::kRecord, kBatchRecordSize));
  whole = whole && read_exactly(fs, *h,
                                all.subspan(batch_file_offset::kSettings,
                                            records::kSettingsRecordSize + kBatchTrailerSize));
  fs.close(*h);
  if (!whole) {
    out.result = BatchReadResult::kBadFile;
    return out;
  }
  out.result = BatchReadResult::kRead;
  out.file = *decode_batch_file(bytes);
  // A batch file is outside input (the other computer can write it).
  out.file.settings = records::checked_settings(out.file.settings);
  return out;
}

StartupBatchRead read_startup_batch_file(platform::DosFs& fs, std::string_view path) {
  StartupBatchRead out;
  const auto h = fs.open(path, platform::OpenMode::kReadWrite);
  if (!h) return out;
  std::array<uint8_t, 2> magic{};
  if (!read_exactly(fs, *h, magic) || !has_batch_magic(magic)) {
    fs.close(*h);
    out.result = BatchReadResult::kBadFile;
    return out;
  }
  BatchRecordBytes record{};
  // The array starts zeroed, so bytes the file lacks stay zero. A file with 100 bytes after the
  // magic gives a record with 178 zero bytes at its end, no settings, and still kRead if the close
  // succeeds.
  fs.read(*h, record);  // a short record is taken as read, as DOS leaves it
  out.record = decode_batch_record(record);
  records::SettingsBytes settings{};
  if (read_exactly(fs, *h, settings))
    out.settings = records::checked_settings(records::decode_settings(settings));
  if (!fs.close(*h)) return out;  // not found
  out.result = BatchReadResult::kRead;
  return out;
}

BatchWriteResult write_batch_file(platform::DosFs& fs, std::string_view path, const BatchFile& f) {
  const BatchFileBytes bytes = encode_batch_file(f);
  if (const auto temp = fs.create_temp(path)) {
    // Until commit_temp the data is only in the temporary file, so a short write is dropped by
    // discarding it, and a file already under path is not touched.
    if (!write_exactly(fs, *temp, bytes)) {
      fs.discard_temp(*temp);
      return BatchWriteResult::kWriteFailed;
    }
    return fs.commit_temp(*temp, 0) ? BatchWriteResult::kWritten : BatchWriteResult::kWriteFailed;
  }
  // No temporary file here: create in place and check every byte.
  const auto h = fs.create(path, 0);
  if (!h) return BatchWriteResult::kCreateFailed;
  const bool written = write_exactly(fs, *h, bytes);
  // Closed in a statement of its own so that the handle is given back after a failed write too; a
  // failing close also counts as a failed write.
  const bool closed = fs.close(*h);
  return written && closed ? BatchWriteResult::kWritten : BatchWriteResult::kWriteFailed;
}

bool any_batch_file(platform::DosFs& fs, std::string_view dir) {
  platform::FindBlock dta;
  return fs.find_first(std::string(dir) + std::string(kAnyBatchPattern), 0, dta);
}

std::vector<BatchListEntry> list_batch_files(platform::DosFs& fs, std::string_view dir) {
  std::vector<BatchListEntry> list;
  platform::FindBlock dta;
  // The limit counts listed entries, so files skipped for not opening or lacking the magic use
  // none of the 93 places.
  for (bool found = fs.find_first(std::string(dir) + std::string(kPickBatchPattern), 0, dta);
       found && list.size() < kMaxBatchListEntries; found = fs.find_next(dta)) {
    const std::string file = dta.name();
    const auto h = fs.open(std::string(dir) + file, platform::OpenMode::kReadWrite);
    if (!h) continue;
    std::array<uint8_t, 2> magic{};
    std::array<uint8_t, kCommentSize> comment{};
    const bool batch = read_exactly(fs, *h, magic) && has_batch_magic(magic);
    // The comment is the start of the record, directly after the magic. A short read leaves zeros
    // behind it and the file is still listed.
    if (batch) fs.read(*h, comment);
    fs.close(*h);
    if (!batch) continue;
    BatchListEntry e;
    e.name = file.substr(0, file.find('.'));
    const auto text = get_text(comment, 0, kCommentSize - 1);
    e.comment = std::string(text);
    list.push_back(std::move(e));
  }
  std::sort(list.begin(), list.end(), [](const BatchListEntry& a, const BatchListEntry& b) {
    if (less_ignoring_case(a.name, b.name)) return true;
    if (less_ignoring_case(b.name, a.name)) return false;
    return less_ignoring_case(a.comment, b.comment);
  });
  return list;
}

}  // namespace crv::batch
