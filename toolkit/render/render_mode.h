#pragma once
#include <optional>
#include <string_view>

enum class RenderMode : int { immediate = 0, dirty = 1, retained = 2 };

struct RenderModeName {
  const char* name;
  RenderMode mode;
};

// Every name --render-mode and QUILLKIT_RENDER_MODE accept, and the mode it selects.
inline constexpr RenderModeName render_mode_names[] = {
    // name        mode
    {"immediate", RenderMode::immediate},
    {"dirty", RenderMode::dirty},
    {"retained", RenderMode::retained},
    {"prerender", RenderMode::retained},
};

// The mode the name selects; nullopt for any other text.
std::optional<RenderMode> render_mode_named(std::string_view name);

// The process-wide mode; the first call resolves QUILLKIT_RENDER_MODE. The option parser
// assigns through the reference afterwards, so the command line wins over the variable.
RenderMode& render_mode();

// A name of the table selects its mode; anything else (or null) is retained.
RenderMode render_mode_from_env(const char* value);
