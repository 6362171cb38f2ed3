#pragma once
// Records that only carry X handles use these declarations instead of <X11/Xlib.h>:
// Xlib's header defines macros (None, Bool, Status, True, False) that break ordinary
// C++ code and GoogleTest. The aliases name exactly the types Xlib declares, so the two
// headers can meet in one translation unit.

struct _XDisplay;
struct _XGC;

using Display = _XDisplay;
using GC = _XGC*;
using XID = unsigned long;
using Window = XID;
using Drawable = XID;
using Pixmap = XID;
