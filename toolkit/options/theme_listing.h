#pragma once
#include <cstdio>
#include <string_view>

/* Theme listing (bare --theme on standard output, after an unknown id on standard error) */
void write_theme_listing(FILE* stream);
// "error: unknown theme '<id>'" followed by the listing.
void report_unknown_theme(FILE* stream, std::string_view id);
