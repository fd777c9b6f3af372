/*
 * Sums a command block and reads or writes its two 16-bit listing fields, low byte first at fixed
 * offsets.
 */
#include "link/command_block.h"

#include "platform/le_bytes.h"

namespace crv::link {

uint16_t command_block_checksum(std::span<const uint8_t, kCommandBlockSize> bytes) {
  uint16_t sum = 0;
  // Even 100 bytes of 0xFF add up to only 25,500, so the sum stays below 65,536.
  for (uint8_t b : bytes) sum = static_cast<uint16_t>(sum + b);
  return sum;
}

uint16_t CommandBlock::listing_length() const {
  return get_u16le(bytes, command_block_offset::kListingLength);
}
void CommandBlock::set_listing_length(uint16_t length) {
  put_u16le(bytes, command_block_offset::kListingLength, length);
}
uint16_t CommandBlock::listing_chunk_size() const {
  return get_u16le(bytes, command_block_offset::kListingChunkSize);
}
void CommandBlock::set_listing_chunk_size(uint16_t size) {
  put_u16le(bytes, command_block_offset::kListingChunkSize, size);
}

}  // namespace crv::link
