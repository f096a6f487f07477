#pragma once

// The whole run: title, file name, twenty questions, three free-text lines,
// the record, the closing screens.  Returns the exit status: 0 when the
// application was saved or Escape ended the run, otherwise one of
// exit_status (interview/not_saved.h).
int run_interview();
