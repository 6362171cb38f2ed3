#include "toolkit/capture/frame_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "toolkit/capture/image_pixels.h"
#include "toolkit/capture/png_writer.h"
#include "toolkit/render/frame.h"

namespace {

constexpr int max_grabs = 3;
constexpr auto pause_between_grabs = std::chrono::milliseconds(300);

std::vector<std::uint8_t> rgb_from_image(XImage* image) {
  if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
    PixelRows rows;
    rows.data = reinterpret_cast<const std::uint8_t*>(image->data);
    rows.width = image->width;
    rows.height = image->height;
    rows.bytes_per_line = image->bytes_per_line;
    return rgb_from_lsb32(rows);
  }
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(image->width) * image->height * 3);
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) put_rgb(rgb, XGetPixel(image, x, y));
  return rgb;
}

struct Grab {
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

Grab grab_last_frame(Display* display, Window window) {
  Grab grab;
  with_last_frame(window, [&](Pixmap pixmap, int width, int height) {
    // A pixmap is always whole: unlike a window, nothing covers it or lies off the screen.
    XImage* image = XGetImage(display, pixmap, 0, 0, unsigned(width), unsigned(height), AllPlanes,
                              ZPixmap);
    if (!image) return;
    grab.rgb = rgb_from_image(image);
    grab.width = image->width;
    grab.height = image->height;
    grab.ok = true;
    XDestroyImage(image);
  });
  return grab;
}

}  // namespace

bool capture_frame(Display* display, Window window, const std::string& path, std::string& error) {
  for (int attempt = 0; attempt < max_grabs; ++attempt) {
    // A frame painted all black is more likely a start that has not drawn yet.
    if (attempt > 0) std::this_thread::sleep_for(pause_between_grabs);
    Grab grab = grab_last_frame(display, window);
    if (!grab.ok) {
      error = "XGetImage failed";
      return false;
    }
    if (!is_solid_black(grab.rgb)) return write_png(path, grab.width, grab.height, grab.rgb, error);
  }
  error = "screenshot is solid black after retries";
  return false;
}
