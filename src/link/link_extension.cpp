/*
 * Packs and unpacks the offer block that tells the other computer this side's version and
 * features, and resets what is remembered about that computer when the link starts over.
 */
#include "link/link_extension.h"

#include <algorithm>

#include "platform/le_bytes.h"

namespace crv::link {

void encode_offer(CommandBlock& block, const Offer& offer) {
  block.set_command(CMD_EXTENSIONS);
  auto args = block.arguments();
  std::fill(args.begin(), args.end(), uint8_t{0});
  std::copy(kOfferMagic.begin(), kOfferMagic.end(), args.begin() + offer_args::kMagic);
  args[offer_args::kVersion] = offer.version;
  args[offer_args::kRole] = offer.role;
  put_u16le(args, offer_args::kFeatures, offer.features);
}

std::optional<Offer> decode_offer(const CommandBlock& block) {
  if (block.command() != CMD_EXTENSIONS) return std::nullopt;
  const auto args = block.arguments();
  if (!std::equal(kOfferMagic.begin(), kOfferMagic.end(), args.begin() + offer_args::kMagic))
    return std::nullopt;
  Offer o{args[offer_args::kVersion], args[offer_args::kRole],
          get_u16le(args, offer_args::kFeatures)};
  // Version 0 stands for "nothing offered" in LinkExtension, so no offer may carry it.
  if (o.version == 0 || (o.role != kOfferRole && o.role != kAnswerRole)) return std::nullopt;
  return o;
}

// The sequence numbers keep their values; only their open marks are cleared, so no block counts as
// a repeat of one that failed earlier.
void LinkExtension::forget_peer() {
  peer_version = 0;
  peer_features = 0;
  offer_due = true;
  block_seq_open = false;
  data_id_open = false;
  chunk_target = 0;
  clean_chunks = 0;
  forget_received();
}

void LinkExtension::forget_received() {
  last_block_seq.reset();
  last_block_checked = false;
  last_data_id.reset();
}

}  // namespace crv::link
