#include "viewer/view_request.h"

#include <algorithm>

#include "platform/le_bytes.h"

namespace crv::viewer {

using namespace view_block;

void encode_view_request(ViewBlock block, std::string_view name, uint32_t offset) {
  block[kCommand] = kCmdView;
  put_text(block, kName, kNameSize, name.substr(0, std::min(name.size(), kNameSize - 1)));
  put_u16le(block, kOffsetHigh, static_cast<uint16_t>(offset >> 16));
  put_u16le(block, kOffsetLow, static_cast<uint16_t>(offset));
}

std::optional<ViewRequest> decode_view_request(ConstViewBlock block) {
  const auto name = block.subspan(kName, kNameSize);
  if (std::find(name.begin(), name.end(), 0) == name.end()) return std::nullopt;
  ViewRequest request;
  request.name = std::string(get_text(block, kName, kNameSize));
  request.offset =
      static_cast<uint32_t>(get_u16le(block, kOffsetHigh)) << 16 | get_u16le(block, kOffsetLow);
  return request;
}

void encode_view_answer(ViewBlock block, const ViewAnswer& answer) {
  if (answer.opened) put_u16le(block, kCount, answer.count);
  block[kStatus] = answer.opened ? kViewReadDone : kViewCannotOpen;
}

ViewAnswer decode_view_answer(ConstViewBlock block) {
  if (block[kStatus] != kViewReadDone) return {};
  return {.opened = true, .count = get_u16le(block, kCount)};
}

}  // namespace crv::viewer
