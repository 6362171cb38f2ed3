#include "toolkit/render/x_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

XErrorHandler previous_handler = nullptr;

int tolerate_failed_read_back(Display* display, XErrorEvent* event) {
  if (is_failed_read_back(event->error_code, event->request_code)) return 0;
  return previous_handler ? previous_handler(display, event) : 0;
}

}  // namespace

bool is_failed_read_back(int error_code, int request_code) {
  return error_code == BadMatch && request_code == X_GetImage;
}

void install_x_error_handler() {
  XErrorHandler old = XSetErrorHandler(tolerate_failed_read_back);
  if (old != tolerate_failed_read_back) previous_handler = old;
}
