#pragma once
#include <string_view>

// Writes UTF-8 text to a handle: in UTF-16 through WriteConsoleW when it is a
// console, whatever the console's code page, and as the UTF-8 bytes otherwise
// (a pipe, a file). `handle` is a HANDLE.
void WriteUtf8ToHandle(void* handle, std::string_view utf8);
