#include "toolkit/render/render_mode.h"

#include <cstdlib>
#include <cstring>

RenderMode render_mode_from_env(const char* value) {
  if (value && std::strcmp(value, "immediate") == 0) return RenderMode::immediate;
  if (value && std::strcmp(value, "dirty") == 0) return RenderMode::dirty;
  return RenderMode::retained;
}

RenderMode& render_mode() {
  static RenderMode mode = render_mode_from_env(std::getenv("QUILLKIT_RENDER_MODE"));
  return mode;
}
