#pragma once

namespace ini_platform {

// A write past the process's file-size limit (`ulimit -f`) ends the process with
// SIGXFSZ unless the signal is ignored; ignored, the write fails with EFBIG and is
// refused like one on a full disk, with the unsaved edits still in the window.
// Called once, first thing, by every program built on this layer. Windows has no
// such signal.
void ReportFileSizeLimitAsWriteError();

}  // namespace ini_platform
