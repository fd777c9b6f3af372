#include "viewer/view_lines.h"

namespace crv::viewer {
namespace {

// The start of the hard line (the text after a line break) that holds the
// bytes just before `end`, looking back at most kViewMaxBackScan bytes.
uint64_t hard_line_start(ViewWindow& window, uint64_t end) {
  const uint64_t limit = end > kViewMaxBackScan ? end - kViewMaxBackScan : 0;
  uint64_t at = end;
  while (at > limit) {
    const auto b = window.byte_at(at - 1);
    if (!b || *b == kCr || *b == kLf) break;
    --at;
  }
  return at;
}

// From a line start, the last screen line that starts at or before `target`
// (when `inclusive`) or before it.
uint64_t walk_to(ViewWindow& window, uint64_t from, uint64_t target, bool inclusive) {
  uint64_t line = from;
  for (;;) {
    const uint64_t next = next_line_start(window, line);
    if (next == line || next > target || (!inclusive && next == target)) return line;
    line = next;
  }
}

}  // namespace

uint64_t next_line_start(ViewWindow& window, uint64_t start) {
  int column = 0;
  uint64_t at = start;
  while (at - start < kViewMaxLineBytes) {
    const auto b = window.byte_at(at);
    if (!b) return at;
    if (*b == kCr) {
      ++at;
      if (window.byte_at(at) == kLf) ++at;
      return at;
    }
    if (*b == kLf) return at + 1;
    if (*b == kTab) {
      if (column >= kViewLastTabColumn) return at;
      column = (column / kViewTabWidth + 1) * kViewTabWidth;
    } else if (*b >= 0x20) {
      if (column == kViewColumns) return at;
      ++column;
    }
    ++at;
  }
  return at;
}

uint64_t previous_line_start(ViewWindow& window, uint64_t top) {
  if (top == 0) return 0;
  // Step over the line break that ends the previous line, if there is one.
  uint64_t end = top;
  const auto last = window.byte_at(end - 1);
  if (last == kLf) {
    --end;
    if (end > 0 && window.byte_at(end - 1) == kCr) --end;
  } else if (last == kCr) {
    --end;
  }
  return walk_to(window, hard_line_start(window, end), top, false);
}

uint64_t line_start_holding(ViewWindow& window, uint64_t offset) {
  // The LF of a CR LF belongs with its CR to the line they end.
  uint64_t at = offset;
  if (at > 0 && window.byte_at(at) == kLf && window.byte_at(at - 1) == kCr) --at;
  return walk_to(window, hard_line_start(window, at), at, true);
}

}  // namespace crv::viewer
