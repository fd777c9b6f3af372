/*
 * Prepares the left window's listing for the cable and checks the one that comes back before it
 * may become the right window. On the way out, the block's length field and the state and header
 * come from the same window model. On the way in, the records themselves decide how long the
 * listing is, and the sender's window state is then fitted to that count.
 */
#include "link/listing_exchange.h"

#include <algorithm>

#include "link/command_args.h"
#include "platform/le_bytes.h"

namespace crv::link {
namespace {

namespace ho = windows::header_block_offset;
constexpr size_t kMarkerSize = 2;
constexpr uint8_t kMarkerAttr = 0xFF;

bool header_ok(std::span<const uint8_t> header) {
  if (header.size() != windows::kHeaderBlockSize) return false;
  const std::string_view path = get_text(header, ho::kPath, ho::kPathSize);
  // Text as long as its field has no terminating zero, so it is refused. An empty free-space text
  // passes the digit test below.
  if (path.size() >= ho::kPathSize || !is_peer_path(path)) return false;
  // Nine digits fill the field; the zero byte after the block ends them.
  const std::string_view free = get_text(header, ho::kFreeText, ho::kFreeTextSize);
  return std::all_of(free.begin(), free.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

uint16_t listing_length(const windows::WindowState& state) {
  // An empty listing also has last_index 0, so its length still covers one record and the marker.
  return static_cast<uint16_t>((state.last_index + 1u) * windows::kDirEntrySize + kMarkerSize);
}

uint16_t fill_listing_block(const windows::WindowModel& m, uint16_t chunk_size,
                            CommandBlock& block) {
  const uint16_t length = listing_length(m.left_state);
  block.set_listing_length(length);
  block.set_listing_chunk_size(chunk_size);
  const auto args = block.arguments();
  windows::encode_window_state(m.left_state, args.subspan(listing_args::kState));
  const auto header = m.left_header.block();
  std::copy(header.begin(), header.end(), args.begin() + listing_args::kHeader);
  return length;
}

bool listing_length_fits(uint16_t length) {
  // The lower bound is tested first because the subtraction is unsigned and would wrap for lengths
  // 0 and 1. Length 2 is the marker alone and is accepted.
  return length >= kMarkerSize && length <= windows::kListingHalfSize &&
         (length - kMarkerSize) % windows::kDirEntrySize == 0;
}

windows::WindowState clamp_window_state(windows::WindowState s, uint16_t last_index) {
  // The cursor is limited first because page_row is then limited by it. With cursor_index 30,
  // page_row 25 and last_index 12, the cursor becomes 12 and page_row the least of 25, 19 and 12,
  // which is 12.
  s.cursor_index = std::min(s.cursor_index, last_index);
  s.page_row = static_cast<uint8_t>(
      std::min<unsigned>({s.page_row, windows::kWindowLines - 1u, s.cursor_index}));
  s.screen_row = static_cast<uint8_t>(s.page_row + windows::kWindowTopRow);
  return s;
}

std::optional<windows::WindowState> check_received_listing(std::span<const uint8_t> data,
                                                           const windows::WindowState& claimed,
                                                           std::span<const uint8_t> header_block) {
  // The size is capped before it is narrowed: 65,538 bytes would otherwise turn into 2 and pass as
  // a lone marker.
  if (!listing_length_fits(static_cast<uint16_t>(std::min<size_t>(data.size(), 0xFFFF))) ||
      data.size() > windows::kListingHalfSize)
    return std::nullopt;
  if (!header_ok(header_block)) return std::nullopt;
  size_t count = 0;
  for (;; ++count) {
    const size_t at = count * windows::kDirEntrySize;
    // The marker is shorter than a record, so just its two bytes must be present here; the full
    // record size is checked once the entry proves not to be the marker.
    if (at + kMarkerSize > data.size()) return std::nullopt;  // no end marker
    if (data[at + windows::dir_entry_offset::kAttr] == kMarkerAttr) break;
    if (at + windows::kDirEntrySize > data.size()) return std::nullopt;
    const auto rec = data.subspan(at, windows::kDirEntrySize);
    const std::string_view name = windows::record_name(rec);
    if (name.size() >= windows::kDirNameSize || !is_listing_name(name)) return std::nullopt;
    if (count + 1 > windows::kMaxListingEntries) return std::nullopt;
  }
  const auto last = static_cast<uint16_t>(count == 0 ? 0 : count - 1);
  windows::WindowState s = clamp_window_state(claimed, last);
  // The claimed last_index is dropped in favour of the counted one, so the state cannot point past
  // the records that were checked.
  s.last_index = last;
  s.screen_col = windows::kRightWindowCol;
  return s;
}

}  // namespace crv::link
