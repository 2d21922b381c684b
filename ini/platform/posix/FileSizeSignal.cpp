/*
 * Keeps an oversized write from killing the process.
 */
#include "ini/platform/FileSizeSignal.h"

#include <csignal>

namespace ini_platform {

// Process-wide and inherited by children: such writes fail with EFBIG.
void ReportFileSizeLimitAsWriteError() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace ini_platform
