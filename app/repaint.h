#pragma once

// Paints all fifteen widgets in their fixed order into a fresh frame over the window's
// background, shows it, and keeps it as the back buffer.
void repaint_all();
