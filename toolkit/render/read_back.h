#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/render/smooth_rect.h"

struct _XImage;

// Fills `pixels` (width x height, resized as needed) with the window pixels (0x00RRGGBB)
// of a read-back image under a shape whose buffer starts at (shape_x, shape_y) of the
// image's top-left corner. Pixels the shape covers opaquely are not read and hold 0.
// 32-bit LSB-first images are read as words, others through the image's pixel accessor.
void read_window_pixels(_XImage* image, const SmoothRectBuffer& shape, int shape_x, int shape_y,
                        int width, int height, std::vector<uint32_t>& pixels);
// The same into part of a larger buffer: row y goes to out + y * out_stride. Without a
// shape every pixel is read.
void read_window_pixels(_XImage* image, const SmoothRectBuffer* shape, int shape_x, int shape_y,
                        int width, int height, uint32_t* out, std::size_t out_stride);
