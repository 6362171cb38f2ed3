#pragma once

enum class RenderMode : int { immediate = 0, dirty = 1, retained = 2 };

// The process-wide mode; the first call resolves QUILLKIT_RENDER_MODE. The option parser
// assigns through the reference afterwards, so the command line wins over the variable.
RenderMode& render_mode();

// "immediate" and "dirty" select those modes; anything else (or null) is retained.
RenderMode render_mode_from_env(const char* value);
