#pragma once
#include <string>

// printf into a std::string of whatever length the text needs.
std::string printf_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
