#pragma once

// Paints all fifteen widgets in their fixed order, after clearing the areas whose text
// changes between paints, and refreshes the back buffer.
void repaint_all();
