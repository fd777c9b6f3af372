/*
 * Splits the DOS command tail at spaces into switches and a batch name, then turns a batch name
 * into a CVB file name.
 */
#include "shell/command_tail.h"

namespace crv::shell {

CommandTail parse_command_tail(std::string_view tail, char switch_char) {
  CommandTail out;
  if (auto cr = tail.find('\r'); cr != std::string_view::npos) tail = tail.substr(0, cr);
  size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && tail[i] == ' ') ++i;
    size_t end = i;
    while (end < tail.size() && tail[end] != ' ') ++end;
    std::string_view word = tail.substr(i, end - i);
    i = end;
    if (word.empty()) continue;
    if (word[0] == switch_char) {
      // A switch character alone is ignored. Otherwise only the character after it counts, so
      // "-3L" sets just the seven-wire flag.
      if (word.size() < 2) continue;
      if (word[1] == '3') out.seven_wire_off = true;
      if (word[1] == 'L' || word[1] == 'l') out.right_window_local = true;
      continue;
    }
    out.batch_name = std::string(word.substr(0, kBatchNameMax));
  }
  return out;
}

std::string normalize_batch_name(std::string_view name) {
  std::string n(name.substr(0, kBatchNameMax));
  for (char& c : n)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  size_t cut = 8;
  // The base ends at a dot or at the end of the name, whichever comes first: "ab.txt" gives
  // "AB.CVB".
  for (size_t k = 0; k < 9; ++k) {
    if (k >= n.size() || n[k] == '.') {
      cut = k;
      break;
    }
  }
  if (cut > n.size()) cut = n.size();
  return n.substr(0, cut) + ".CVB";
}

}  // namespace crv::shell
