#pragma once

// The X keysym values the widgets react to, so that logic code need not include the
// X keysym headers (their values are fixed by the X protocol).
namespace keysym {
constexpr unsigned long space = 0x20;
constexpr unsigned long plus = 0x2B;
constexpr unsigned long minus = 0x2D;
constexpr unsigned long equal = 0x3D;
constexpr unsigned long upper_r = 0x52;
constexpr unsigned long lower_r = 0x72;
constexpr unsigned long backspace = 0xFF08;
constexpr unsigned long return_key = 0xFF0D;
constexpr unsigned long home = 0xFF50;
constexpr unsigned long left = 0xFF51;
constexpr unsigned long up = 0xFF52;
constexpr unsigned long right = 0xFF53;
constexpr unsigned long down = 0xFF54;
constexpr unsigned long page_up = 0xFF55;  // Prior
constexpr unsigned long page_down = 0xFF56;  // Next
constexpr unsigned long end = 0xFF57;
constexpr unsigned long kp_enter = 0xFF8D;
constexpr unsigned long delete_key = 0xFFFF;
}  // namespace keysym
