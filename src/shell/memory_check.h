#pragma once
// The start-up memory check: the three large buffers and the figures of the
// insufficient-memory message.

#include <cstdint>
#include <string>

namespace crv::shell {

inline constexpr uint32_t kWorkListParagraphs = 0x0800;
inline constexpr uint32_t kTransferParagraphs = 0x1000;
inline constexpr uint32_t kListingParagraphs = 0x1000;
inline constexpr uint32_t kBuffersParagraphs =
    kWorkListParagraphs + kTransferParagraphs + kListingParagraphs;
// Paragraphs the resident program occupies; the figures of the message are
// computed from it.
inline constexpr uint32_t kResidentParagraphs = 0x0900;

// The message text when `available_paragraphs` cannot hold the buffers, or
// empty when it can.
std::string insufficient_memory_text(uint32_t available_paragraphs);

}  // namespace crv::shell
