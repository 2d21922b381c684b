#pragma once
#include <filesystem>
#include <string>

// The file as Wine writes it out after any write of its own: the same content in
// Wine's form (blanks around '=' gone, no blank lines, CRLF). Two files whose
// rewrites are equal hold the same for the Windows functions. `scratch` is a file
// name free for the rewrite.
std::string WineRewrite(const std::string& bytes, const std::filesystem::path& scratch);
