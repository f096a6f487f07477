#include <span>
#include <variant>

#include "door/door.h"
#include "interview/run_interview.h"

int main(int argc, char** argv) {
    const std::span<const char* const> arguments(argv + (argc > 0 ? 1 : 0), argc > 0 ? argc - 1 : 0);
    const std::optional<DoorCommand> door = door_command(arguments);
    if (!door) return run_interview();
    // A board's folder holds its own files: the application goes there under
    // a new plain name alone.
    const auto opened = open_door(program_name(), *door);
    if (const int* status = std::get_if<int>(&opened)) return *status;
    return run_interview(std::get<ConsoleOpener>(opened), ApplicationRecord::Saving::new_plain_file);
}
