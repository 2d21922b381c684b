#pragma once
#include <filesystem>

// A server folder the size of a large installation, built in a fresh temporary
// directory and removed again: Modems.ini with the bound modems and many unbound
// sections, OrvekS.ini with their channels spread among the server's own sections.
class BigFolder {
public:
    BigFolder(int boundModems, int unboundModems, int otherSections);
    ~BigFolder();
    BigFolder(const BigFolder&) = delete;
    BigFolder& operator=(const BigFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};
