// termios2 lives in the kernel's headers, which clash with <termios.h>: this
// file includes only them.
#include "port/platform/posix/CustomSpeed.h"

#ifdef __linux__
#include <asm/termbits.h>
#include <sys/ioctl.h>

bool SetCustomSpeed(int fd, long baud) {
    struct termios2 settings {};
    if (ioctl(fd, TCGETS2, &settings) != 0) return false;
    settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = static_cast<speed_t>(baud);
    settings.c_ospeed = static_cast<speed_t>(baud);
    return ioctl(fd, TCSETS2, &settings) == 0;
}
#else
bool SetCustomSpeed(int, long) { return false; }
#endif
