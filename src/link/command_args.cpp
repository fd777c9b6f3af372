#include "link/command_args.h"

#include <algorithm>

#include "platform/le_bytes.h"
#include "windows/name_match.h"

namespace crv::link {
namespace {

constexpr uint8_t kMaxSortBy = records::kSortNone;
constexpr uint8_t kMaxDateMode = records::kDateGiven;
constexpr uint8_t kMaxDateOperator = 5;
constexpr uint8_t kMaxBaudIndex = 7;
// The two separators of copy_date keep this computer's own characters.
constexpr size_t kSeparatorByte1 = records::settings_offset::kCopyDate + 2;
constexpr size_t kSeparatorByte2 = records::settings_offset::kCopyDate + 5;

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The cast matters where char is signed: accented DOS characters from 0x80 up would otherwise be
// negative and count as control characters.
bool printable(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x20; });
}

}  // namespace

// One byte is kept for the NUL, so a 13-byte field takes at most 12 characters. The size must be
// at least 1, or size - 1 wraps round and nothing is cut.
void put_field_text(Arguments args, size_t at, size_t size, std::string_view text) {
  put_text(args, at, size, text.substr(0, size - 1));
}

std::optional<std::string_view> field_text(ConstArguments args, size_t at, size_t size) {
  const std::string_view text = get_text(args, at, size);
  // A text as long as its field has no NUL: in a 13-byte field, 12 characters are accepted and 13
  // are refused. The returned view points into args and must be copied before the block is reused.
  if (text.size() >= size) return std::nullopt;
  return text;
}

bool is_peer_path(std::string_view path) {
  // The length test comes first because the next line reads two characters. A bare "C:" passes.
  if (path.size() < 2 || path.size() > kMaxPeerPath) return false;
  if (!is_drive_letter(path[0]) || path[1] != ':') return false;
  return printable(path);
}

bool is_plain_name(std::string_view name) {
  if (name.empty() || name.size() >= kNameFieldSize) return false;
  if (name == "." || name == "..") return false;
  if (!printable(name)) return false;
  // The separators and wildcards are refused here, so a name can neither lead to another directory
  // nor match several files.
  if (name.find_first_of("\\/:*?") != std::string_view::npos) return false;
  return windows::fits_8_3(name);
}

bool is_listing_name(std::string_view name) {
  return name == "." || name == ".." || is_plain_name(name);
}

std::optional<RecordRef> locate_record(const windows::ListingBuffer& listing, uint16_t position) {
  const windows::Half h =
      position < windows::kListingHalfSize ? windows::Half::kLeft : windows::Half::kRight;
  // The offset counts from the start of the chosen half, so the first record of either half gives
  // index 0.
  const size_t offset = position - windows::ListingBuffer::half_offset(h);
  // A position inside a record is refused: 2 * kDirEntrySize gives index 2, one byte more gives
  // nothing.
  if (offset % windows::kDirEntrySize != 0) return std::nullopt;
  const size_t index = offset / windows::kDirEntrySize;
  if (index >= listing.entry_count(h)) return std::nullopt;
  return RecordRef{h, index};
}

void encode_settings_message(const records::SettingsRecord& source, Arguments args) {
  const records::SettingsBytes bytes = records::encode_settings(source);
  std::copy_n(bytes.begin(), settings_args::kRecordSize, args.begin() + settings_args::kRecord);
  args[settings_args::kBaudIndex] = source.baud_index;
}

std::optional<records::SettingsRecord> apply_settings_message(const records::SettingsRecord& own,
                                                            ConstArguments args) {
  records::SettingsBytes bytes = records::encode_settings(own);
  for (size_t i = 0; i < settings_args::kRecordSize; ++i) {
    if (i == kSeparatorByte1 || i == kSeparatorByte2) continue;
    bytes[i] = args[settings_args::kRecord + i];
  }
  bytes[records::settings_offset::kBaudIndex] = args[settings_args::kBaudIndex];
  const records::SettingsRecord r = records::decode_settings(bytes);
  if (r.sort_by > kMaxSortBy || r.date_mode > kMaxDateMode || r.date_operator > kMaxDateOperator ||
      r.baud_index > kMaxBaudIndex)
    return std::nullopt;
  return r;
}

std::optional<CopyRequest> decode_copy_request(ConstArguments args) {
  CopyRequest r;
  r.kind = args[copy_args::kKind];
  // Kind 0, as in a zeroed block, is refused along with anything above 3.
  if (r.kind < 1 || r.kind > 3) return std::nullopt;
  r.spec1 = std::string(get_text(args, copy_args::kSpec1, copy_args::kSpecSize));
  r.spec2 = std::string(get_text(args, copy_args::kSpec2, copy_args::kSpecSize));
  return r;
}

std::optional<PathFileRequest> decode_path_file_request(ConstArguments args) {
  const auto name = field_text(args, path_file_args::kName, kNameFieldSize);
  if (!name || !is_plain_name(*name)) return std::nullopt;
  // Mode 2 alone means Import; any other value is taken as Xport and is not refused.
  return PathFileRequest{args[path_file_args::kMode] == 2, std::string(*name)};
}

void encode_path_file_request(Arguments args, bool import, std::string_view name) {
  args[path_file_args::kMode] = import ? 2 : 1;
  put_field_text(args, path_file_args::kName, kNameFieldSize, name);
}

// The path starts at argument 4; the four bytes before it are not written here.
void encode_path_entry_request(Arguments args, std::string_view path) {
  put_field_text(args, path_entry_args::kPath, kPathFieldSize, path);
}

}  // namespace crv::link
