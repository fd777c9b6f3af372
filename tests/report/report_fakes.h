/*
 * Lets a report be written and read back without a disk. ReportFs maps each open handle to a path
 * and a position and looks the contents up by path on every call, so a test can inspect or replace
 * a file at any moment. Fault switches act on the next call to their service, and the counters
 * include attempts that fail. ProgramAtProcess supplies the environment block from which the
 * program's directory is taken.
 */
#pragma once
// Doubles for the report tests: whole files in memory by full DOS path, with
// faults that can be switched on per service, and a process whose program
// path names CRV.EXE in a given directory.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/process.h"
#include "support/dos_fs_stub.h"

namespace crv::report::testing {

class ReportFs final : public test::DosFsStub {
 public:
  std::map<std::string, std::string> files;  // by upper-case full DOS path
  bool fail_create = false;
  bool fail_open = false;
  bool fail_seek = false;
  bool fail_close = false;
  bool short_writes = false;
  int writes_before_failure = -1;  // -1: writes never fail
  int opens = 0;
  int creates = 0;
  int closes = 0;

  size_t open_files() const { return open_.size(); }
  // A missing file and an empty one both give an empty string. The lookup is exact, so the path
  // must be passed in upper case.
  std::string file(const std::string& path) const {
    auto it = files.find(path);
    return it == files.end() ? std::string() : it->second;
  }

  // The pattern is compared as a plain name: wildcards are not expanded and the find block is not
  // filled in.
  bool find_first(std::string_view pattern, uint8_t, platform::FindBlock&) override {
    return files.count(upper(pattern)) != 0;
  }

  std::optional<platform::FileHandle> open(std::string_view path, platform::OpenMode) override {
    ++opens;
    auto it = files.find(upper(path));
    if (fail_open || it == files.end()) return std::nullopt;
    // An opened file starts at position 0, so a caller that wants to append must seek to the end
    // first.
    return add_handle(it->first);
  }
  std::optional<platform::FileHandle> create(std::string_view path, uint8_t) override {
    ++creates;
    // A refused create leaves an existing file's contents alone; a successful one empties them.
    if (fail_create) return std::nullopt;
    files[upper(path)].clear();
    return add_handle(upper(path));
  }
  std::optional<size_t> write(platform::FileHandle h, std::span<const uint8_t> data) override {
    auto it = open_.find(h);
    if (it == open_.end()) return std::nullopt;
    if (writes_before_failure == 0) return std::nullopt;
    // Counts down to 0 and stays there: starting from 2, two writes succeed and all later ones
    // fail. The value -1 passes both tests untouched.
    if (writes_before_failure > 0) --writes_before_failure;
    // A short write of 5 bytes stores 2 and returns 2 instead of nullopt, so the caller notices it
    // only by comparing the count.
    size_t n = short_writes ? data.size() / 2 : data.size();
    std::string& f = files[it->second.path];
    // The file grows but never shrinks here. Overwriting in the middle keeps the tail, and a
    // position beyond the end leaves a gap filled with zero bytes.
    if (f.size() < it->second.pos + n) f.resize(it->second.pos + n);
    std::copy_n(data.begin(), n, f.begin() + static_cast<std::ptrdiff_t>(it->second.pos));
    it->second.pos += n;
    return n;
  }
  std::optional<uint64_t> seek(platform::FileHandle h, int64_t offset,
                               platform::SeekOrigin origin) override {
    auto it = open_.find(h);
    if (fail_seek || it == open_.end()) return std::nullopt;
    size_t base = origin == platform::SeekOrigin::kEnd       ? files[it->second.path].size()
                  : origin == platform::SeekOrigin::kCurrent ? it->second.pos
                                                             : 0;
    // The offset may be negative as long as the result is not below zero: base 10 with offset -3
    // gives 7.
    it->second.pos = base + static_cast<size_t>(offset);
    return it->second.pos;
  }
  bool close(platform::FileHandle h) override {
    ++closes;
    // The handle is removed before the fault is applied, so a close that reports failure still
    // leaves no open file behind.
    bool was_open = open_.erase(h) == 1;
    return was_open && !fail_close;
  }

 private:
  struct Open {
    std::string path;
    size_t pos = 0;
  };
  static std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
  }
  platform::FileHandle add_handle(const std::string& path) {
    platform::FileHandle h = next_handle_++;
    open_[h] = Open{path, 0};
    return h;
  }
  std::map<platform::FileHandle, Open> open_;
  // DOS uses handles 0 to 4 for its standard devices, so files start at 5. Numbers are not reused,
  // and a stale handle therefore cannot reach a newer file.
  platform::FileHandle next_handle_ = 5;
};

// DOS 5 with the program's own path in its environment block.
class ProgramAtProcess final : public platform::Process {
 public:
  explicit ProgramAtProcess(std::string program_path) : program_path_(std::move(program_path)) {}

  // The program's own path is only consulted from DOS 3 on, so the version matters here.
  platform::DosVersion version() const override { return {5, 0}; }
  platform::CountryInfo country() const override { return {}; }
  char switch_char() const override { return '-'; }
  std::vector<uint8_t> environment_block() const override {
    // Byte 0 is the empty string that ends the variables, bytes 1 and 2 are a little-endian count
    // of 1, and the path follows with its zero. Z:\CRV.EXE has 10 characters, which makes 14
    // bytes.
    std::vector<uint8_t> b(3 + program_path_.size() + 1, 0);
    b[1] = 1;  // one string after the variables: the program's path
    std::copy(program_path_.begin(), program_path_.end(), b.begin() + 3);
    return b;
  }
  std::optional<std::string> get_env(std::string_view) const override { return std::nullopt; }
  std::string command_tail() const override { return {}; }
  uint32_t available_paragraphs() const override { return 0xA000; }
  std::optional<int> run_program(std::string_view, std::string_view) override {
    return std::nullopt;
  }

 private:
  std::string program_path_;
};

}  // namespace crv::report::testing
