#pragma once
// Batch files for two computers on the emulated cable that run unattended
// (`crv nightly`), and what the tests compare after them.

#include <gtest/gtest.h>

#include <string>

#include "batch/batch_record.h"
#include "link/two_computer_fixture.h"
#include "platform/temp_tree.h"

namespace crv::batch {

// A file of `size` bytes whose contents differ at every position of a
// piece, so a lost, doubled or shifted piece shows.
inline std::string patterned(size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed + i / 65535) & 0xFF);
  return s;
}

inline records::SettingsRecord batch_settings(
    records::SettingsRecord s = link::testing::Node::remote_settings()) {
  s.copy_subdirectories = records::kYes;
  s.generate_report = records::kYes;
  return s;
}

struct JobSpec {
  std::string path;
  uint8_t function = kFunctionWildcopy;
  std::string include;
  std::string exclude;
};

inline void put_job(WindowJob& job, const JobSpec& spec) {
  set_field_text(job.path, spec.path);
  job.function = spec.function;
  set_field_text(job.include, spec.include);
  set_field_text(job.exclude, spec.exclude);
}

// Writes NAME.CVB into a computer's program directory (its drive's root).
inline void write_batch(link::testing::Node& n, const std::string& file, const JobSpec& left,
                        const JobSpec& right, uint8_t when_complete, const std::string& next = "",
                        const records::SettingsRecord& settings = batch_settings()) {
  BatchFile f;
  put_job(f.record.left, left);
  put_job(f.record.right, right);
  f.record.when_complete = when_complete;
  set_field_text(f.record.next_batch, next);
  f.settings = settings;
  const BatchFileBytes bytes = encode_batch_file(f);
  n.tree.write(file, std::string(bytes.begin(), bytes.end()));
}

inline void write_quit_batch(link::testing::Node& n, const std::string& file) {
  write_batch(n, file, {}, {}, kQuitCorvane);
}

// Whether a file holds exactly `want` (a failure shows only the sizes).
inline ::testing::AssertionResult holds(const test::TempTree& tree, const std::string& rel,
                                        const std::string& want) {
  if (!tree.exists(rel)) return ::testing::AssertionFailure() << rel << " is missing";
  const std::string got = tree.read(rel);
  if (got == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << rel << " differs: " << got.size() << " bytes, want " << want.size();
}

}  // namespace crv::batch
