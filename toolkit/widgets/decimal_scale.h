#pragma once

// Powers of ten for the graph's axis steps, worked out with the C library's exact
// arithmetic and conversions alone, so that the program needs no maths library.

// The double nearest to 10^k; 0 below the smallest and infinity above the largest double.
double power_of_ten(int k);

// The k for which 10^k <= a < 10^(k+1), for a finite a > 0.
int decade_of(double a);
