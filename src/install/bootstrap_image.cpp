/*
 * Supplies the bootstrap image and fills in the fields of a caller's copy for one installation.
 * The setters write in place at fixed offsets, and those returning false do so before touching the
 * image. Two byte values, kEndOfText and kCarriageReturn, must not occur in an image that passes
 * bootstrap_image_ok, which is why the chunk size and the batch text are adapted before they are
 * stored.
 */
#include "install/bootstrap_image.h"

#include <algorithm>

#include "platform/le_bytes.h"

namespace crv::install {

std::span<const uint8_t> bootstrap_image() { return detail::kBootstrapImageBytes; }

bool bootstrap_image_ok(std::span<const uint8_t> image) {
  return std::none_of(image.begin(), image.end(),
                      [](uint8_t b) { return b == kEndOfText || b == kCarriageReturn; });
}

bool bootstrap_image_free_of_eof(std::span<const uint8_t> image) {
  return std::find(image.begin(), image.end(), kEndOfText) == image.end();
}

BootstrapImage bootstrap_image_copy() { return detail::kBootstrapImageBytes; }

namespace {
bool travels_as_text(uint8_t b) { return b != kEndOfText && b != kCarriageReturn; }
}  // namespace

uint16_t chunk_size_for(uint32_t file_size) {
  // About a fiftieth of the file, so files under 100 bytes get a chunk of 1.
  uint32_t chunk = std::clamp<uint32_t>(file_size / 50, 1, 0xFFFF);
  // Both bytes of the stored word must pass: 650 bytes give 13, a carriage return, which drops to
  // 12. The loop stops at 1 at the latest.
  while (chunk > 1 && !(travels_as_text(static_cast<uint8_t>(chunk)) &&
                        travels_as_text(static_cast<uint8_t>(chunk >> 8)))) {
    --chunk;
  }
  return static_cast<uint16_t>(chunk);
}

void set_chunk_size(BootstrapImage& image, uint16_t chunk_size) {
  put_u16le(image, boot_offset::kChunkSize, chunk_size);
}

bool set_file_size_text(BootstrapImage& image, uint32_t file_size) {
  std::array<char, kSizeTextLength + 1> digits{};
  size_t n = 0;
  // Digits come out lowest first, 1205 as 5, 0, 2, 1, and are reversed below. Testing at the end
  // makes a size of 0 yield "0".
  do {
    if (n == kSizeTextLength) return false;
    digits[n++] = static_cast<char>('0' + file_size % 10);
    file_size /= 10;
  } while (file_size != 0);
  std::reverse(digits.begin(), digits.begin() + static_cast<std::ptrdiff_t>(n));
  put_text(image, boot_offset::kSizeText, kSizeTextLength, std::string_view(digits.data(), n));
  return true;
}

void set_wanted_speed(BootstrapImage& image, uint8_t speed_index) {
  put_u8(image, boot_offset::kWantedSpeed, speed_index);
}

void set_com_index(BootstrapImage& image, uint8_t index) {
  put_u8(image, boot_offset::kComIndex, index);
}

bool set_batch_text(BootstrapImage& image, std::string_view text) {
  // A text as long as the field is refused, so at least one byte of the field lies beyond the
  // text.
  if (text.size() >= kBatchTextField) return false;
  std::array<char, kBatchTextField> stored{};
  // Swaps one character for one, so the length checked above still holds.
  std::transform(text.begin(), text.end(), stored.begin(), [](char c) {
    return c == static_cast<char>(kCarriageReturn) ? static_cast<char>(kStoredCarriageReturn) : c;
  });
  put_text(image, boot_offset::kBatchText, kBatchTextField,
           std::string_view(stored.data(), text.size()));
  return true;
}

bool set_program_name(BootstrapImage& image, std::string_view name) {
  if (name.size() >= kProgramNameField) return false;
  put_text(image, boot_offset::kProgramName, kProgramNameField, name);
  return true;
}

void clear_working_fields(BootstrapImage& image) {
  // The countdowns are three consecutive 16-bit words, at offsets 0, 2 and 4 from the first.
  for (size_t slot = 0; slot < 3; ++slot) put_u16le(image, boot_offset::kCountdowns + 2 * slot, 0);
  put_u16le(image, boot_offset::kBufferOffset, 0);
  put_u16le(image, boot_offset::kTimingConstant, 0);
  put_u16le(image, boot_offset::kCalibrationStart, 0);
}

}  // namespace crv::install
