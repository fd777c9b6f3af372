#include "platform/gzip_compress.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace crv::platform {
namespace {

// zlib's window bits for a gzip header and trailer around the deflate data.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemoryLevel = 9;

}  // namespace

std::vector<uint8_t> gzip_compress(std::span<const uint8_t> bytes) {
  if (bytes.size() > std::numeric_limits<uInt>::max()) return {};
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    return {};
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32);
  // zlib's interface is not const-correct; it never writes the input.
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(std::min<size_t>(out.size(), std::numeric_limits<uInt>::max()));
  const int result = deflate(&z, Z_FINISH);
  const size_t written = z.total_out;
  deflateEnd(&z);
  if (result != Z_STREAM_END) return {};
  out.resize(written);
  return out;
}

}  // namespace crv::platform
