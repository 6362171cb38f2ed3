#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// A broken invariant is a crash for libFuzzer: it saves the input that caused it.
#define FUZZ_CHECK(condition, ...)                                                   \
  do {                                                                               \
    if (!(condition)) {                                                              \
      std::fprintf(stderr, "%s:%d: invariant failed: %s\n  ", __FILE__, __LINE__,    \
                   #condition);                                                      \
      std::fprintf(stderr, __VA_ARGS__);                                             \
      std::fputc('\n', stderr);                                                      \
      std::abort();                                                                  \
    }                                                                                \
  } while (0)

// Takes the fuzzer's bytes from the front; past the end every read gives zero.
struct FuzzInput {
  const std::uint8_t* data;
  std::size_t size;

  bool empty() const { return size == 0; }
  std::uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  // A number in [low, high].
  int in_range(int low, int high) {
    unsigned span = static_cast<unsigned>(high - low) + 1;
    unsigned value = static_cast<unsigned>(byte()) << 8 | byte();
    return low + static_cast<int>(value % span);
  }
  std::string_view take(std::size_t count) {
    if (count > size) count = size;
    std::string_view taken(reinterpret_cast<const char*>(data), count);
    data += count;
    size -= count;
    return taken;
  }
  std::string_view rest() { return take(size); }
};

// Bytes shown as a C string literal, for invariant messages; a long one is cut short (the
// saved input has it whole).
inline std::string quoted(std::string_view bytes) {
  constexpr std::size_t shown = 160;
  std::string out = "\"";
  for (unsigned char c : bytes.substr(0, shown)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    }
  }
  out += '"';
  if (bytes.size() > shown) out += "... (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}
