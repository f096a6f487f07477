#include "console/input/signal_keys.h"

#include <array>
#include <csignal>
#include <cstddef>

namespace {

constexpr auto signal_numbers = std::to_array<int>({SIGINT, SIGQUIT, SIGTSTP});
static_assert(signal_numbers.size() == static_cast<std::size_t>(SignalKey::suspend) + 1);

}  // namespace

void raise_signal_of(SignalKey key) { raise(signal_numbers[static_cast<std::size_t>(key)]); }
