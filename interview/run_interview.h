#pragma once

#include <string_view>

#include "console/console_setup.h"
#include "interview/record/application_record.h"

// The whole run: title, file name, twenty questions, three free-text lines,
// the record, the closing screens.  Returns the exit status: 0 when the
// application was saved or Escape ended the run, otherwise one of
// exit_status (interview/not_saved.h).  On the standard input and output
// with the record in place of its name, or on another line (a door's
// caller) with the record saved as it says.
int run_interview(const ConsoleOpener& open_console = open_standard_console,
                  ApplicationRecord::Saving saving = ApplicationRecord::Saving::replace);

// The name the program goes by in what it says on standard error.
std::string_view program_name();
