#pragma once
// The bootstrap receiver JUG0A13.COM as the installer carries and patches it.
// Offsets are file offsets (memory offset - 0x100); the fixed header comes
// first, then the fields whose places the image itself chose.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "install/bootstrap_image_data.h"

namespace crv::install {

using BootstrapImage = std::array<uint8_t, kBootstrapImageSize>;

inline constexpr uint16_t kImageLoadOffset = 0x100;  // a .COM image's place in its segment
inline constexpr uint8_t kEndOfText = 0x1A;
inline constexpr uint8_t kCarriageReturn = 0x0D;
inline constexpr uint8_t kStoredCarriageReturn = 0x0C;  // CR inside the batch text

namespace boot_offset {
inline constexpr size_t kJump = 0x00;            // EB 73: to the code at 0x175
inline constexpr size_t kSavedTimer = 0x04;      // 4: offset, segment
inline constexpr size_t kBlockLeft = 0x08;       // 2
inline constexpr size_t kChunkSum = 0x0A;        // 2
inline constexpr size_t kChunkSize = 0x0C;       // 2
inline constexpr size_t kDataWritten = 0x0E;     // 1
inline constexpr size_t kSelfName = 0x0F;        // 12: "JUG0A13.COM"
inline constexpr size_t kBatchName = 0x1B;       // 13: "JUG0A13L.BAT"
inline constexpr size_t kSizeHigh = 0x28;        // 2
inline constexpr size_t kSizeLow = 0x2A;         // 2
inline constexpr size_t kSizeText = 0x2C;        // 7 decimal digits
inline constexpr size_t kFileHandle = 0x33;      // 2
inline constexpr size_t kWantedSpeed = 0x35;     // 1: baud table index
inline constexpr size_t kBufferOffset = 0x36;    // 2
inline constexpr size_t kMoreBlocks = 0x38;      // 1
inline constexpr size_t kTimingConstant = 0x39;  // 2
inline constexpr size_t kConsoleSpeed = 0x3B;    // 1: index 1, 2400 baud
inline constexpr size_t kBatchText = 0x3C;       // 44, zero-terminated
inline constexpr size_t kProgramName = 0x68;     // 13: "CRV.EXE"
inline constexpr size_t kCode = 0x75;
// Placed by the image itself, near its end.
inline constexpr size_t kComBases = 0x690;          // 4 words
inline constexpr size_t kDivisors = 0x698;          // 8 bytes
inline constexpr size_t kComIndex = 0x6B0;          // 1: the port the bootstrap uses
inline constexpr size_t kPortAddressText = 0x6B1;   // 4 hex digits, for index 4+
inline constexpr size_t kCountdowns = 0x6B5;        // 3 words
inline constexpr size_t kCalibrationStart = 0x6BB;  // 2
}  // namespace boot_offset

inline constexpr size_t kSizeTextLength = 7;
inline constexpr size_t kBatchTextField = 44;
inline constexpr size_t kProgramNameField = 13;

// The image as built into this program.
std::span<const uint8_t> bootstrap_image();

// True when the image can travel as console text: neither 0x1A nor 0x0D.
bool bootstrap_image_ok(std::span<const uint8_t> image);
// True when no byte is 0x1A (the start-up check).
bool bootstrap_image_free_of_eof(std::span<const uint8_t> image);

// A copy of the built image, for patching.
BootstrapImage bootstrap_image_copy();

// The chunk size for a program file: a fiftieth of its size (at least one
// byte), lowered until neither of its bytes is 0x1A or 0x0D so that the
// patched image still travels as text.
uint16_t chunk_size_for(uint32_t file_size);

// The fields the installer writes before sending the image.
void set_chunk_size(BootstrapImage& image, uint16_t chunk_size);
// Decimal digits, zero-filled; false when the size needs more than 7 digits.
bool set_file_size_text(BootstrapImage& image, uint32_t file_size);
void set_wanted_speed(BootstrapImage& image, uint8_t speed_index);
void set_com_index(BootstrapImage& image, uint8_t index);
// CR is stored as 0x0C; false when the text does not fit the field.
bool set_batch_text(BootstrapImage& image, std::string_view text);
bool set_program_name(BootstrapImage& image, std::string_view name);
// Countdowns, buffer offset, timing constant and calibration start go as 0.
void clear_working_fields(BootstrapImage& image);

}  // namespace crv::install
