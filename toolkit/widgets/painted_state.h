#pragma once
#include <optional>
#include <vector>

#include "toolkit/render/pixel_rect.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/graph.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/list_view.h"
#include "toolkit/widgets/text_entry.h"
#include "toolkit/widgets/widget_extent.h"

// True when two records of a widget paint the same pixels: every field a paint reads is
// equal. The drawable a paint goes to (`common.window`) and the callbacks do not count.
bool same_look(const Label& a, const Label& b);
bool same_look(const Button& a, const Button& b);
bool same_look(const TextEntry& a, const TextEntry& b);
bool same_look(const Graph& a, const Graph& b);
bool same_look(const ListView& a, const ListView& b);

// True when the widget's smooth body and its shadow (what its paint draws first, from its
// box and colours) come out the same; what lies outside its content extent then does
// too. For most widgets everything they paint counts as body.
template <typename Widget>
bool same_body(const Widget& a, const Widget& b) {
  return same_look(a, b);
}
bool same_body(const Graph& a, const Graph& b);

// The pixels a change from `before` to `now` can alter, when that is known to be less than
// the widget's extents (an empty list: all of them). A graph whose hover alone changed
// alters only its old and new crosshair and read-out.
template <typename Widget>
std::vector<PixelRect> change_parts(const Widget&, const Widget&) {
  return {};
}
std::vector<PixelRect> change_parts(const Graph& before, const Graph& now);

// Where a widget paints other than its body; for most widgets all of its ink.
template <typename Widget>
PixelRect content_extent(const Widget& widget) {
  return ink_extent(widget);
}
PixelRect content_extent(const Graph& graph);

// A copy of a widget as it was last painted, and its extents then, to tell whether it has
// changed since.
template <typename Widget>
class PaintedState {
 public:
  // True when `now` differs from the state last taken (or none was); keeps `now`.
  bool take(const Widget& now) {
    if (last_ && same_look(*last_, now)) {
      body_changed_ = false;
      return false;
    }
    body_changed_ = !last_ || !same_body(*last_, now);
    parts_ = last_ ? change_parts(*last_, now) : std::vector<PixelRect>{};
    last_ = now;
    extent_ = ink_extent(now);
    content_ = content_extent(now);
    return true;
  }
  // Whether the last change that take() saw reached the body.
  bool body_changed() const { return body_changed_; }
  const PixelRect& extent() const { return extent_; }
  const PixelRect& content() const { return content_; }
  // All that the last change can have altered, when known to be less than the extents.
  const std::vector<PixelRect>& parts() const { return parts_; }

 private:
  std::optional<Widget> last_;
  bool body_changed_ = false;
  PixelRect extent_;
  PixelRect content_;
  std::vector<PixelRect> parts_;
};
