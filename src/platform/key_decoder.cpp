#include "platform/key_decoder.h"

#include <array>
#include <optional>
#include <string_view>

#include "platform/cp437.h"

namespace crv::platform {
namespace {

constexpr uint8_t kEsc = 0x1B;
// An escape sequence longer than this is no key of ours; it is still read up
// to its final byte so that none of it leaks out as keys.
constexpr size_t kMaxSequence = 32;

// US-layout scan codes of the printable ASCII characters 0x20-0x7E; a shifted
// character has the scan code of its key.
constexpr std::array<uint8_t, 95> kAsciiScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  // space ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0-7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A-G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H-O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P-W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a-g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h-o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p-w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

// Keys that terminals send as escape sequences, with the BIOS scan codes of
// the key alone and with Shift, Ctrl or Alt held (0: that combination gives no
// key on the BIOS keyboard, and the sequence is dropped).
enum class Named : uint8_t {
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kIns,
  kDel,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
};

struct NamedScans {
  uint8_t plain, shift, ctrl, alt;
};

constexpr std::array<NamedScans, 20> kNamedScans = {{
    {0x48, 0x48, 0x00, 0x00},  // Up
    {0x50, 0x50, 0x00, 0x00},  // Down
    {0x4B, 0x4B, 0x73, 0x00},  // Left
    {0x4D, 0x4D, 0x74, 0x00},  // Right
    {0x47, 0x47, 0x77, 0x00},  // Home
    {0x4F, 0x4F, 0x75, 0x00},  // End
    {0x49, 0x49, 0x84, 0x00},  // PgUp
    {0x51, 0x51, 0x76, 0x00},  // PgDn
    {0x52, 0x52, 0x00, 0x00},  // Ins
    {0x53, 0x53, 0x00, 0x00},  // Del
    {0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x3C, 0x55, 0x5F, 0x69},  // F2
    {0x3D, 0x56, 0x60, 0x6A},  // F3
    {0x3E, 0x57, 0x61, 0x6B},  // F4
    {0x3F, 0x58, 0x62, 0x6C},  // F5
    {0x40, 0x59, 0x63, 0x6D},  // F6
    {0x41, 0x5A, 0x64, 0x6E},  // F7
    {0x42, 0x5B, 0x65, 0x6F},  // F8
    {0x43, 0x5C, 0x66, 0x70},  // F9
    {0x44, 0x5D, 0x67, 0x71},  // F10
}};

// Modifier bits as xterm encodes them in a parameter (value - 1).
constexpr unsigned kModShift = 1;
constexpr unsigned kModAlt = 2;
constexpr unsigned kModCtrl = 4;
constexpr unsigned kModMeta = 8;

// "ESC [ n ~" (xterm, VT220, linux console, rxvt, screen and tmux).
struct TildeKey {
  unsigned number;
  Named key;
};
constexpr std::array<TildeKey, 18> kTildeKeys = {{
    {1, Named::kHome},
    {2, Named::kIns},
    {3, Named::kDel},
    {4, Named::kEnd},
    {5, Named::kPgUp},
    {6, Named::kPgDn},
    {7, Named::kHome},
    {8, Named::kEnd},
    {11, Named::kF1},
    {12, Named::kF2},
    {13, Named::kF3},
    {14, Named::kF4},
    {15, Named::kF5},
    {17, Named::kF6},
    {18, Named::kF7},
    {19, Named::kF8},
    {20, Named::kF9},
    {21, Named::kF10},
}};

// "ESC [ X" and "ESC O X" with a letter as the final byte (xterm normal and
// application cursor modes, VT100).
struct LetterKey {
  char final_byte;
  Named key;
};
constexpr std::array<LetterKey, 10> kLetterKeys = {{
    {'A', Named::kUp},
    {'B', Named::kDown},
    {'C', Named::kRight},
    {'D', Named::kLeft},
    {'H', Named::kHome},
    {'F', Named::kEnd},
    {'P', Named::kF1},
    {'Q', Named::kF2},
    {'R', Named::kF3},
    {'S', Named::kF4},
}};

// rxvt's shifted ("ESC [ a") and control ("ESC O a") cursor keys.
constexpr std::array<LetterKey, 4> kRxvtArrows = {{
    {'a', Named::kUp},
    {'b', Named::kDown},
    {'c', Named::kRight},
    {'d', Named::kLeft},
}};

// The VT100 application keypad ("ESC O p" is keypad 0); the BIOS gives the
// keypad's own scan codes with the character.
struct KeypadKey {
  char final_byte;
  BiosKey key;
};
constexpr std::array<KeypadKey, 17> kKeypadKeys = {{
    {'p', {'0', 0x52}},
    {'q', {'1', 0x4F}},
    {'r', {'2', 0x50}},
    {'s', {'3', 0x51}},
    {'t', {'4', 0x4B}},
    {'u', {'5', 0x4C}},
    {'v', {'6', 0x4D}},
    {'w', {'7', 0x47}},
    {'x', {'8', 0x48}},
    {'y', {'9', 0x49}},
    {'n', {'.', 0x53}},
    {'k', {'+', 0x4E}},
    {'m', {'-', 0x4A}},
    {'j', {'*', 0x37}},
    {'o', {'/', 0x35}},
    {'l', {',', 0x33}},
    {'M', {0x0D, 0x1C}},
}};

// The linux console's F1-F5: "ESC [ [ A" to "ESC [ [ E".
constexpr std::string_view kLinuxFKeys = "ABCDE";

std::optional<BiosKey> named_key(Named key, unsigned mods) {
  const NamedScans& s = kNamedScans[static_cast<size_t>(key)];
  uint8_t scan = s.plain;
  if (mods & (kModAlt | kModMeta))
    scan = s.alt;
  else if (mods & kModCtrl)
    scan = s.ctrl;
  else if (mods & kModShift)
    scan = s.shift;
  if (scan == 0) return std::nullopt;
  return BiosKey{0, scan};
}

// Parameters of a CSI or SS3 sequence: none, one number, or two numbers
// separated by ";" (an empty number reads as 0). False for anything else.
bool parse_params(std::string_view p, unsigned& first, unsigned& second, int& count) {
  first = second = 0;
  count = p.empty() ? 0 : 1;
  unsigned* cur = &first;
  for (char c : p) {
    if (c >= '0' && c <= '9') {
      if (*cur > 1000) return false;
      *cur = *cur * 10 + static_cast<unsigned>(c - '0');
    } else if (c == ';' && count == 1) {
      cur = &second;
      count = 2;
    } else {
      return false;
    }
  }
  return true;
}

// The modifier bits of an xterm modifier parameter (1 = none).
unsigned mods_of(unsigned param) { return param > 1 ? param - 1 : 0; }

std::optional<BiosKey> decode_csi(std::string_view params, char final_byte) {
  if (!params.empty() && params[0] == '[') {  // linux console F1-F5
    if (params.size() != 1) return std::nullopt;
    size_t i = kLinuxFKeys.find(final_byte);
    if (i == std::string_view::npos) return std::nullopt;
    return named_key(static_cast<Named>(static_cast<size_t>(Named::kF1) + i), 0);
  }
  unsigned first = 0, second = 0;
  int count = 0;
  if (!parse_params(params, first, second, count)) return std::nullopt;
  if (final_byte == 'Z')
    return count == 0 ? std::optional<BiosKey>(BiosKey{0, 0x0F}) : std::nullopt;
  if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
    unsigned mods = count == 2 ? mods_of(second) : 0;
    if (final_byte == '^') mods |= kModCtrl;  // rxvt
    if (final_byte == '$') mods |= kModShift;
    if (final_byte == '@') mods |= kModCtrl | kModShift;
    for (const TildeKey& t : kTildeKeys)
      if (t.number == first) return named_key(t.key, mods);
    return std::nullopt;
  }
  for (const LetterKey& l : kRxvtArrows)
    if (l.final_byte == final_byte && count == 0) return named_key(l.key, kModShift);
  for (const LetterKey& l : kLetterKeys) {
    if (l.final_byte != final_byte) continue;
    // "ESC [ 1 ; 5 H" (xterm) or the older "ESC [ 5 H".
    unsigned mods = count == 2 ? mods_of(second) : count == 1 ? mods_of(first) : 0;
    if (count == 2 && first != 1) return std::nullopt;
    return named_key(l.key, mods);
  }
  return std::nullopt;
}

std::optional<BiosKey> decode_ss3(std::string_view params, char final_byte) {
  unsigned first = 0, second = 0;
  int count = 0;
  if (!parse_params(params, first, second, count)) return std::nullopt;
  unsigned mods = count == 2 ? mods_of(second) : count == 1 ? mods_of(first) : 0;
  for (const LetterKey& l : kLetterKeys)
    if (l.final_byte == final_byte) return named_key(l.key, mods);
  if (count != 0) return std::nullopt;
  for (const LetterKey& l : kRxvtArrows)
    if (l.final_byte == final_byte) return named_key(l.key, kModCtrl);
  for (const KeypadKey& k : kKeypadKeys)
    if (k.final_byte == final_byte) return k.key;
  return std::nullopt;
}

bool is_final(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool is_param(uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }

size_t utf8_continuations(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;  // a stray continuation byte or an invalid lead
}

}  // namespace

uint8_t ascii_scan_code(uint8_t ch) {
  if (ch < 0x20 || ch > 0x7E) return 0;
  return kAsciiScan[ch - 0x20];
}

BiosKey key_of_byte(uint8_t byte) {
  switch (byte) {
    case 0x00:
      return {0x00, 0x03};  // Ctrl-@ as the BIOS gives Ctrl-2
    case 0x08:
    case 0x7F:
      return {0x08, 0x0E};  // Backspace, whichever the terminal sends
    case 0x09:
      return {0x09, 0x0F};
    case 0x0A:
      return {0x0A, 0x1C};  // Ctrl-J is Ctrl-Enter
    case 0x0D:
      return {0x0D, 0x1C};
    case 0x1B:
      return {0x1B, 0x01};
    case 0x1C:
      return {0x1C, 0x2B};
    case 0x1D:
      return {0x1D, 0x1B};
    case 0x1E:
      return {0x1E, 0x07};
    case 0x1F:
      return {0x1F, 0x0C};
    default:
      break;
  }
  if (byte < 0x1B) return {byte, ascii_scan_code(static_cast<uint8_t>('a' + byte - 1))};
  if (byte < 0x7F) return {byte, ascii_scan_code(byte)};
  return {};
}

void KeyDecoder::decode(std::span<const uint8_t> bytes, uint32_t ms_since_last_byte,
                        std::vector<BiosKey>& out) {
  if (pending() && ms_since_last_byte >= kEscTimeoutMs) expire(out);
  for (uint8_t b : bytes) feed(b, out);
}

void KeyDecoder::expire(std::vector<BiosKey>& out) {
  if (seq_.size() == 1 && static_cast<uint8_t>(seq_[0]) == kEsc) out.push_back(key_of_byte(kEsc));
  seq_.clear();
  utf8_need_ = 0;
}

void KeyDecoder::feed(uint8_t b, std::vector<BiosKey>& out) {
  if (seq_.empty()) {
    if (b == kEsc) {
      seq_.push_back(static_cast<char>(b));
    } else if (b >= 0x80) {
      utf8_need_ = utf8_continuations(b);
      if (utf8_need_ != 0) seq_.push_back(static_cast<char>(b));
    } else {
      out.push_back(key_of_byte(b));
    }
    return;
  }

  if (static_cast<uint8_t>(seq_[0]) != kEsc) {  // inside a UTF-8 character
    if ((b & 0xC0) != 0x80) {
      seq_.clear();
      utf8_need_ = 0;
      feed(b, out);
      return;
    }
    seq_.push_back(static_cast<char>(b));
    if (--utf8_need_ == 0) finish_utf8(out);
    return;
  }

  if (seq_.size() == 1) {
    if (b == kEsc) {  // Esc, Esc: the first one was the key
      out.push_back(key_of_byte(kEsc));
      return;
    }
    if (b == '[' || b == 'O') {
      seq_.push_back(static_cast<char>(b));
    } else {
      seq_.clear();  // Alt/Meta with a key: no BIOS key of ours
    }
    return;
  }

  const bool ss3 = seq_[1] == 'O';
  if (!ss3 && seq_.size() == 2 && b == '[') {  // the linux console's F1-F5
    seq_.push_back(static_cast<char>(b));
    return;
  }
  const bool linux_fkey = !ss3 && seq_.size() == 3 && seq_[2] == '[';
  const bool ends = linux_fkey ? is_final(b) : (is_final(b) || (!ss3 && b == '$'));
  if (ends) {
    if (seq_.size() < kMaxSequence) seq_.push_back(static_cast<char>(b));
    finish_escape(out);
    return;
  }
  const bool continues = !linux_fkey && (is_param(b) || (!ss3 && is_intermediate(b)));
  if (continues) {
    if (seq_.size() < kMaxSequence) seq_.push_back(static_cast<char>(b));
    return;
  }
  // A byte that cannot be part of a sequence: the sequence is broken off and
  // dropped, and the byte starts afresh.
  seq_.clear();
  feed(b, out);
}

void KeyDecoder::finish_escape(std::vector<BiosKey>& out) {
  std::string seq;
  seq.swap(seq_);
  // ESC, the introducer and the final byte at least.
  if (seq.size() < 3 || seq.size() >= kMaxSequence) return;
  const char final_byte = seq.back();
  const std::string_view params(seq.data() + 2, seq.size() - 3);
  const std::optional<BiosKey> key =
      seq[1] == 'O' ? decode_ss3(params, final_byte) : decode_csi(params, final_byte);
  if (key) out.push_back(*key);
}

void KeyDecoder::finish_utf8(std::vector<BiosKey>& out) {
  std::array<uint8_t, 4> b{};
  const size_t n = seq_.size();
  for (size_t i = 0; i < n && i < b.size(); ++i) b[i] = static_cast<uint8_t>(seq_[i]);
  seq_.clear();
  // Overlong forms, UTF-16 surrogates and values past U+10FFFF are invalid.
  if ((b[0] == 0xE0 && b[1] < 0xA0) || (b[0] == 0xED && b[1] >= 0xA0) ||
      (b[0] == 0xF0 && b[1] < 0x90) || (b[0] == 0xF4 && b[1] >= 0x90))
    return;
  char32_t cp = b[0] & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < n; ++i) cp = (cp << 6) | (b[i] & 0x3F);
  // Only the upper half of the code page can be typed as text; the glyphs of
  // the control codes would read as control keys.
  std::optional<uint8_t> code = unicode_to_cp437(cp);
  if (code && *code >= 0x80) out.push_back(BiosKey{*code, 0});
}

}  // namespace crv::platform
