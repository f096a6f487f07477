/* The pseudo-terminal calls of macOS's <util.h>, which libSystem holds but
   of whose headers Zig carries all but this one; the tests open their
   terminals with openpty. */
#ifndef APPGEN_ZIG_MACOS_UTIL_H
#define APPGEN_ZIG_MACOS_UTIL_H

#include <sys/ioctl.h>
#include <sys/types.h>
#include <termios.h>

#ifdef __cplusplus
extern "C" {
#endif

int openpty(int *, int *, char *, struct termios *, struct winsize *);
pid_t forkpty(int *, char *, struct termios *, struct winsize *);
int login_tty(int);

#ifdef __cplusplus
}
#endif

#endif
