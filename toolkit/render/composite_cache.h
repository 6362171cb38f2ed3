#pragma once
#include <cstddef>
#include <map>
#include <utility>

#include "toolkit/render/frame_canvas.h"
#include "toolkit/render/smooth_rect.h"
#include "toolkit/render/x_forward.h"

// Smooth shapes as composited in an earlier frame, kept on the server: a shape drawn again
// at the same place over the same underlay is one copy from its pixmap. One entry for each
// shape of each widget (the n-th smooth shape the widget's paint draws); a new composite
// there replaces the old one.

struct CompositeSlot {
  int widget = 0;
  int shape = 0;
  friend auto operator<=>(const CompositeSlot&, const CompositeSlot&) = default;
};

struct CachedComposite {
  Display* display = nullptr;
  SmoothRectKey key;
  int left = 0, top = 0;   // where the shape's buffer started
  Underlay underlay;
  PixelRect area;          // the drawable pixels the pixmap holds
  Pixmap pixmap = 0;
};

class CompositeCache {
 public:
  // More slots than any window of the toolkit fills; past it the cache starts over.
  static constexpr std::size_t limit = 256;

  const CachedComposite* find(Display* display, const CompositeSlot& slot, const SmoothRectKey& key,
                              int left, int top, const Underlay& underlay) const;
  // Takes the entry's pixmap; frees the one it replaces.
  void store(const CompositeSlot& slot, CachedComposite entry);
  // Frees every pixmap of `display`'s entries.
  void clear(Display* display);
  std::size_t size() const { return entries_.size(); }

 private:
  std::map<CompositeSlot, CachedComposite> entries_;
};

CompositeCache& composite_cache();
