/*
 * Fills a half of the listing buffer from a directory search, or brings it up to date in place,
 * and keeps the end marker and last_index in step with the records. Full reads act on the current
 * window, so reading both windows switches right_current for a moment and then reloads the working
 * state. A full read ends with a sort, which takes its half from a one-shot flag and its length
 * from the stored state, so the state must be stored first. Refreshing works on the loaded state
 * instead and leaves storing it to the caller.
 */
#include "windows/read_listing.h"

#include <algorithm>

#include "windows/sort_listing.h"
#include "windows/window_ops.h"

namespace crv::windows {
namespace {

using platform::FindBlock;
constexpr size_t kSearchBytesAt = FindBlock::kAttrOffset;  // attribute onwards
constexpr uint64_t kMaxFreeShown = 999999999;

// Writes a record: tag 0 and the 22 bytes of the search result, with the name
// zero-filled after its terminator.
void store_found(std::span<uint8_t> rec, const FindBlock& dta) {
  rec[dir_entry_offset::kTag] = kTagNone;
  std::copy(dta.bytes.begin() + kSearchBytesAt, dta.bytes.end(), rec.begin() + 1);
  // Bytes behind the terminator may be left over from an earlier search. They must be zero because
  // names are compared over the whole 13-byte field.
  bool ended = false;
  for (size_t i = 0; i < kDirNameSize; ++i) {
    uint8_t& b = rec[dir_entry_offset::kName + i];
    if (ended) b = 0;
    if (b == 0) ended = true;
  }
  rec[kDirEntrySize - 1] = 0;
}

}  // namespace

std::string search_pattern(std::string_view path) {
  std::string p(path);
  // A root such as "C:\" already ends in a backslash; a second one is not added.
  if (p.empty() || p.back() != '\\') p.push_back('\\');
  return p + "*.*";
}

void read_listing(WindowContext& ctx) {
  WindowModel& m = ctx.model;
  m.load_window_state();
  const Half h = m.current_half();
  if (h == Half::kRight) {
    // Leaves before anything is changed: in Remote mode the right half is not read from the local
    // disk.
    if (ctx.remote_mode()) return;
    m.sort_right_half = true;
  }
  const std::string pattern = search_pattern(m.header(h).path());
  // Set before the search, so a search that finds nothing leaves this marker; the first record
  // found overwrites it.
  m.listing.put_marker(h, 0, kUnreadable);
  FindBlock dta;
  size_t count = 0;
  if (ctx.fs.find_first(pattern, listing_mask(ctx.settings), dta)) {
    do {
      store_found(m.listing.record(h, count), dta);
      ++count;
    } while (count < kMaxListingEntries && ctx.fs.find_next(dta));
    m.listing.put_marker(h, count, kNoListing);
  }
  // Zero stands for an empty half as well as for a single entry; only the marker tells them apart.
  m.state.last_index = count == 0 ? 0 : static_cast<uint16_t>(count - 1);
  m.store_window_state();
  sort_listing(m, ctx.settings);
  m.listing_changed = true;
}

void read_startup_listings(WindowContext& ctx) {
  WindowModel& m = ctx.model;
  m.right_current = false;
  // The header must come first, because the listing is read from its path.
  read_current_directory(ctx.fs, m.left_header);
  read_listing(ctx);
  if (!ctx.remote_mode()) init_local_right_window(m);
  m.load_window_state();
}

void read_both_listings(WindowContext& ctx) {
  WindowModel& m = ctx.model;
  const bool was_right = m.right_current;
  m.right_current = false;
  m.left_header.set_free_text(get_free_space(ctx.fs, path_drive_number(m.left_header.path())));
  read_listing(ctx);
  if (!ctx.remote_mode()) {
    m.right_current = true;
    m.right_header.set_free_text(get_free_space(ctx.fs, path_drive_number(m.right_header.path())));
    read_listing(ctx);
  }
  m.right_current = was_right;
  // The reads left the working state of the last window read in the model.
  m.load_window_state();
}

void apply_listing_options(WindowContext& ctx, const records::SettingsRecord& before) {
  const records::SettingsRecord& now = ctx.settings;
  WindowModel& m = ctx.model;
  // Directory order cannot be regained by sorting, so a change to no sort needs a new read.
  const bool to_none = now.sort_by == records::kSortNone && before.sort_by != records::kSortNone;
  if (now.show_hidden != before.show_hidden || to_none) {
    // Reading keeps the cursor, which could lie past the end of a shorter listing.
    reset_both_cursors(m);
    read_both_listings(ctx);
    return;
  }
  if (now.sort_by == before.sort_by && now.sort_descending == before.sort_descending) return;
  for (const Half h : {Half::kLeft, Half::kRight}) {
    if (m.listing.empty(h)) continue;
    // Set on each pass, because sorting clears it.
    m.sort_right_half = h == Half::kRight;
    sort_listing(m, now);
  }
}

void sort_listing(WindowModel& m, const records::SettingsRecord& s) {
  const Half h = m.sort_right_half ? Half::kRight : Half::kLeft;
  m.sort_right_half = false;
  sort_records(m.listing.half(h), m.stored_state(h).last_index, s.sort_by, s.sort_descending != 0);
}

std::string get_free_space(platform::DosFs& fs, uint8_t drive) {
  const auto info = fs.free_space(drive);
  if (!info) return "0";
  // The product is cut to 16 bits: 8 sectors of 512 bytes give 4096, but 128 give 65536, which
  // wraps to 0.
  const auto per_cluster =
      static_cast<uint16_t>(info->sectors_per_cluster * info->bytes_per_sector);
  const uint32_t free_bytes = static_cast<uint32_t>(per_cluster) * info->available_clusters;
  return std::to_string(std::min<uint64_t>(free_bytes, kMaxFreeShown));
}

uint8_t path_drive_number(std::string_view path) {
  if (path.empty()) return 0;
  char c = path[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // A path without a drive letter gives 0, which the free-space call takes as the default drive.
  if (c < 'A' || c > 'Z') return 0;
  return static_cast<uint8_t>(c - 'A' + 1);
}

void read_current_directory(platform::DosFs& fs, WindowHeader& header) {
  // The current drive counts from 0 for A:, unlike the drive numbers of the other calls here,
  // where 0 is the default drive.
  std::string path(1, static_cast<char>('A' + fs.current_drive()));
  path += ":\\";
  path += fs.current_dir(0).value_or("");
  header.set_path(path);
  header.set_free_text(get_free_space(fs, 0));
}

void refresh_listing(WindowContext& ctx, Half h) {
  WindowModel& m = ctx.model;
  ListingBuffer& buf = m.listing;
  const uint8_t mask = listing_mask(ctx.settings);
  const bool show_hidden = ctx.settings.show_hidden != 0;
  if (h == Half::kLeft) ctx.console.print_text("Please wait...", ui::Colour::kHiLight);
  FindBlock dta;
  // Entries that went away or became hidden are deleted; the rest updated.
  for (size_t i = 0; !buf.is_marker(h, i);) {
    auto rec = buf.record(h, i);
    if (record_is_dot(rec)) {
      ++i;
      continue;
    }
    const bool found = ctx.fs.find_first(record_name(rec), mask, dta);
    if (found && (show_hidden || (dta.attr() & 0x02) == 0)) {
      // Stops short of the name, so only attribute, time, date and size change and the tag
      // survives.
      std::copy(dta.bytes.begin() + kSearchBytesAt,
                dta.bytes.begin() + static_cast<std::ptrdiff_t>(FindBlock::kNameOffset),
                rec.begin() + 1);
      ++i;
    } else {
      buf.remove_record(h, i);
      // The check keeps the unsigned index from wrapping when the only record goes.
      if (m.state.last_index != 0) --m.state.last_index;
    }
  }
  // New names are appended.
  if (ctx.fs.find_first("*.*", mask, dta)) {
    do {
      std::array<uint8_t, kDirNameSize> name{};
      const std::string found = dta.name();
      std::copy_n(found.begin(), std::min(found.size(), kDirNameSize - 1), name.begin());
      // Counted anew for each name found, since the loop itself appends records.
      const size_t count = buf.entry_count(h);
      bool known = false;
      for (size_t i = 0; i < count && !known; ++i) {
        auto rec = buf.record(h, i);
        known = std::equal(name.begin(), name.end(), rec.begin() + dir_entry_offset::kName);
      }
      // In a do-while loop this still runs the condition, so the search moves on to the next name.
      if (known) continue;
      if (count >= kMaxListingEntries) break;
      const bool was_empty = count == 0;
      store_found(buf.record(h, count), dta);
      // The new record has overwritten the old end marker.
      buf.put_marker(h, count + 1, kNoListing);
      // The first record of an empty half has index 0, which last_index already holds.
      if (!was_empty) ++m.state.last_index;
    } while (ctx.fs.find_next(dta));
  }
  // When every record was deleted, the end marker has moved to the start, where it would mean that
  // no listing is loaded.
  if (buf.word_at(h, 0) == kNoListing) buf.put_marker(h, 0, kUnreadable);
}

}  // namespace crv::windows
