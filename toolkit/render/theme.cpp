/*
 * Holds the built-in color themes as one compile-time table and gives access to it as a whole or
 * by id. Each row pairs its texts and a dark flag with a palette whose colors stand in the order
 * of role::PaletteRole, so a color's position alone decides what it is used for. The table has
 * static storage: spans and pointers into it stay valid for the whole run, nobody frees them, and
 * two lookups of the same id give the same address. The rows are constant, so reading them needs
 * no lock.
 */
#include "toolkit/render/theme.h"

#include <cstdint>

namespace {

// Splits a 0xRRGGBB number into its three bytes, so a row can be written in the usual hex form.
// 0x0d1117 gives 0x0d = 13 red, 0x11 = 17 green and 0x17 = 23 blue. Bits above the lowest 24 are
// masked off, and each part therefore lies in 0..255.
constexpr Rgb hex(uint32_t rrggbb) {
  return Rgb{int((rrggbb >> 16) & 0xff), int((rrggbb >> 8) & 0xff), int(rrggbb & 0xff)};
}

// Palette columns, in role order:
//       background     foreground     surface        accent         selection      border
//       muted          green          yellow         red            blue           green_alt
//       yellow_alt     red_alt        purple         cyan           orange         extra
constexpr Theme themes[] = {
    {.id = "github-dark",
     .display_name = "GitHub Dark",
     .description = "GitHub Primer dark; most-installed VS Code color theme family.",
     .dark = true,
     .palette = {{
         hex(0x0d1117), hex(0xe6edf3), hex(0x161b22), hex(0x2f81f7), hex(0x1f6feb), hex(0x30363d),
         hex(0x8b949e), hex(0x3fb950), hex(0xd29922), hex(0xf85149), hex(0x2f81f7), hex(0x3fb950),
         hex(0xd29922), hex(0xf85149), hex(0xbc8cff), hex(0x39c5cf), hex(0xdb6d28), hex(0xf778ba)}}},
    {.id = "one-dark",
     .display_name = "One Dark",
     .description = "Atom One Dark blue-grey dark theme.",
     .dark = true,
     .palette = {{
         hex(0x282c34), hex(0xabb2bf), hex(0x21252b), hex(0x61afef), hex(0x3e4451), hex(0x4b5263),
         hex(0x828997), hex(0x98c379), hex(0xe5c07b), hex(0xe06c75), hex(0x61afef), hex(0x98c379),
         hex(0xe5c07b), hex(0xe06c75), hex(0xc678dd), hex(0x56b6c2), hex(0xd19a66), hex(0xabb2bf)}}},
    {.id = "dracula",
     .display_name = "Dracula",
     .description = "Dark purple-grey with candy-bright pink, purple, green and cyan.",
     .dark = true,
     .palette = {{
         hex(0x282a36), hex(0xf8f8f2), hex(0x343746), hex(0xbd93f9), hex(0x44475a), hex(0x44475a),
         hex(0x6272a4), hex(0x50fa7b), hex(0xf1fa8c), hex(0xff5555), hex(0xbd93f9), hex(0x50fa7b),
         hex(0xf1fa8c), hex(0xff5555), hex(0xff79c6), hex(0x8be9fd), hex(0xffb86c), hex(0xf8f8f2)}}},
    {.id = "monokai",
     .display_name = "Monokai",
     .description = "Sublime-era olive-black with hot pink, lime and orange.",
     .dark = true,
     .palette = {{
         hex(0x272822), hex(0xf8f8f2), hex(0x3e3d31), hex(0x66d9ef), hex(0x49483e), hex(0x75715e),
         hex(0xa59f85), hex(0xa6e22e), hex(0xe6db74), hex(0xf92672), hex(0x66d9ef), hex(0xa6e22e),
         hex(0xe6db74), hex(0xf92672), hex(0xae81ff), hex(0xa1efe4), hex(0xfd971f), hex(0xf8f8f2)}}},
    {.id = "tokyo-night",
     .display_name = "Tokyo Night",
     .description = "Deep blue-black city-night palette with neon blue and violet.",
     .dark = true,
     .palette = {{
         hex(0x1a1b26), hex(0xc0caf5), hex(0x24283b), hex(0x7aa2f7), hex(0x292e42), hex(0x3b4261),
         hex(0x9aa5ce), hex(0x9ece6a), hex(0xe0af68), hex(0xf7768e), hex(0x7aa2f7), hex(0x9ece6a),
         hex(0xe0af68), hex(0xf7768e), hex(0xbb9af7), hex(0x7dcfff), hex(0xff9e64), hex(0x73daca)}}},
    {.id = "catppuccin-mocha",
     .display_name = "Catppuccin Mocha",
     .description = "Soothing pastel dark flavour of Catppuccin.",
     .dark = true,
     .palette = {{
         hex(0x1e1e2e), hex(0xcdd6f4), hex(0x313244), hex(0xcba6f7), hex(0x45475a), hex(0x585b70),
         hex(0xa6adc8), hex(0xa6e3a1), hex(0xf9e2af), hex(0xf38ba8), hex(0x89b4fa), hex(0xa6e3a1),
         hex(0xf9e2af), hex(0xf38ba8), hex(0xcba6f7), hex(0x94e2d5), hex(0xfab387), hex(0xf5c2e7)}}},
    {.id = "nord",
     .display_name = "Nord",
     .description = "Arctic north-bluish polar-night and frost palette.",
     .dark = true,
     .palette = {{
         hex(0x2e3440), hex(0xeceff4), hex(0x3b4252), hex(0x88c0d0), hex(0x434c5e), hex(0x4c566a),
         hex(0xd8dee9), hex(0xa3be8c), hex(0xebcb8b), hex(0xbf616a), hex(0x88c0d0), hex(0xa3be8c),
         hex(0xebcb8b), hex(0xbf616a), hex(0xb48ead), hex(0x8fbcbb), hex(0xd08770), hex(0x81a1c1)}}},
    {.id = "solarized-dark",
     .display_name = "Solarized Dark",
     .description = "CIELAB-designed low-contrast teal-on-navy classic.",
     .dark = true,
     .palette = {{
         hex(0x002b36), hex(0x93a1a1), hex(0x073642), hex(0x268bd2), hex(0x073642), hex(0x586e75),
         hex(0x839496), hex(0x859900), hex(0xb58900), hex(0xdc322f), hex(0x268bd2), hex(0x859900),
         hex(0xb58900), hex(0xdc322f), hex(0x6c71c4), hex(0x2aa198), hex(0xcb4b16), hex(0xd33682)}}},
    {.id = "gruvbox-dark",
     .display_name = "Gruvbox Dark",
     .description = "Warm retro-groove browns, cream, mustard and orange.",
     .dark = true,
     .palette = {{
         hex(0x282828), hex(0xebdbb2), hex(0x3c3836), hex(0x83a598), hex(0x504945), hex(0x665c54),
         hex(0xbdae93), hex(0xb8bb26), hex(0xfabd2f), hex(0xfb4934), hex(0x83a598), hex(0xb8bb26),
         hex(0xfabd2f), hex(0xfb4934), hex(0xd3869b), hex(0x8ec07c), hex(0xfe8019), hex(0xebdbb2)}}},
    {.id = "github-light",
     .display_name = "GitHub Light",
     .description = "GitHub Primer light; familiar white and blue-grey.",
     .dark = false,
     .palette = {{
         hex(0xffffff), hex(0x1f2328), hex(0xf6f8fa), hex(0x0969da), hex(0xddf4ff), hex(0xd0d7de),
         hex(0x59636e), hex(0x1a7f37), hex(0x9a6700), hex(0xcf222e), hex(0x0969da), hex(0x1a7f37),
         hex(0x9a6700), hex(0xcf222e), hex(0x8250df), hex(0x1b7c83), hex(0xbc4c00), hex(0xbf3989)}}},
    {.id = "catppuccin-latte",
     .display_name = "Catppuccin Latte",
     .description = "Pastel light flavour of Catppuccin.",
     .dark = false,
     .palette = {{
         hex(0xeff1f5), hex(0x4c4f69), hex(0xe6e9ef), hex(0x8839ef), hex(0xccd0da), hex(0xbcc0cc),
         hex(0x5c5f77), hex(0x2f8a20), hex(0xdf8e1d), hex(0xd20f39), hex(0x1e66f5), hex(0x2f8a20),
         hex(0xdf8e1d), hex(0xd20f39), hex(0x8839ef), hex(0x179299), hex(0xfe640b), hex(0xea76cb)}}},
    {.id = "solarized-light",
     .display_name = "Solarized Light",
     .description = "Ink-on-cream Solarized counterpart sharing the accent set.",
     .dark = false,
     .palette = {{
         hex(0xfdf6e3), hex(0x586e75), hex(0xeee8d5), hex(0x268bd2), hex(0xeee8d5), hex(0x93a1a1),
         hex(0x657b83), hex(0x6b7f00), hex(0xb58900), hex(0xdc322f), hex(0x268bd2), hex(0x6b7f00),
         hex(0xb58900), hex(0xdc322f), hex(0x6c71c4), hex(0x2aa198), hex(0xcb4b16), hex(0xd33682)}}},
};

// Adding or removing a row means changing the 12 here, or the build stops. The check counts rows
// and not colors: a palette with more than role::count colors does not compile, but one with fewer
// does, and leaves its last roles at Rgb's default value. Two rows with the same id would also
// pass, and find_theme would then reach the first of them.
static_assert(sizeof(themes) / sizeof(themes[0]) == 12, "the toolkit ships twelve themes");

}  // namespace

// Null until a theme is picked, so readers have to cope with having none. The pointer owns
// nothing; one returned by find_theme can be stored here as it is, since the table outlives every
// use of it.
const Theme* current_theme = nullptr;

// The span views the table itself without copying it, in the order the rows are written: the nine
// dark themes first, then the three light ones.
std::span<const Theme> all_themes() { return themes; }

// A linear search is enough for so few rows. Comparing a string_view with theme.id compares
// characters, not addresses, so an id read from user input matches. An empty id finds nothing,
// because no row has an empty one.
const Theme* find_theme(std::string_view id) {
  for (const Theme& theme : themes) {
    if (id == theme.id) return &theme;
  }
  return nullptr;
}
