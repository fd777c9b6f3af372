/*
 * Makes the target directories and writes one target file through a temporary that DosFs holds. A
 * TargetFile is started by create or reopen, filled by write or copy_from, and ended by commit,
 * keep or discard, each of which gives up the handle. A handle still held at destruction is
 * discarded, so an early return by the caller puts no partial file in place.
 */
#include "commands/copy_target.h"

#include <string>

namespace crv::commands {
namespace {

// "C:\\A\\B\\" -> "C:\\A", "C:\\A\\B": the directories below the root.
void make_prefixes(platform::DosFs& fs, std::string_view dir) {
  std::string path(dir);
  while (!path.empty() && path.back() == '\\') path.pop_back();
  // A bare root such as "C:\" has been trimmed to "C:" by now and has no backslash left, so
  // nothing is made for it.
  const size_t root = path.find('\\');
  if (root == std::string::npos) return;
  for (size_t at = path.find('\\', root + 1); at != std::string::npos; at = path.find('\\', at + 1))
    fs.make_dir(path.substr(0, at));
  if (path.size() > root + 1) fs.make_dir(path);
}

}  // namespace

void make_target_directories(platform::DosFs& fs, std::string_view dir) { make_prefixes(fs, dir); }

void create_target_directories(platform::DosFs& fs, std::string_view dir) {
  std::string path(dir);
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  if (path.size() <= 3) return;  // a root always exists
  const auto attr = fs.get_attributes(path);
  if (attr && (*attr & platform::kAttrDirectory)) return;
  make_prefixes(fs, path);
}

bool TargetFile::create(std::string_view path, const platform::HostMeta* host) {
  discard();
  handle_ = fs_.create_temp(path);
  if (handle_ && host && !fs_.name_temp(*handle_, *host)) discard();
  return handle_.has_value();
}

bool TargetFile::reopen(std::string_view path, std::string_view key,
                        const platform::HostMeta* host) {
  discard();
  handle_ = fs_.reopen_kept(path, key);
  if (handle_ && host && !fs_.name_temp(*handle_, *host)) discard();
  return handle_.has_value();
}

std::optional<uint64_t> TargetFile::length() {
  if (!handle_) return std::nullopt;
  // This moves the file position to the end, so a write that follows appends.
  return fs_.seek(*handle_, 0, platform::SeekOrigin::kEnd);
}

bool TargetFile::cut(uint64_t length) {
  if (!handle_ || !fs_.seek(*handle_, static_cast<int64_t>(length), platform::SeekOrigin::kStart))
    return false;
  return fs_.write(*handle_, {}).has_value();  // writing nothing sets the end here
}

void TargetFile::keep(std::string_view key) {
  if (!handle_) return;
  fs_.keep_temp(*handle_, key);
  handle_.reset();
}

bool TargetFile::write(std::span<const uint8_t> data) {
  if (!handle_) return false;
  // An empty write to the file system sets the file's end at the current position, which cut()
  // relies on, so it must not get through here.
  if (data.empty()) return true;
  const auto n = fs_.write(*handle_, data);
  return n && *n == data.size();
}

TargetFile::CopyResult TargetFile::copy_from(platform::FileHandle source, size_t count) {
  if (!handle_) return CopyResult::kTargetFailed;
  const auto n = fs_.copy_to(source, *handle_, count);
  // A short count is blamed on the source only when the disk is not full.
  if (!n || fs_.last_error() == platform::DosError::kDiskFull) return CopyResult::kTargetFailed;
  return *n == count ? CopyResult::kDone : CopyResult::kSourceShort;
}

bool TargetFile::commit(const WorkEntry& e) {
  if (!handle_) return false;
  const platform::FileHandle h = *handle_;
  // The handle is given up before the commit, so the destructor cannot discard a file already
  // handed over, whatever commit_temp returns.
  handle_.reset();
  fs_.set_stamp(h, {e.date, e.time});
  return fs_.commit_temp(h, e.attr);
}

void TargetFile::discard() {
  if (!handle_) return;
  fs_.discard_temp(*handle_);
  handle_.reset();
}

}  // namespace crv::commands
