#include "WineRewrite.h"

#include "FileBytes.h"
#include "WindowsProfile.h"

namespace {

// A section no case holds: written and deleted, it leaves the rest as Wine sees it.
constexpr const char* kProbe = "orvek rewrite probe";

}  // namespace

std::string WineRewrite(const std::string& bytes, const std::filesystem::path& scratch) {
    WriteBytes(scratch, bytes);
    WindowsProfile wine(scratch);
    wine.WriteString(kProbe, "k", "v");
    wine.DeleteSection(kProbe);
    wine.Flush();
    // What Wine left; a file it did not leave reads as no bytes.
    return ReadBytes(scratch).value_or("");
}
