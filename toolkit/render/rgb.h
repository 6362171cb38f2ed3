#pragma once

// A colour as three 8-bit channels, the form every colour travels in until it is painted.
struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// 0xRRGGBB from the low 8 bits of each channel.
constexpr unsigned pack_rgb(Rgb c) {
  return (unsigned(c.r & 0xff) << 16) | (unsigned(c.g & 0xff) << 8) | unsigned(c.b & 0xff);
}
