#pragma once

// The whole run: title, file name, twenty questions, three free-text lines,
// the record, the closing screens.  Returns the exit status, always 0.
int run_interview();
