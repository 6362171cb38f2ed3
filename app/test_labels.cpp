/*
 * Mirrors three label texts into one property of the window, where another X client can read them.
 * The environment is consulted once per process, and unless it asks for this each call returns
 * before touching the display.
 */
#include "app/test_labels.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

namespace {

// Read once: the first labels are set while the program starts.
bool test_labels_wanted() {
  static const bool wanted = [] {
    const char* value = std::getenv("HEATSTRIP_TEST_LABELS");
    return value && std::strcmp(value, "1") == 0;
  }();
  return wanted;
}

}  // namespace

void publish_test_labels(Display* display, Window window, const std::string& progress,
                         const std::string& status, const std::string& footer) {
  if (!test_labels_wanted() || !display) return;
  static const Atom property = XInternAtom(display, "_HEATSTRIP_LABELS", False);
  static const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
  const std::string text = progress + "\n" + status + "\n" + footer;
  XChangeProperty(display, window, property, utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
  // Without the flush the change could wait in Xlib's buffer while a reader still sees the old
  // texts.
  XFlush(display);
}
