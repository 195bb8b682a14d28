// What the report generators share: a small deterministic random source,
// so that runs compare, and the words test names are made of.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

// A small deterministic generator (xorshift), so that runs compare.
class random {
 public:
  uint32_t next(uint32_t bound) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<uint32_t>(state_ % bound);
  }
  bool chance(uint32_t percent) { return next(100) < percent; }

 private:
  uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

inline constexpr std::string_view kWords[] = {"parse", "load", "store", "render", "resolve", "cache", "merge", "sync"};

// A test's seconds, "0.012", under 40 ms.
inline std::string seconds(random& rnd) {
  const uint32_t ms = rnd.next(40);
  return std::to_string(ms / 1000) + "." + std::to_string(1000 + ms % 1000).substr(1);
}

}  // namespace bench
