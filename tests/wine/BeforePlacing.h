#pragma once
#include <functional>
#include <string>

// The two steps of a save that put something into its folder by name.
enum class Placing {
    NewFile,      // CreateFileW with CREATE_NEW: the temporary file
    Replacement,  // ReplaceFileW, MoveFileExW: the saved file put in place
};

// Runs `action` once, right before this process next takes that step for a name
// that contains `nameContaining`, as another program or user acting in the instant
// between a save's checks and that step would. The calls are redirected in this
// executable's own import table, so the product needs no hook of its own.
void BeforeNext(Placing step, const std::wstring& nameContaining, std::function<void()> action);
