/*
 * Converts batch records and whole batch files between structs and their fixed byte layouts.
 * Encoders and decoders use the same offsets and matching field helpers, so the two directions
 * stay mirror images and a moved offset moves in both. A whole file nests the record and the
 * settings between the magic and the trailer, and the change check sums the same encoded bytes.
 */
#include "batch/batch_record.h"

#include <numeric>

namespace crv::batch {
namespace {

namespace o = batch_offset;

// Copies the entire field, including whatever follows the NUL, so those bytes survive a load and
// save. No bounds check is made: at + N must lie within the span.
template <size_t N>
void put_field(std::span<uint8_t> b, size_t at, const std::array<char, N>& field) {
  for (size_t i = 0; i < N; ++i) b[at + i] = static_cast<uint8_t>(field[i]);
}

template <size_t N>
void get_field(std::span<const uint8_t> b, size_t at, std::array<char, N>& field) {
  for (size_t i = 0; i < N; ++i) field[i] = static_cast<char>(b[at + i]);
}

// Both windows have the same four fields, but at offsets 129 apart (the paths at 31 and 160), so
// the caller passes the positions.
void put_job(std::span<uint8_t> b, const WindowJob& job, size_t path, size_t function,
             size_t include, size_t exclude) {
  put_field(b, path, job.path);
  b[function] = job.function;
  put_field(b, include, job.include);
  put_field(b, exclude, job.exclude);
}

WindowJob get_job(std::span<const uint8_t> b, size_t path, size_t function, size_t include,
                  size_t exclude) {
  WindowJob job;
  get_field(b, path, job.path);
  job.function = b[function];
  get_field(b, include, job.include);
  get_field(b, exclude, job.exclude);
  return job;
}

}  // namespace

BatchRecordBytes encode_batch_record(const BatchRecord& r) {
  BatchRecordBytes b{};
  put_field(b, o::kComment, r.comment);
  put_job(b, r.left, o::kLeftPath, o::kLeftFunction, o::kLeftInclude, o::kLeftExclude);
  b[o::kStartWindow] = r.start_window;
  b[o::kWhenComplete] = r.when_complete;
  put_field(b, o::kNextBatch, r.next_batch);
  put_job(b, r.right, o::kRightPath, o::kRightFunction, o::kRightInclude, o::kRightExclude);
  return b;
}

BatchRecord decode_batch_record(std::span<const uint8_t, kBatchRecordSize> bytes) {
  const std::span<const uint8_t> b = bytes;
  BatchRecord r;
  get_field(b, o::kComment, r.comment);
  r.left = get_job(b, o::kLeftPath, o::kLeftFunction, o::kLeftInclude, o::kLeftExclude);
  r.start_window = b[o::kStartWindow];
  r.when_complete = b[o::kWhenComplete];
  get_field(b, o::kNextBatch, r.next_batch);
  r.right = get_job(b, o::kRightPath, o::kRightFunction, o::kRightInclude, o::kRightExclude);
  return r;
}

bool has_batch_magic(std::span<const uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == kBatchMagic0 && bytes[1] == kBatchMagic1;
}

BatchFileBytes encode_batch_file(const BatchFile& f) {
  namespace fo = batch_file_offset;
  BatchFileBytes b{};
  b[fo::kMagic] = kBatchMagic0;
  b[fo::kMagic + 1] = kBatchMagic1;
  const BatchRecordBytes record = encode_batch_record(f.record);
  std::copy(record.begin(), record.end(), b.begin() + fo::kRecord);
  const records::SettingsBytes settings = records::encode_settings(f.settings);
  std::copy(settings.begin(), settings.end(), b.begin() + fo::kSettings);
  std::copy(f.trailer.begin(), f.trailer.end(), b.begin() + fo::kTrailer);
  return b;
}

std::optional<BatchFile> decode_batch_file(std::span<const uint8_t> bytes) {
  namespace fo = batch_file_offset;
  // Size and magic are tested before the bytes are cut up, since taking a subspan past the end is
  // undefined. A longer input passes and its extra bytes are ignored.
  if (bytes.size() < kBatchFileSize || !has_batch_magic(bytes)) return std::nullopt;
  BatchFile f;
  f.record = decode_batch_record(bytes.subspan<fo::kRecord, kBatchRecordSize>());
  f.settings = records::decode_settings(bytes.subspan(fo::kSettings, records::kSettingsRecordSize));
  f.trailer = {bytes[fo::kTrailer], bytes[fo::kTrailer + 1]};
  return f;
}

// Sums the encoded forms, not the structs in memory, so padding has no part in it. A total of 300
// gives 300 - 256 = 44.
uint8_t batch_sum(const BatchRecord& record, const records::SettingsRecord& working,
                  const BatchTrailer& trailer) {
  const records::SettingsBytes s = records::encode_settings(working);
  const BatchRecordBytes r = encode_batch_record(record);
  unsigned sum = std::accumulate(s.begin(), s.end(), 0u);
  sum = std::accumulate(trailer.begin(), trailer.end(), sum);
  sum = std::accumulate(r.begin(), r.end(), sum);
  return static_cast<uint8_t>(sum & 0xFF);
}

}  // namespace crv::batch
