#pragma once

// XGetImage of a window that is not wholly on the screen (or not viewable) fails with
// BadMatch, and libX11's default handler then ends the process. The toolkit treats such
// a read-back as failed instead: install this once, right after the display is opened
// and before a second thread exists. Every other error still reaches the handler that
// was in place before, unchanged. Calling it again changes nothing.
void install_x_error_handler();

// The one error the handler swallows: BadMatch raised by a GetImage request.
bool is_failed_read_back(int error_code, int request_code);

// Another client may destroy the application's window at any moment; requests already
// on their way then fail with BadWindow or BadDrawable naming it, until the owner has
// seen the DestroyNotify and stopped. The handler swallows exactly those errors about
// this window (0: none). While the window exists such an error cannot happen.
void tolerate_errors_about_vanished_window(unsigned long window);

bool is_vanished_window_error(int error_code, unsigned long resource_id,
                              unsigned long vanishing_window);
