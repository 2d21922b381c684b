#pragma once

// Sets a line speed that has no Bnnn constant (76800) through the kernel's
// termios2, where there is one. False when the system cannot.
bool SetCustomSpeed(int fd, long baud);
