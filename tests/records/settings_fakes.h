/*
 * Lets tests run settings code against files held in a map, a made-up process environment or a
 * scratch directory on the host. In MemoryDosFs, open() ties a handle to a path, position and
 * mode, and read(), write() and seek() go through it to the shared map. A test can so seed
 * contents beforehand, inspect them afterwards and make writes fail or fall short.
 * EnvProcess::block() builds the bytes a test puts in env.
 */
#pragma once
// Small doubles for the settings persistence tests: an in-memory DosFs that
// knows only whole files addressed by full DOS paths, and a Process that
// serves a given environment block.

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "platform/process.h"
#include "support/dos_fs_stub.h"

namespace crv::test {

// Keys in files must be upper case: lookups fold the requested path, not the key. Handles remember
// the path and not the contents, so a change a test makes to files shows in the next read.
class MemoryDosFs final : public test::DosFsStub {
 public:
  // Files by upper-case full DOS path ("Z:\\CRV.EXE").
  std::map<std::string, std::vector<uint8_t>> files;
  std::vector<std::string> searched;  // every find_first pattern, in order
  size_t bytes_written = 0;
  int writes = 0;
  bool fail_writes = false;
  // Takes half of each write, rounded down: 9 bytes become 4, and 1 byte becomes a successful
  // write of 0.
  bool short_writes = false;

  platform::DosError last_error() const override { return error_; }

  // The pattern is compared as a plain path, so wildcards are not expanded. It is logged before
  // the lookup, as given, misses included.
  bool find_first(std::string_view pattern, uint8_t, platform::FindBlock& dta) override {
    searched.emplace_back(pattern);
    auto it = files.find(upper(pattern));
    if (it == files.end()) return fail(platform::DosError::kFileNotFound);
    std::string name = it->first.substr(it->first.rfind('\\') + 1);
    dta = {};
    for (size_t i = 0; i < name.size(); ++i)
      dta.bytes[platform::FindBlock::kNameOffset + i] = static_cast<uint8_t>(name[i]);
    return true;
  }
  bool find_next(platform::FindBlock&) override { return fail(platform::DosError::kNoMoreFiles); }

  std::optional<platform::FileHandle> open(std::string_view path,
                                           platform::OpenMode mode) override {
    auto it = files.find(upper(path));
    if (it == files.end()) {
      fail(platform::DosError::kFileNotFound);
      return std::nullopt;
    }
    platform::FileHandle h = next_handle_++;
    open_[h] = Open{it->first, 0, mode};
    return h;
  }
  std::optional<size_t> read(platform::FileHandle h, std::span<uint8_t> buffer) override {
    auto it = open_.find(h);
    if (it == open_.end() || it->second.mode == platform::OpenMode::kWrite) return std::nullopt;
    const auto& data = files[it->second.path];
    // A position past the end, which seek() allows, reads 0 bytes; the check also keeps the
    // subtraction from wrapping. With 10 bytes and position 8, a buffer of 4 gets 2.
    size_t n =
        it->second.pos >= data.size() ? 0 : std::min(buffer.size(), data.size() - it->second.pos);
    std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(it->second.pos), n, buffer.begin());
    it->second.pos += n;
    return n;
  }
  std::optional<size_t> write(platform::FileHandle h, std::span<const uint8_t> data) override {
    auto it = open_.find(h);
    if (it == open_.end() || it->second.mode == platform::OpenMode::kRead || fail_writes)
      return std::nullopt;
    size_t n = short_writes ? data.size() / 2 : data.size();
    auto& file = files[it->second.path];
    // Grows the file but never shrinks it. A gap left by a seek past the end is filled with zeros.
    if (file.size() < it->second.pos + n) file.resize(it->second.pos + n);
    std::copy_n(data.begin(), n, file.begin() + static_cast<std::ptrdiff_t>(it->second.pos));
    it->second.pos += n;
    bytes_written += n;
    ++writes;
    return n;
  }
  std::optional<uint64_t> seek(platform::FileHandle h, int64_t offset,
                               platform::SeekOrigin origin) override {
    auto it = open_.find(h);
    if (it == open_.end()) return std::nullopt;
    int64_t base = origin == platform::SeekOrigin::kStart ? 0
                   : origin == platform::SeekOrigin::kCurrent
                       ? static_cast<int64_t>(it->second.pos)
                       : static_cast<int64_t>(files[it->second.path].size());
    if (base + offset < 0) return std::nullopt;
    it->second.pos = static_cast<size_t>(base + offset);
    return it->second.pos;
  }
  bool close(platform::FileHandle h) override { return open_.erase(h) == 1; }

  size_t open_files() const { return open_.size(); }

 private:
  struct Open {
    std::string path;
    size_t pos = 0;
    platform::OpenMode mode = platform::OpenMode::kRead;
  };
  static std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
  }
  bool fail(platform::DosError e) {
    error_ = e;
    return false;
  }
  std::map<platform::FileHandle, Open> open_;
  // DOS gives 0 to 4 to the standard devices, so the first file a program opens usually gets 5.
  platform::FileHandle next_handle_ = 5;
  platform::DosError error_ = platform::DosError::kNone;
};

class EnvProcess final : public platform::Process {
 public:
  std::vector<uint8_t> env;
  platform::DosVersion dos{5, 0};
  std::string tail;  // the command tail, as the program was started

  // "NAME=value" strings, then the program's own path.
  static std::vector<uint8_t> block(std::initializer_list<std::string_view> vars,
                                    std::string_view program) {
    std::vector<uint8_t> b;
    for (std::string_view v : vars) {
      b.insert(b.end(), v.begin(), v.end());
      b.push_back(0);
    }
    // This zero ends the list of variables. The next two bytes are the word 1, low byte first, the
    // count of strings that follow: A=1 gives A=1 0 0 1 0 and then the path.
    b.push_back(0);
    b.push_back(1);
    b.push_back(0);
    b.insert(b.end(), program.begin(), program.end());
    b.push_back(0);
    return b;
  }

  platform::DosVersion version() const override { return dos; }
  platform::CountryInfo country() const override { return {}; }
  char switch_char() const override { return '-'; }
  std::vector<uint8_t> environment_block() const override { return env; }
  // Finds nothing even when env is filled, so the code under test has to go through
  // environment_block().
  std::optional<std::string> get_env(std::string_view) const override { return std::nullopt; }
  std::string command_tail() const override { return tail; }
  uint32_t available_paragraphs() const override { return 0xA000; }
  std::optional<int> run_program(std::string_view, std::string_view) override {
    return std::nullopt;
  }
};

// A fresh directory under the system's temporary directory, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("crv-settings-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor, which
    // would end the test program.
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would name the same directory, and the first of the two destroyed would delete it under
  // the other.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str(std::string_view sub = {}) const {
    return sub.empty() ? path_.string() : (path_ / sub).string();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace crv::test
