// ============================================================================
// waiter: says it is ready and then waits for a key in the named call
// ============================================================================
//   waiter read|poll|ppoll|pselect|timed-poll
// Each wait is one a console may make for a key; timed-poll waits again and
// again with a time limit, which is no wait for input.

#include <poll.h>
#include <sys/select.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string_view call = argv[1];
    std::fputs("ready", stdout);
    std::fflush(stdout);

    pollfd keyboard{0, POLLIN, 0};
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(0, &readable);
    char key;
    if (call == "read") return read(0, &key, 1) == 1 ? 0 : 1;
    if (call == "poll") return poll(&keyboard, 1, -1) == 1 ? 0 : 1;
#if defined(__linux__)
    if (call == "ppoll") return ppoll(&keyboard, 1, nullptr, nullptr) == 1 ? 0 : 1;
#endif
    if (call == "pselect") return pselect(1, &readable, nullptr, nullptr, nullptr, nullptr) == 1 ? 0 : 1;
    if (call == "timed-poll") {
        while (poll(&keyboard, 1, 20) == 0) {
        }
        return 0;
    }
    return 2;
}
