#pragma once
// ============================================================================
// Standard descriptors: 0, 1 and 2 taken before anything else is opened
// ============================================================================
// A parent may start the program with a standard descriptor closed
// (`appgen >&-`).  The next file opened would then get that number, and
// with it what is meant for the standard stream: the terminal opened again
// for the screen would get the recording drawn over it, a directory or the
// record would get the recording written to it.  So the first thing a run
// does is to hold each closed one.

// Opens each of the descriptors 0 to 2 that is closed on the null device, in
// the direction its stream is not used (descriptor 0 for writing, 1 and 2
// for reading): it holds the number, and a read of the input or a write of
// the output still fails there as on a closed descriptor.
void hold_closed_standard_descriptors();

// Whether descriptor 0 to 2 was closed when the run began, and is held:
// the console takes no other input in place of a closed one.
bool held_closed(int fd);
