// ============================================================================
// Key floor: the least that a keystroke at a line can cost
// ============================================================================
//   key_floor   (on a terminal)
// The terminal in raw mode, and each key read and echoed as it stands, in
// one read and one write: what a line editor cannot do with less.  Enter
// or Escape ends it, the terminal's modes put back.

#include <termios.h>
#include <unistd.h>

int main() {
    termios own{};
    if (tcgetattr(0, &own) != 0) return 1;
    termios raw = own;
    cfmakeraw(&raw);
    raw.c_oflag |= OPOST | ONLCR;
    tcsetattr(0, TCSANOW, &raw);
    for (;;) {
        char key = 0;
        if (read(0, &key, 1) != 1 || key == '\r' || key == '\033') break;
        if (write(1, &key, 1) != 1) break;
    }
    tcsetattr(0, TCSANOW, &own);
    return 0;
}
