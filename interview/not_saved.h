#pragma once
// ============================================================================
// Not saved: what the applicant and a script are told
// ============================================================================
// On a terminal a name that cannot be used is said at once, in the lettering
// of the file-name prompt, so that another can be typed.  A run whose answers
// did not reach their name ends with one line on standard error and an exit
// status that tells a script what it can do about it.

#include <string_view>

#include "console/laid_out_text.h"

#include "interview/record/application_record.h"

// The exit statuses of a run that did not save; 0 is a saved application,
// or Escape at the title.
namespace exit_status {
inline constexpr int unusable_name = 2;      // another name
inline constexpr int no_such_directory = 3;  // the directory made first
inline constexpr int no_permission = 4;      // the rights, or another place
inline constexpr int no_room = 5;            // room on the disk, or a higher file size limit
inline constexpr int kept_elsewhere = 6;     // the answers are in the file that the message names
inline constexpr int failed = 7;             // anything else: an I/O error, no free descriptor
// Not of the save: the recording on standard output is not whole.
inline constexpr int output_lost = 8;
}  // namespace exit_status

// The reason in a few words, as a screen text; and what follows it on the
// screen: a few words more where a file written in place was left cut.
ScreenText screen_reason(const SaveFailure& failure);
ScreenText screen_note(const SaveFailure& failure);
// Both as a screen reader says them: one sentence.
std::string_view spoken_reason(const SaveFailure& failure);

// Writes "program: name: not saved: reason" to standard error and returns
// the exit status.
int report_not_saved(std::string_view program, std::string_view name, const SaveFailure& failure);

// Writes "program: stream: reason" to standard error, for a standard
// stream that failed (an errno).
void report_stream_error(std::string_view program, std::string_view stream, int error);
