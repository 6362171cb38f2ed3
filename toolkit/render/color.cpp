/*
 * Turns RGB colours into X pixels and does the per-channel colour arithmetic. screen_pixel
 * computes the pixel locally where the screen's layout allows it and otherwise goes to
 * alloc_color, which looks in a process-wide cache before asking the server. The environment
 * switch that turns caching off is read once and kept.
 */
#include "toolkit/render/color.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

#include "toolkit/render/rounded_look.h"

namespace {

using ColorKey = std::tuple<std::uintptr_t, int, uint32_t>;

// The display's address is part of the key, since pixel values belong to one display and screen.
std::map<ColorKey, uint32_t>& color_cache() {
  static std::map<ColorKey, uint32_t> cache;
  return cache;
}

// -1 means the environment has not been read yet; afterwards it stays 0 or 1.
int caching_state = -1;

bool no_cache_requested(const char* value) {
  return value && (std::strcmp(value, "1") == 0 || std::strcmp(value, "on") == 0);
}

}  // namespace

bool caching_disabled() {
  if (caching_state < 0) caching_state = no_cache_requested(std::getenv("QUILLKIT_NO_CACHE")) ? 1 : 0;
  return caching_state == 1;
}

uint32_t alloc_color(Display* display, int screen, int r, int g, int b) {
  const uint32_t packed = pack_rgb(Rgb{r, g, b});
  const ColorKey key{reinterpret_cast<std::uintptr_t>(display), screen, packed};
  // With caching off the map is neither read nor filled, so each call is a round trip to the
  // server.
  const bool cached = !caching_disabled();
  if (cached) {
    auto hit = color_cache().find(key);
    if (hit != color_cache().end()) return hit->second;
  }

  // 8 bits shifted into the 16-bit X channel: 255 becomes 0xff00.
  XColor request{};
  request.red = static_cast<unsigned short>((packed >> 16 & 0xff) << 8);
  request.green = static_cast<unsigned short>((packed >> 8 & 0xff) << 8);
  request.blue = static_cast<unsigned short>((packed & 0xff) << 8);
  request.flags = DoRed | DoGreen | DoBlue;
  if (!XAllocColor(display, DefaultColormap(display, screen), &request)) {
    // Returning before the store lets a later call try the allocation again.
    return static_cast<uint32_t>(BlackPixel(display, screen));
  }
  const auto pixel = static_cast<uint32_t>(request.pixel);
  if (cached) color_cache()[key] = pixel;
  return pixel;
}

// Every condition has to hold, because the result is packed as 0xRRGGBB without looking at the
// masks again: {255, 128, 0} gives 0xff8000.
std::optional<uint32_t> true_color_pixel(Display* display, int screen, Rgb c) {
  const Visual* visual = DefaultVisual(display, screen);
  // The server scales an 8-bit channel sent as c << 8 back to c itself; its pixel is then
  // the three channels where the masks put them.
  if (visual->c_class != TrueColor || DefaultDepth(display, screen) != 24 || visual->bits_per_rgb != 8 ||
      visual->red_mask != 0xff0000 || visual->green_mask != 0x00ff00 || visual->blue_mask != 0x0000ff) {
    return std::nullopt;
  }
  return pack_rgb(Rgb{c.r & 0xff, c.g & 0xff, c.b & 0xff});
}

uint32_t screen_pixel(Display* display, int screen, Rgb c) {
  if (std::optional<uint32_t> pixel = true_color_pixel(display, screen, c)) return *pixel;
  return alloc_color(display, screen, c);
}

// Moves the channel towards 255 by the share f: 100 at 0.2 gives 155 * 0.2 + 100 = 131. darken
// moves it towards 0, here to 80.
int lighten(int c, double f) { return round_half_away((255 - c) * f + c); }
int darken(int c, double f) { return round_half_away(c - c * f); }
int mix(int a, int b, double t) { return round_half_away(a + (b - a) * t); }
// Needs a non-zero `a`. 200 with cov 0.5 and a 0.8 gives 200 * 0.625 = 125.
int unpremultiply(int c, double cov, double a) { return round_half_away(c * (cov / a)); }

Rgb lighten(Rgb c, double f) { return {lighten(c.r, f), lighten(c.g, f), lighten(c.b, f)}; }
Rgb darken(Rgb c, double f) { return {darken(c.r, f), darken(c.g, f), darken(c.b, f)}; }
Rgb mix(Rgb a, Rgb b, double t) { return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)}; }
