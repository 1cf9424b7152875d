/*
 * Finds and deletes files by name without regard to letter case, also on file systems that do tell
 * case apart. The exact spelling is tried first and the folder is read entry by entry only when
 * that fails. Deleting goes through the same lookup, so it acts on the file that a reader would
 * have been given.
 */
#include "core/FolderFiles.h"

#include <filesystem>
#include <system_error>

namespace core {

namespace {
// Folds only a to z, independent of locale; other bytes, such as those of accented letters, must
// match exactly.
bool SameNameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}
} // namespace

std::string FileInFolder(const std::string& folder, std::string_view name)
{
    namespace fs = std::filesystem;
    const std::string exact = folder + "/" + std::string(name);
    std::error_code ec;
    if (fs::exists(exact, ec))
        return exact;
    // The error_code overloads keep a missing or unreadable folder from throwing: the loop ends
    // and the exact path is returned. Directory order is unspecified, so among several names
    // differing only in case the first one met wins.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (SameNameIgnoringCase(entry, name))
            return it->path().string();
    }
    // The path of a file that does not exist yet, which lets a caller create it under this
    // spelling.
    return exact;
}

bool DeleteFileInFolder(const std::string& folder, std::string_view name)
{
    std::error_code ec;
    const std::string path = FileInFolder(folder, name);
    // An absent file counts as success, since the caller only wants it gone.
    if (!std::filesystem::exists(path, ec))
        return true;
    return std::filesystem::remove(path, ec) && !ec;
}

} // namespace core
