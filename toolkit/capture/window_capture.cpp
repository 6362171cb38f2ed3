/*
 * Photographs an X window into a PNG file. Each try syncs with the server, pauses, grabs the
 * window and converts the grab to RGB bytes. A solid black picture counts as not drawn yet and is
 * retried; the first other one is written, and its result is the caller's.
 */
#include "toolkit/capture/window_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "toolkit/capture/image_pixels.h"
#include "toolkit/capture/png_writer.h"

namespace {

constexpr int max_grabs = 3;
constexpr auto settle_pause = std::chrono::milliseconds(300);

// Takes the row-wise path for 32-bit little-endian pixels; other layouts go through XGetPixel,
// slower but independent of depth and byte order.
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

}  // namespace

bool capture_window(Display* display, Window window, int width, int height, const std::string& path,
                    std::string& error) {
  // The window may have been resized since the caller noted its size, and XGetImage fails for a
  // rectangle that reaches outside it.
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes)) {
    width = attributes.width;
    height = attributes.height;
  }
  std::vector<std::uint8_t> rgb;
  for (int grab = 0; grab < max_grabs; ++grab) {
    // Let the server finish every drawing request before the picture is taken.
    XSync(display, False);
    std::this_thread::sleep_for(settle_pause);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) {
      error = "XGetImage failed";
      return false;
    }
    rgb = rgb_from_image(image);
    width = image->width;
    height = image->height;
    // Frees the pixels too, so the RGB copy and the size are taken out first.
    XDestroyImage(image);
    if (!is_solid_black(rgb)) return write_png(path, width, height, rgb, error);
  }
  error = "screenshot is solid black after retries";
  return false;
}
