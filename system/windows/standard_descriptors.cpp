#include "system/standard_descriptors.h"

// The C runtime gives its descriptors 0 to 2 to the standard streams at its
// start, a handle that is missing as _NO_CONSOLE_FILENO (-2) rather than a
// free number, and the console is reached through its handles: there is
// nothing to hold.
void hold_closed_standard_descriptors() {}

bool held_closed(int) { return false; }
