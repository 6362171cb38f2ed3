/*
 * Prints the theme list built from all_themes(), either alone or after an error line for an
 * unknown id, to the stream the caller picks.
 */
#include "toolkit/options/theme_listing.h"

#include "toolkit/render/theme.h"

void write_theme_listing(FILE* stream) {
  std::fputs("Available themes (--theme <name> or QUILLKIT_THEME=<name>):\n", stream);
  for (const Theme& theme : all_themes()) {
    std::fprintf(stream, "  %-20s %s (%s)\n", theme.id, theme.description,
                 theme.dark ? "dark" : "light");
  }
  std::fflush(stream);
}

void report_unknown_theme(FILE* stream, std::string_view id) {
  // The view carries no terminating null, so its length goes in as the precision.
  std::fprintf(stream, "error: unknown theme '%.*s'\n", int(id.size()), id.data());
  write_theme_listing(stream);
}
