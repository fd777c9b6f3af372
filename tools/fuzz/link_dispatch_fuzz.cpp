// Fuzz target for the link dispatcher: one whole computer, on a drive of a
// few files, takes a command block made from the input and then reads the
// rest of the input as what the other computer puts on the cable. Time is
// virtual: every wait on the line ends at once, so the bounded waits run
// through in microseconds. The computer and the other computer at the far
// end of the cable are in link_fuzz_rig.h, the layout's constants in
// link_fuzz_input.h.
//
// Input:
//   byte 0       flags: how this computer stands
//                  01 right window Local        10 a batch runs
//                  02 the right window current  20 held (remote in control)
//                  04 a listing of the other    40 the code taken modulo 1Eh
//                     computer is held             (the table and 1Dh)
//                  08 generate_report Yes       80 copy, view, tree and path
//                                                  files installed
//   byte 1       extension flags
//                  01 the other's offer was seen: replies go out checked
//                  02 the block crosses the cable (the first burst) instead
//                     of being put in the buffer
//                  04 ... as a checked frame ("b", sum, sequence, CRC-32)
//                  08 the extension not allowed (--no-extensions)
//                  10 the other computer is picky: it asks for the first chunk
//                     of each data block this computer sends again, and for
//                     checked chunks of 64 bytes at most
//   byte 2       the command code
//   bytes 3-92   the arguments A0-A89
//   bytes 93-96  the listing length and chunk size fields (16-bit LE)
//   the rest     the line: bursts, each a kind byte, a 16-bit LE length and
//                that many bytes (a length past the end takes what is left;
//                a header cut short ends the line). Kinds, modulo 8:
//                  0 raw bytes
//                  1 a command block ("B", the bytes laid over the initial
//                    block, the 16-bit sum)
//                  2 a checked command block (the next sequence number)
//                  3 the last checked block again, same sequence number
//                  4 a data block: "E", then 512-byte chunks, each with its
//                    sum and "H"
//                  5 a checked data block: the request ("e", id 1, 2, ...,
//                    length, CRC-32); its chunks go out as this computer asks
//                    for them
//                  6 the same, the first chunk with a bad CRC
//                  7 a checked command block sent the moment this computer
//                    sends a checked block request of its own (a collision)
//                For kinds 1, 2, 3 and 7, bytes past the first 100 replace
//                the trailer (the sum, then the sequence number and CRC).
//
// A burst arrives when this computer waits for the line with nothing left
// to read, so each is one exchange of the other computer. Whatever this
// computer sends, the other computer answers as a listening one would
// (command blocks and data blocks of either framing); after the command the
// idle loop runs two passes, and more while bursts are left (eight at most).
// CRV_FUZZ_TRACE=1 in the environment shows the other computer's side.
//
// The seed corpus (tools/fuzz/corpus/link_dispatch) comes from
// crv_link_fuzz_seeds (link_fuzz_seeds.cpp).

#include <cstdint>
#include <span>

#include "link_fuzz_input.h"
#include "link_fuzz_rig.h"
#include "platform/le_bytes.h"

namespace {

using namespace crv;

void run_one(const uint8_t* data, size_t size) {
  if (size < fuzz::kLineAt) return;
  const std::span<const uint8_t> in(data, size);
  const uint8_t flags = in[fuzz::kFlagsAt];
  link::CommandBlock block;
  const uint8_t code = in[fuzz::kCodeAt];
  block.set_command(
      (flags & fuzz::flag::kInTable) ? static_cast<uint8_t>(code % fuzz::kCodesInTable) : code);
  const auto args = in.subspan(fuzz::kArgsAt, fuzz::kArgsSize);
  std::copy(args.begin(), args.end(), block.arguments().begin());
  block.set_listing_length(get_u16le(in, fuzz::kFieldsAt));
  block.set_listing_chunk_size(get_u16le(in, fuzz::kFieldsAt + 2));
  fuzz::LinkRig rig(flags, in[fuzz::kExtFlagsAt], block,
                    fuzz::parse_bursts(in.subspan(fuzz::kLineAt)));
  rig.run();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  run_one(data, size);
  return 0;
}
