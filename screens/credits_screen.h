#pragma once

class Console;

// Clears the screen and overprints the credit line on row 11 in four passes.
void show_credits(Console& console);
