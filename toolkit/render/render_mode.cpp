/*
 * Looks mode names up by exact, case-sensitive comparison. The environment is read once, when the
 * static in render_mode is initialised, so later changes to the variable have no effect.
 */
#include "toolkit/render/render_mode.h"

#include <cstdlib>

std::optional<RenderMode> render_mode_named(std::string_view name) {
  for (const RenderModeName& entry : render_mode_names) {
    if (name == entry.name) return entry.mode;
  }
  return std::nullopt;
}

RenderMode render_mode_from_env(const char* value) {
  if (!value) return RenderMode::retained;
  return render_mode_named(value).value_or(RenderMode::retained);
}

RenderMode& render_mode() {
  static RenderMode mode = render_mode_from_env(std::getenv("QUILLKIT_RENDER_MODE"));
  return mode;
}
