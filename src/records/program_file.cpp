/*
 * Turns a SettingsBlock into its 34 bytes and back, finds those bytes in a program image by its
 * marker, and brings the program file up to date with the running executable. Reading goes from
 * the file's bytes through find_settings_block to decode_settings_block, which puts both parts
 * through the checks, so a damaged block yields usable values. install_program_file moves the
 * saved block between images as raw bytes and decodes only the image it ends up with.
 */
#include "records/program_file.h"

#include <algorithm>
#include <functional>

#include "records/program_file_data.h"
#include "records/settings_check.h"

namespace crv::records {

// The layout has no gaps: 16 + 34 = 50, 0 + 30 = 30 and 30 + 4 = 34. Changing one of these sizes
// alone stops the build here.
static_assert(kSettingsAreaSize == kSettingsMarkerSize + kSettingsBlockSize);
static_assert(kBlockPortAddressOffset == kBlockRecordOffset + kSettingsRecordSize);
static_assert(kBlockPortAddressOffset + kPortAddressSize == kSettingsBlockSize);

SettingsBlockBytes encode_settings_block(const SettingsBlock& block) {
  SettingsBlockBytes b{};
  SettingsBytes record = encode_settings(block.record);
  std::copy(record.begin(), record.end(), b.begin() + kBlockRecordOffset);
  for (size_t i = 0; i < kPortAddressSize; ++i)
    b[kBlockPortAddressOffset + i] = static_cast<uint8_t>(block.port_address[i]);
  return b;
}

SettingsBlock decode_settings_block(std::span<const uint8_t> bytes) {
  SettingsBlock block;
  // The program file is outside input: the other computer can write it.
  block.record =
      checked_settings(decode_settings(bytes.subspan(kBlockRecordOffset, kSettingsRecordSize)));
  for (size_t i = 0; i < kPortAddressSize; ++i)
    block.port_address[i] = static_cast<char>(bytes[kBlockPortAddressOffset + i]);
  block.port_address = checked_port_address(block.port_address);
  return block;
}

// Points into the compiled array; a second copy of these bytes in the executable would make
// find_settings_block reject it.
std::span<const uint8_t> settings_marker() {
  return std::span<const uint8_t>(crv_settings_area, kSettingsMarkerSize);
}

SettingsBlock built_in_settings_block() {
  return decode_settings_block(
      std::span<const uint8_t>(crv_settings_area + kSettingsMarkerSize, kSettingsBlockSize));
}

std::optional<size_t> find_settings_block(std::span<const uint8_t> file) {
  std::span<const uint8_t> marker = settings_marker();
  std::boyer_moore_horspool_searcher searcher(marker.begin(), marker.end());
  auto first = std::search(file.begin(), file.end(), searcher);
  if (first == file.end()) return std::nullopt;
  // Starts one byte after the first hit, so a second marker anywhere later makes the file
  // ambiguous and it is refused.
  if (std::search(first + 1, file.end(), searcher) != file.end()) return std::nullopt;
  size_t at = static_cast<size_t>(first - file.begin()) + kSettingsMarkerSize;
  // The match ended inside the file, so the subtraction cannot wrap. A marker at 1000 gives 1016,
  // and the file needs at least 1050 bytes.
  if (file.size() - at < kSettingsBlockSize) return std::nullopt;
  return at;
}

std::optional<SettingsBlock> read_program_block(const platform::HostFiles& files,
                                                std::string_view path) {
  auto bytes = files.read_file(path);
  if (!bytes) return std::nullopt;
  auto at = find_settings_block(*bytes);
  if (!at) return std::nullopt;
  return decode_settings_block(std::span<const uint8_t>(*bytes).subspan(*at, kSettingsBlockSize));
}

ProgramFileStatus install_program_file(platform::HostFiles& files, std::string_view executable_path,
                                       std::string_view program_path) {
  ProgramFileStatus status;
  auto existing = files.read_file(program_path);
  std::optional<size_t> existing_at;
  if (existing) existing_at = find_settings_block(*existing);

  auto image = files.read_file(executable_path);
  std::optional<size_t> image_at;
  if (image) image_at = find_settings_block(*image);

  // What the program file holds afterwards, and where its block is.
  const std::vector<uint8_t>* result = existing_at ? &*existing : nullptr;
  // Until a write succeeds the result is the old file: with an unreadable executable or a failed
  // write the action stays kFailed, but a saved block is still used.
  std::optional<size_t> result_at = existing_at;
  if (image_at) {
    if (existing_at) {
      // Carry the saved block into this build's image.
      std::copy_n(existing->begin() + static_cast<std::ptrdiff_t>(*existing_at), kSettingsBlockSize,
                  image->begin() + static_cast<std::ptrdiff_t>(*image_at));
    }
    // With the saved block carried over, a remaining difference means another build; equal images
    // need no write.
    if (existing_at && *image == *existing) {
      status.action = ProgramFileAction::kKept;
    } else if (files.replace_file(program_path, *image, true)) {
      status.action = !existing     ? ProgramFileAction::kCopied
                      : existing_at ? ProgramFileAction::kRefreshed
                                    : ProgramFileAction::kReplaced;
      result = &*image;
      result_at = image_at;
    }
  }

  if (result) {
    status.block = decode_settings_block(
        std::span<const uint8_t>(*result).subspan(*result_at, kSettingsBlockSize));
    status.block_from_file = true;
  } else {
    status.block = built_in_settings_block();
  }
  return status;
}

}  // namespace crv::records
