/*
 * On Windows the call that main makes first does nothing.
 */
#include "ini/platform/FileSizeSignal.h"

namespace ini_platform {

void ReportFileSizeLimitAsWriteError() {}

}  // namespace ini_platform
