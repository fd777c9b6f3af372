#include "shell/memory_check.h"

namespace crv::shell {

std::string insufficient_memory_text(uint32_t available_paragraphs) {
  // The buffers are requested in order from the one free block, so they fit
  // exactly when the block holds all three.
  if (available_paragraphs >= kBuffersParagraphs) return {};
  const uint64_t have = (uint64_t{available_paragraphs} + kResidentParagraphs) * 16 + 528;
  const uint64_t need = (uint64_t{kResidentParagraphs} + 0x2800) * 16 + 528;
  return "Corvane:  Insufficient memory...\r\nThere are only " + std::to_string(have) +
         " bytes of memory\r\navailable.  Corvane requires " + std::to_string(need) + ".\r\n\n\n";
}

}  // namespace crv::shell
