#pragma once
// The text that names one end of an emulated cable, e.g.
//   cable:lab:A
//   cable:lab:B,unpaced,seed=7,drop=1e-4,flip=1e-4,cut=1e-3:200,cutat=500:100
// The options govern what this end sends: pacing and the faults that hit the
// bytes (or parallel data writes) going out of this end.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace crv::platform {

enum class CableEnd : uint8_t { kA = 0, kB = 1 };

inline constexpr CableEnd other_end(CableEnd end) {
  return end == CableEnd::kA ? CableEnd::kB : CableEnd::kA;
}
inline constexpr int end_index(CableEnd end) { return static_cast<int>(end); }

struct CableOptions {
  // Bytes take ten bit times at the sender's speed; unpaced they arrive at
  // once and the transmitter is only busy while the far inbox is full.
  bool paced = true;
  uint64_t seed = 1;
  double drop = 0.0;        // chance per byte that it is lost
  double flip = 0.0;        // chance per byte that one bit is inverted
  double cut_chance = 0.0;  // chance per byte that the line is cut...
  uint32_t cut_ms = 0;      // ...for this long
  uint64_t cut_at = 0;      // the line is cut when this byte (1 = first) goes out...
  uint32_t cut_at_ms = 0;   // ...for this long
  friend bool operator==(const CableOptions&, const CableOptions&) = default;
};

struct CableSpec {
  std::string name;  // letters, digits, '-', '_', at most kMaxCableName
  CableEnd end = CableEnd::kA;
  CableOptions options;
};

inline constexpr size_t kMaxCableName = 32;
inline constexpr std::string_view kCablePrefix = "cable:";

// Letters, digits, '-' and '_', 1 to kMaxCableName of them: safe as a file name.
bool is_valid_cable_name(std::string_view name);

// True when `text` is meant as an emulated cable end (starts with "cable:").
bool is_cable_spec(std::string_view text);

// Parses a cable end; on failure returns nothing and says why in `error`.
std::optional<CableSpec> parse_cable_spec(std::string_view text, std::string& error);

// The canonical text of a spec (parse_cable_spec reads it back unchanged).
std::string format_cable_spec(const CableSpec& spec);

}  // namespace crv::platform
