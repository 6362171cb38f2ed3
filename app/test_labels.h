#pragma once
#include <string>

#include "toolkit/render/x_forward.h"

// A seam for the end-to-end tests, which check what the program computes rather than
// pixels of text: when HEATSTRIP_TEST_LABELS=1 was set at start, the texts of the
// progress, status and footer labels are mirrored into the UTF8_STRING property
// _HEATSTRIP_LABELS of the window, as "progress\nstatus\nfooter". Otherwise nothing happens.
void publish_test_labels(Display* display, Window window, const std::string& progress,
                         const std::string& status, const std::string& footer);
