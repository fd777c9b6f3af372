#include "link/cable_link_view.h"

#include <algorithm>

#include "viewer/view_request.h"
#include "viewer/view_serve.h"

namespace crv::link {
namespace {

// The answering side's sends, each within the link's bounds; a send that
// does not get through drops the link.
class LinkAnswerChannel final : public viewer::ViewAnswerChannel {
 public:
  explicit LinkAnswerChannel(CableLink& link) : link_(link) {}
  void send_command(viewer::ConstViewBlock block) override {
    take(block);
    link_.send_command();
  }
  void send_command_block(viewer::ConstViewBlock block) override {
    take(block);
    if (!link_.send_block_until_taken()) link_.reset_link();
  }
  void send_data(std::span<const uint8_t> data) override {
    if (!link_.send_data_retried(data, link_.protocol().driver().chunk_size)) link_.reset_link();
  }

 private:
  void take(viewer::ConstViewBlock block) {
    std::copy(block.begin(), block.end(), link_.block().bytes.begin());
  }
  CableLink& link_;
};

}  // namespace

viewer::ViewRead CableViewLink::request_view_window(std::string_view name, uint32_t offset,
                                                   std::span<uint8_t> buffer) {
  CommandBlock& block = link_.block();
  viewer::encode_view_request(block.bytes, name, offset);
  if (!link_.send_until_acknowledged() || !link_.await_reply()) {
    link_.reset_link();
    return {viewer::ViewReadStatus::kLinkLost, 0};
  }
  const viewer::ViewAnswer answer = viewer::decode_view_answer(block.bytes);
  if (!answer.opened) return {viewer::ViewReadStatus::kCannotOpen, 0};
  const size_t count = std::min<size_t>(answer.count, buffer.size());
  if (!link_.receive_data_retried(buffer.first(count), link_.protocol().driver().chunk_size)) {
    link_.reset_link();
    return {viewer::ViewReadStatus::kLinkLost, 0};
  }
  return {viewer::ViewReadStatus::kOk, count};
}

void serve_views(CableLink& link, platform::DosFs& fs, std::span<uint8_t> transfer) {
  link.handlers.view = [&link, &fs, transfer](CommandBlock& block) {
    LinkAnswerChannel channel(link);
    viewer::serve_view_request(fs, block.bytes, transfer, channel);
  };
}

}  // namespace crv::link
