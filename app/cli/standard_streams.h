#pragma once

// Runs first in main, before anything opens a file. A descriptor 0, 1 or 2 that the
// caller left closed (`heatstrip >&-`) is opened on /dev/null: otherwise the next file
// opened, the X connection, would get it, and the console table would be written into
// the X socket.
void open_closed_standard_descriptors();

// A reader that went away (`heatstrip | head -n1`) must not end the run: SIGPIPE is
// ignored, so a write to the broken pipe merely fails and the window keeps working.
void ignore_broken_pipes();
