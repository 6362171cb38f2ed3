#pragma once

// The "default" style (theme colours where a theme is picked, greys otherwise) and the
// "dark" style, both with the fixed font; "default" becomes the set's default.
void setup_app_styles();
