#include <span>

#include "interview/door.h"
#include "interview/run_interview.h"

int main(int argc, char** argv) {
    const std::span<const char* const> arguments(argv + (argc > 0 ? 1 : 0), argc > 0 ? argc - 1 : 0);
    if (const std::optional<DoorCommand> door = door_command(arguments)) return run_door(program_name(), *door);
    return run_interview();
}
