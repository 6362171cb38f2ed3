#include "toolkit/capture/frame_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "toolkit/capture/image_pixels.h"
#include "toolkit/capture/png_writer.h"
#include "toolkit/render/frame.h"

namespace {

constexpr int max_grabs = 3;
constexpr auto pause_between_grabs = std::chrono::milliseconds(300);
// The frame is read a band of rows at a time, 32 kB, so that no copy of it all is ever held.
constexpr long pixels_per_band = 8 * 1024;

// Row y of the image as red, green, blue bytes.
std::vector<std::uint8_t> rgb_row(XImage* image, int y) {
  if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
    PixelRows row;
    row.data = reinterpret_cast<const std::uint8_t*>(image->data) + std::size_t(y) * image->bytes_per_line;
    row.width = image->width;
    row.height = 1;
    row.bytes_per_line = image->bytes_per_line;
    return rgb_from_lsb32(row);
  }
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(image->width) * 3);
  for (int x = 0; x < image->width; ++x) put_rgb(rgb, XGetPixel(image, x, y));
  return rgb;
}

// The last frame, copied on the server into a pixmap of its own: painting can go on
// while it is read, and the server keeps its pixels rather than this process.
struct FrameCopy {
  Display* display = nullptr;
  Pixmap pixmap = 0;
  int width = 0;
  int height = 0;

  FrameCopy(const FrameCopy&) = delete;
  FrameCopy& operator=(const FrameCopy&) = delete;
  FrameCopy(Display* d, Window window) : display(d) {
    with_last_frame(window, [&](Pixmap frame, int frame_width, int frame_height) {
      width = frame_width;
      height = frame_height;
      pixmap = XCreatePixmap(display, frame, unsigned(width), unsigned(height),
                             unsigned(DefaultDepth(display, DefaultScreen(display))));
      XGCValues values{};
      values.graphics_exposures = False;
      GC gc = XCreateGC(display, pixmap, GCGraphicsExposures, &values);
      XCopyArea(display, frame, pixmap, gc, 0, 0, unsigned(width), unsigned(height), 0, 0);
      XFreeGC(display, gc);
    });
  }
  ~FrameCopy() {
    if (pixmap) XFreePixmap(display, pixmap);
  }
};

// The copy's rows as red, green, blue bytes, read from the server a band at a time as
// they are asked for.
class FrameRows {
 public:
  explicit FrameRows(const FrameCopy& copy)
      : copy_(copy), band_rows_(int(std::clamp<long>(pixels_per_band / std::max(copy.width, 1), 1,
                                                    std::max(copy.height, 1)))) {}
  FrameRows(const FrameRows&) = delete;
  FrameRows& operator=(const FrameRows&) = delete;
  ~FrameRows() {
    if (band_) XDestroyImage(band_);
  }

  // nullptr, and failed() from then on, when the server gives no image.
  const std::uint8_t* row(int y) {
    if (!band_ || y < first_ || y >= first_ + band_->height) read_band(y - y % band_rows_);
    if (failed_) return nullptr;
    rgb_ = rgb_row(band_, y - first_);
    return rgb_.data();
  }
  bool failed() const { return failed_; }

  // Every row black, as in a frame painted before the program drew anything.
  bool all_black() {
    for (int y = 0; y < copy_.height; ++y) {
      const std::uint8_t* rgb = row(y);
      if (!rgb || !is_solid_black({rgb, std::size_t(copy_.width) * 3})) return false;
    }
    return true;
  }

 private:
  void read_band(int first) {
    if (band_) XDestroyImage(band_);
    first_ = first;
    band_ = XGetImage(copy_.display, copy_.pixmap, 0, first, unsigned(copy_.width),
                      unsigned(std::min(band_rows_, copy_.height - first)), AllPlanes, ZPixmap);
    failed_ = failed_ || !band_;
  }

  const FrameCopy& copy_;
  const int band_rows_;
  XImage* band_ = nullptr;
  int first_ = 0;
  bool failed_ = false;
  std::vector<std::uint8_t> rgb_;
};

}  // namespace

bool capture_frame(Display* display, Window window, const std::string& path, std::string& error) {
  for (int attempt = 0; attempt < max_grabs; ++attempt) {
    // A frame painted all black is more likely a start that has not drawn yet.
    if (attempt > 0) std::this_thread::sleep_for(pause_between_grabs);
    const FrameCopy copy(display, window);
    FrameRows rows(copy);
    const bool black = copy.pixmap && rows.all_black();
    if (!copy.pixmap || rows.failed()) {
      error = "XGetImage failed";
      return false;
    }
    if (black) continue;
    const bool written =
        write_png_rows(path, copy.width, copy.height, [&rows](int y) { return rows.row(y); }, error);
    if (rows.failed()) error = "XGetImage failed";
    return written && !rows.failed();
  }
  error = "screenshot is solid black after retries";
  return false;
}
