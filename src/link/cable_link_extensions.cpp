// The extension offer: each computer offers what it speaks beyond the
// documented protocol once the link is up, and answers the other's offer.
// A computer that knows only the documented codes acknowledges the block
// and ignores it, so nothing changes towards it.

#include "link/cable_link.h"
#include "shell/computer.h"
#include "windows/listing_buffer.h"

namespace crv::link {
namespace {

constexpr int kAnswerAttempts = 3;
// How long a copy that settles the extension waits for the answer.
constexpr uint64_t kSettleMs = 500;

Offer our_offer(uint8_t role) { return {kExtensionVersion, role, kFeaturesSpoken}; }

}  // namespace

void CableLink::offer_extensions() {
  LinkExtension& ext = protocol_.ext;
  if (!ext.allowed || !ext.offer_due || offer_attempts >= kOfferAttemptsMax) return;
  if (!c_.window_model.listing.has_listing(windows::Half::kRight)) return;  // not linked yet
  ++offer_attempts;
  encode_offer(protocol_.block, our_offer(kOfferRole));
  if (protocol_.send_command_block(true)) {
    ext.offer_due = false;
  } else if (ui_.peek_key()) {
    --offer_attempts;  // given way to a key: not an attempt the other side saw fail
  }
}

void CableLink::settle_extensions() {
  LinkExtension& ext = protocol_.ext;
  // Once in a life of the link: a computer that speaks only the documented
  // protocol costs that wait once. (This side's offer may have gone through
  // while the other's answer was lost to this side's next command.)
  if (local() || !ext.allowed || ext.peer_version != 0 || settle_tried) return;
  if (!c_.window_model.listing.has_listing(windows::Half::kRight)) return;
  settle_tried = true;
  encode_offer(protocol_.block, our_offer(kOfferRole));
  bool sent = false;
  for (int attempt = 0; attempt < kAnswerAttempts && !sent; ++attempt)
    sent = protocol_.send_command_block();
  if (!sent) return;
  ext.offer_due = false;
  // A computer that speaks the extension answers at once; one that does not
  // has acknowledged the block and says nothing. What else comes meanwhile
  // is handled as the idle loop would.
  const uint64_t deadline = c_.host.clock.monotonic_ms() + kSettleMs;
  while (ext.peer_version == 0 && c_.host.clock.monotonic_ms() < deadline) {
    if (protocol_.receive_command_block()) dispatch_command();
  }
}

void CableLink::on_extensions() {
  LinkExtension& ext = protocol_.ext;
  if (!ext.allowed) return;  // as a computer that speaks only the documented codes
  const auto offer = decode_offer(protocol_.block);
  if (!offer) return;
  if (offer->role == kOfferRole) {
    // The other computer starts a new life of the link: what it sent
    // before no longer counts as a duplicate.
    ext.forget_received();
  }
  ext.peer_version = std::min(offer->version, kExtensionVersion);
  ext.peer_features = offer->features;
  if (offer->role == kAnswerRole) {
    ext.offer_due = false;
    return;
  }
  encode_offer(protocol_.block, our_offer(kAnswerRole));
  for (int attempt = 0; attempt < kAnswerAttempts; ++attempt) {
    if (protocol_.send_command_block()) {
      ext.offer_due = false;  // the answer told it what this side speaks
      return;
    }
  }
}

}  // namespace crv::link
