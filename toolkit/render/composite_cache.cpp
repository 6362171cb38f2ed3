/*
 * Keeps composited shapes as server pixmaps, one for each slot, and owns them from store() on. A
 * lookup succeeds only if everything recorded about the shape still matches; otherwise the caller
 * composites anew and stores the result.
 */
#include "toolkit/render/composite_cache.h"

#include <X11/Xlib.h>

#include <iterator>

const CachedComposite* CompositeCache::find(Display* display, const CompositeSlot& slot,
                                            const SmoothRectKey& key, int left, int top,
                                            const Underlay& underlay) const {
  auto hit = entries_.find(slot);
  if (hit == entries_.end()) return nullptr;
  const CachedComposite& entry = hit->second;
  // A difference in place, shape or underlay would show stale pixels, so it counts as a miss. The
  // entry stays until store() replaces it.
  const bool same = entry.display == display && entry.left == left && entry.top == top &&
                    entry.key == key && entry.underlay == underlay;
  return same ? &entry : nullptr;
}

void CompositeCache::store(const CompositeSlot& slot, CachedComposite entry) {
  auto old = entries_.find(slot);
  if (old != entries_.end()) {
    XFreePixmap(old->second.display, old->second.pixmap);
    entries_.erase(old);
  }
  // The slot's old entry is already gone, so replacing one in a full cache leaves 255 and flushes
  // nothing.
  if (entries_.size() >= limit) {
    for (auto& [_, cached] : entries_) XFreePixmap(cached.display, cached.pixmap);
    entries_.clear();
  }
  entries_.emplace(slot, std::move(entry));
}

// Call this while the display is still open, since freeing a pixmap needs its connection.
void CompositeCache::clear(Display* display) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.display != display) {
      ++it;
      continue;
    }
    XFreePixmap(display, it->second.pixmap);
    it = entries_.erase(it);
  }
}

CompositeCache& composite_cache() {
  static CompositeCache cache;
  return cache;
}
