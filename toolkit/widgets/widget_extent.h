#pragma once
#include <vector>

#include "toolkit/render/pixel_rect.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/graph.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/list_view.h"
#include "toolkit/widgets/text_entry.h"

// Every pixel a widget's paint can touch in its present state: its box, the shadow and
// soft edge of its smooth shapes, and any text that runs past the box. Generous where
// exactness would cost: a repaint clipped to some area repaints every widget whose
// extent meets that area, so an extent may be too large but never too small. An
// invisible widget paints nothing: its extent is empty.
PixelRect ink_extent(const Label& label);
PixelRect ink_extent(const Button& button);
PixelRect ink_extent(const TextEntry& entry);
PixelRect ink_extent(const Graph& graph);
// The graph's ink other than its panel: grid, series, axes, legend and read-out.
PixelRect graph_content_extent(const Graph& graph);
// What the graph's hover draws, when it shows: the crosshair's two lines and the band of
// the plot the read-out box may take. Nothing else a paint draws depends on the hover.
std::vector<PixelRect> graph_hover_ink(const Graph& graph);
PixelRect ink_extent(const ListView& list);
