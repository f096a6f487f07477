#pragma once

class Console;

// The black title screen: the VoRN logo on rows 6 to 15, the title line on
// row 18, and the cursor left at column 1 of row 20 in dark grey.
void show_title_screen(Console& console);
