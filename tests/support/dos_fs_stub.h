#pragma once
// The base of the test DosFs fakes: every call answers as an empty drive C:
// with nothing on it would (no file found, nothing opened, every change
// refused), so a fake overrides only what its tests use, and a call added to
// DosFs is answered here once for all of them.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos_fs.h"

namespace crv::test {

class DosFsStub : public platform::DosFs {
 public:
  platform::DosError last_error() const override { return platform::DosError::kNone; }
  void set_critical_handler(platform::CriticalHandler) override {}

  bool find_first(std::string_view, uint8_t, platform::FindBlock&) override { return false; }
  bool find_next(platform::FindBlock&) override { return false; }

  std::optional<platform::FileHandle> open(std::string_view, platform::OpenMode) override {
    return std::nullopt;
  }
  std::optional<platform::FileHandle> create(std::string_view, uint8_t) override {
    return std::nullopt;
  }
  std::optional<size_t> read(platform::FileHandle, std::span<uint8_t>) override {
    return std::nullopt;
  }
  std::optional<size_t> write(platform::FileHandle, std::span<const uint8_t>) override {
    return std::nullopt;
  }
  std::optional<uint64_t> seek(platform::FileHandle, int64_t, platform::SeekOrigin) override {
    return std::nullopt;
  }
  bool close(platform::FileHandle) override { return false; }
  std::optional<platform::DosStamp> get_stamp(platform::FileHandle) override {
    return std::nullopt;
  }
  bool set_stamp(platform::FileHandle, platform::DosStamp) override { return false; }

  bool remove(std::string_view) override { return false; }
  bool rename(std::string_view, std::string_view) override { return false; }
  std::optional<uint8_t> get_attributes(std::string_view) override { return std::nullopt; }
  bool set_attributes(std::string_view, uint8_t) override { return false; }
  bool make_dir(std::string_view) override { return false; }
  bool remove_dir(std::string_view) override { return false; }
  bool change_dir(std::string_view) override { return false; }

  uint8_t current_drive() const override { return 2; }   // C:
  uint8_t select_drive(uint8_t) override { return 26; }  // drives A: to Z:
  bool drive_exists(uint8_t) const override { return true; }
  std::optional<std::string> current_dir(uint8_t) override { return std::string(); }
  std::optional<platform::DiskFree> free_space(uint8_t) override { return std::nullopt; }
};

}  // namespace crv::test
