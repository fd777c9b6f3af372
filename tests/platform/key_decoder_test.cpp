/*
 * Feeds raw terminal bytes to KeyDecoder and compares the BIOS keys that come out, as pairs of
 * character and scan code. The table cases go through decode_all, which hands over the input in
 * one piece and then lets the timeout pass. The other tests call decode step by step, because the
 * milliseconds passed with each call decide whether a begun escape sequence continues or ends. No
 * real time passes, so the results do not depend on the machine's speed.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace crv::platform {
namespace {

// Decodes a whole input that arrived in one burst, then lets the Esc timeout
// run out so that nothing stays pending.
std::vector<BiosKey> decode_all(std::string_view input) {
  KeyDecoder d;
  std::vector<BiosKey> out;
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  d.decode(bytes, 1000, out);
  // Empty input with the full timeout settles what is left over: a lone Esc becomes a key, an
  // unfinished sequence is dropped.
  d.decode({}, kEscTimeoutMs, out);
  EXPECT_FALSE(d.pending());
  return out;
}

std::string show(const std::vector<BiosKey>& keys) {
  std::string s;
  char buf[16];
  for (const BiosKey& k : keys) {
    // 'a' with scan code 1E gives "61/1E ". Comparing such strings checks count and order together
    // and makes a mismatch readable.
    std::snprintf(buf, sizeof buf, "%02X/%02X ", k.ch, k.scan);
    s += buf;
  }
  return s;
}

struct Case {
  const char* name;
  // Made from a plain literal, the view ends at the first NUL, so a row written that way cannot
  // contain a 00 byte.
  std::string_view input;
  std::vector<BiosKey> keys;
  // googletest finds this by argument lookup and prints the name in place of the raw members.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class DecodeTable : public ::testing::TestWithParam<Case> {};

TEST_P(DecodeTable, GivesBiosKeys) {
  const Case& c = GetParam();
  EXPECT_EQ(show(decode_all(c.input)), show(c.keys)) << c.name;
}

// Character 0 marks a key that has no character of its own; the scan code alone tells which one it
// is.
constexpr BiosKey ext(uint8_t scan) { return {0, scan}; }

// Each row runs on a fresh decoder. In "\x1b[21;5~" the 21 selects F10 and the 5 is the modifier,
// one more than its bit mask: 5 - 1 = 4 is Ctrl, 2 is Shift and 3 is Alt. Keys typed with Shift
// share the scan code of the unshifted key, as '1' and '!' do. Some literals are split in two
// because a hex escape swallows every hex digit after it: "\xac" followed directly by "a" would be
// read as one number.
const Case kCases[] = {
    // Plain bytes.
    {"letters", "aZ", {{'a', 0x1E}, {'Z', 0x2C}}},
    {"digits and shifted digits", "1!0)", {{'1', 0x02}, {'!', 0x02}, {'0', 0x0B}, {')', 0x0B}}},
    {"punctuation",
     "-=[];'`\\,./ ",
     {{'-', 0x0C},
      {'=', 0x0D},
      {'[', 0x1A},
      {']', 0x1B},
      {';', 0x27},
      {'\'', 0x28},
      {'`', 0x29},
      {'\\', 0x2B},
      {',', 0x33},
      {'.', 0x34},
      {'/', 0x35},
      {' ', 0x39}}},
    {"shifted punctuation",
     "_+{}:\"~|<>?@#^*",
     {{'_', 0x0C},
      {'+', 0x0D},
      {'{', 0x1A},
      {'}', 0x1B},
      {':', 0x27},
      {'"', 0x28},
      {'~', 0x29},
      {'|', 0x2B},
      {'<', 0x33},
      {'>', 0x34},
      {'?', 0x35},
      {'@', 0x03},
      {'#', 0x04},
      {'^', 0x07},
      {'*', 0x09}}},
    {"enter and ctrl-j", "\r\n", {{0x0D, 0x1C}, {0x0A, 0x1C}}},
    {"backspace both ways", "\x7f\x08", {{0x08, 0x0E}, {0x08, 0x0E}}},
    {"tab", "\t", {{0x09, 0x0F}}},
    {"ctrl letters",
     "\x01\x06\x13\x19\x1a",
     {{0x01, 0x1E}, {0x06, 0x21}, {0x13, 0x1F}, {0x19, 0x15}, {0x1A, 0x2C}}},
    // Cursor and editing keys, in the forms the common terminals send.
    {"xterm arrows", "\x1b[A\x1b[B\x1b[D\x1b[C", {ext(0x48), ext(0x50), ext(0x4B), ext(0x4D)}},
    {"application arrows",
     "\x1bOA\x1bOB\x1bOD\x1bOC",
     {ext(0x48), ext(0x50), ext(0x4B), ext(0x4D)}},
    {"home end xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", {ext(0x47), ext(0x4F), ext(0x47), ext(0x4F)}},
    {"home end vt220 and rxvt",
     "\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
     {ext(0x47), ext(0x4F), ext(0x47), ext(0x4F)}},
    {"ins del pgup pgdn",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
     {ext(0x52), ext(0x53), ext(0x49), ext(0x51)}},
    {"ctrl-home ctrl-end xterm", "\x1b[1;5H\x1b[1;5F", {ext(0x77), ext(0x75)}},
    {"ctrl-home ctrl-end rxvt", "\x1b[7^\x1b[8^", {ext(0x77), ext(0x75)}},
    {"ctrl arrows and pages",
     "\x1b[1;5D\x1b[1;5C\x1b[5;5~\x1b[6;5~",
     {ext(0x73), ext(0x74), ext(0x84), ext(0x76)}},
    {"shift only keeps the key", "\x1b[1;2A\x1b[a\x1b[3;2~", {ext(0x48), ext(0x48), ext(0x53)}},
    {"shift-tab", "\x1b[Z", {ext(0x0F)}},
    // Function keys.
    {"f1-f4 ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(0x3B), ext(0x3C), ext(0x3D), ext(0x3E)}},
    {"f1-f4 vt220",
     "\x1b[11~\x1b[12~\x1b[13~\x1b[14~",
     {ext(0x3B), ext(0x3C), ext(0x3D), ext(0x3E)}},
    {"f5-f10",
     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {ext(0x3F), ext(0x40), ext(0x41), ext(0x42), ext(0x43), ext(0x44)}},
    {"linux console f1-f5",
     "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
     {ext(0x3B), ext(0x3C), ext(0x3D), ext(0x3E), ext(0x3F)}},
    {"shifted and ctrl f-keys", "\x1b[1;2P\x1b[21;5~\x1b[15;3~", {ext(0x54), ext(0x67), ext(0x6C)}},
    {"application keypad", "\x1bOp\x1bOy\x1bOM", {{'0', 0x52}, {'9', 0x49}, {0x0D, 0x1C}}},
    // Unknown sequences vanish whole; the keys around them survive.
    {"unknown tilde number", "a\x1b[99~b", {{'a', 0x1E}, {'b', 0x30}}},
    {"cursor report", "\x1b[12;40R", {}},
    {"unsupported modifier", "\x1b[1;5A\x1b[1;3H", {}},
    {"f11 f12", "\x1b[23~\x1b[24~", {}},
    {"alt-letter", "\x1bx", {}},
    {"long parameter run", "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17~z", {{'z', 0x2C}}},
    {"broken off by a control byte", "\x1b[1\r", {{0x0D, 0x1C}}},
    {"broken off by esc", "\x1b[1\x1b[A", {ext(0x48)}},
    {"partial at the end", "q\x1b[1;5", {{'q', 0x10}}},
    {"partial ss3", "\x1bO", {}},
    {"double esc", "\x1b\x1b", {{0x1B, 0x01}, {0x1B, 0x01}}},
    // UTF-8 text of code page 437 characters.
    {"utf8 cp437 letters", "\xc3\xa9\xc3\x87", {{0x82, 0}, {0x80, 0}}},
    {"utf8 box and block", "\xe2\x95\x94\xe2\x96\x88", {{0xC9, 0}, {0xDB, 0}}},
    {"utf8 without a code",
     "\xe2\x82\xac"
     "a",
     {{'a', 0x1E}}},
    {"utf8 glyph of a control code", "\xe2\x98\xba", {}},
    {"utf8 overlong",
     "\xc0\xaf\xe0\x80\xaf"
     "b",
     {{'b', 0x30}}},
    {"utf8 truncated",
     "\xc3"
     "a\xe2\x95",
     {{'a', 0x1E}}},
    {"stray continuation",
     "\x80\xbf"
     "c",
     {{'c', 0x2E}}},
};

// Test names may hold only letters, digits and underscores, so "f1-f4 ss3" becomes f1_f4_ss3.
// Names must still differ after this, as googletest rejects duplicates.
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  std::string n;
  // The cast is needed because isalnum is undefined for negative char values.
  for (const char* p = info.param.name; *p; ++p)
    n.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
  return n;
}

INSTANTIATE_TEST_SUITE_P(Keys, DecodeTable, ::testing::ValuesIn(kCases), case_name);

TEST(KeyDecoder, EveryPrintableAsciiHasAScanCode) {
  // The range stops before 0x7F, which the decoder turns into backspace.
  for (int c = 0x20; c < 0x7F; ++c) {
    BiosKey k = key_of_byte(static_cast<uint8_t>(c));
    EXPECT_EQ(k.ch, c);
    EXPECT_NE(k.scan, 0) << "character " << c;
  }
}

// The lone-Esc timeout: what decides is the time the caller reports.
struct Timing {
  uint32_t gap_ms;
  std::vector<BiosKey> keys;
  friend void PrintTo(const Timing& t, std::ostream* os) { *os << t.gap_ms << " ms"; }
};

class EscTimeout : public ::testing::TestWithParam<Timing> {};

TEST_P(EscTimeout, SplitsOrJoinsTheSequence) {
  KeyDecoder d;
  std::vector<BiosKey> out;
  const uint8_t esc = 0x1B;
  const uint8_t rest[] = {'[', 'A'};
  // Esc alone is ambiguous: it may be the key or the start of a sequence, so it must be held back
  // without output.
  d.decode({&esc, 1}, 1000, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(d.pending());
  d.decode(rest, GetParam().gap_ms, out);
  EXPECT_EQ(show(out), show(GetParam().keys));
}

// 49 and 50 lie on either side of the limit: at 49 the bytes still join into cursor up, at 50 they
// fall apart into Esc, '[' and 'A'. The numbers are written out, so they also pin the value of
// kEscTimeoutMs.
INSTANTIATE_TEST_SUITE_P(Gap, EscTimeout,
                         ::testing::Values(Timing{0, {ext(0x48)}}, Timing{49, {ext(0x48)}},
                                           Timing{50, {{0x1B, 0x01}, {'[', 0x1A}, {'A', 0x1E}}}),
                         [](const ::testing::TestParamInfo<Timing>& p) {
                           return std::to_string(p.param.gap_ms) + "ms";
                         });

TEST(KeyDecoder, LoneEscWaitsForItsTimeout) {
  KeyDecoder d;
  std::vector<BiosKey> out;
  const uint8_t esc = 0x1B;
  d.decode({&esc, 1}, 1000, out);
  d.decode({}, 49, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(d.pending());
  d.decode({}, 50, out);
  EXPECT_EQ(show(out), show({{0x1B, 0x01}}));
  EXPECT_FALSE(d.pending());
  // Nothing more comes out of more waiting.
  d.decode({}, 500, out);
  EXPECT_EQ(out.size(), 1u);
}

TEST(KeyDecoder, PartialSequenceTimesOutWithoutLeaking) {
  KeyDecoder d;
  std::vector<BiosKey> out;
  const uint8_t part[] = {0x1B, '[', '1', ';'};
  d.decode(part, 1000, out);
  d.decode({}, 50, out);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(d.pending());
  const uint8_t more[] = {'5', 'H'};
  // If the timeout had left the decoder inside the sequence, these two bytes would complete
  // Ctrl-Home (0x77) instead of giving '5' and 'H'.
  d.decode(more, 10, out);
  EXPECT_EQ(show(out), show({{'5', 0x06}, {'H', 0x23}}));
}

TEST(KeyDecoder, SequenceSplitAcrossReads) {
  KeyDecoder d;
  std::vector<BiosKey> out;
  const std::string_view input = "\x1b[1;5H\xe2\x95\x9a";
  for (char c : input) {
    const auto b = static_cast<uint8_t>(c);
    // Each byte lives for one turn of the loop, so the decoder has to keep unfinished input
    // itself. This holds for the three UTF-8 bytes as well as for the escape sequence.
    d.decode({&b, 1}, 3, out);
  }
  EXPECT_EQ(show(out), show({ext(0x77), {0xC8, 0}}));
}

}  // namespace
}  // namespace crv::platform
