#pragma once
#include <string_view>

/* Natural order */
// Runs of digits compare by their value, everything else byte by byte, so "temp2" comes
// before "temp10" and "hwmon2" before "hwmon10". Texts equal in that sense (leading zeros)
// fall back to plain byte order, so the order stays total.
bool natural_less(std::string_view a, std::string_view b);
