#pragma once
// Code page 437, the character set of the text screen and of DOS file names,
// to and from Unicode and UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace crv::platform {

// The glyph a code shows on the text screen (0x00 shows as a blank, 0x01-0x1F
// and 0x7F as their display glyphs).
char32_t cp437_to_unicode(uint8_t code);
// The code of a Unicode character, where code page 437 has one.
std::optional<uint8_t> unicode_to_cp437(char32_t ch);

// UTF-8 text to code page 437; characters without a code give nothing.
std::optional<std::string> utf8_to_cp437(std::string_view utf8);
// Code page 437 text to UTF-8 (control codes map to their glyphs).
std::string cp437_to_utf8(std::string_view cp437);
void append_utf8(std::string& out, char32_t ch);

}  // namespace crv::platform
