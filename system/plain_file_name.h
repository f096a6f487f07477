#pragma once
// ============================================================================
// Plain file names: a name that is a file in the current folder on every
// system, and nothing else
// ============================================================================
// A door saves into the board's folder under a name that a caller typed, so
// the name must not reach out of that folder or at a device: one or more
// ASCII letters, digits, '-', '_' and '.', not starting with '.', and not a
// name that Windows keeps for a device (CON, PRN, AUX, NUL, COM0-COM9,
// LPT0-LPT9, in any case, alone or before an extension: "nul.txt" is NUL).

#include <string_view>

bool is_plain_file_name(std::string_view name);
