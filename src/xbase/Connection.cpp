/*
 * Turns names written with either separator and in any letter case into real paths under a data
 * folder, and opens tables through them. Lookups go through resolve(), which walks a name part by
 * part against the directories on disk; tablePath(), exists() and findFiles() build on it. Opened
 * tables belong to their callers, while the connection keeps weak references so that closeAll()
 * can close those still in use.
 */
#include "xbase/Connection.h"

#include "xbase/SqlEngine.h"

#include <algorithm>
#include <dirent.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>

namespace xbase {

namespace {

bool pathExists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Empty parts are dropped, so "\A\\B\" gives A and B. The leading separator is lost too, which is
// why resolve() tests for an absolute name itself.
std::vector<std::string> splitParts(std::string_view name) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!cur.empty())
                parts.push_back(std::move(cur));
            // A moved-from string has unspecified contents, so it is cleared before the next part
            // is collected.
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(std::move(cur));
    return parts;
}

std::string join(const std::string& dir, const std::string& part) {
    if (dir.empty())
        return part;
    if (dir.back() == '/')
        return dir + part;
    return dir + "/" + part;
}

// The entry of dir whose name equals part without regard to case; empty when none. When
// several differ only in case, the first in name order is taken, so the choice is stable.
std::string matchEntry(const std::string& dir, const std::string& part) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return {};
    std::string best;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, part.c_str()) == 0) {
            std::string n = e->d_name;
            if (best.empty() || n < best)
                best = n;
        }
    }
    ::closedir(d);
    return best;
}

bool hasExtension(std::string_view name) {
    // Only the last part counts: "DATA.OLD\USERS" has no extension, although its folder has a dot.
    auto slash = name.find_last_of("/\\");
    auto base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    return base.find('.') != std::string_view::npos;
}

} // namespace

Connection::Connection() = default;

Connection::Connection(std::string folder) : path_(std::move(folder)) {}

// Defined here, where SqlEngine is a complete type, as destroying the unique_ptr requires.
Connection::~Connection() { closeAll(); }

void Connection::setPath(std::string folder) {
    closeAll();
    path_ = std::move(folder);
}

std::string Connection::resolve(std::string_view name) const {
    const bool absolute = !name.empty() && (name.front() == '/' || name.front() == '\\');
    std::string dir = absolute ? std::string("/") : path_;
    bool matching = true;
    for (const std::string& part : splitParts(name)) {
        if (part == "." || part == "..") {
            dir = join(dir, part);
            continue;
        }
        // With path_ "/data" holding only SUB, "sub\New.dbf" finds no exact "sub", takes SUB from
        // the listing, then keeps the unmatched part: "/data/SUB/New.dbf".
        if (matching) {
            std::string exact = join(dir, part);
            if (pathExists(exact)) {
                dir = exact;
                continue;
            }
            std::string found = matchEntry(dir, part);
            if (!found.empty()) {
                dir = join(dir, found);
                continue;
            }
            matching = false;
        }
        dir = join(dir, part);
    }
    return dir;
}

std::string Connection::tablePath(std::string_view table) const {
    if (hasExtension(table))
        return resolve(table);
    return resolve(std::string(table) + ".DBF");
}

bool Connection::exists(std::string_view name) const { return pathExists(resolve(name)); }

std::vector<std::string> Connection::findFiles(std::string_view pattern) const {
    std::string pat(pattern);
    std::string dirPart, namePart = pat;
    auto slash = pat.find_last_of("/\\");
    if (slash != std::string::npos) {
        // The separator stays on, so "\*.DBF" leaves "\" and resolve() still sees an absolute
        // name.
        dirPart = pat.substr(0, slash + 1);
        namePart = pat.substr(slash + 1);
    }
    std::string dir = dirPart.empty() ? path_ : resolve(dirPart);
    std::vector<std::string> out;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return out;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..")
            continue;
        // FNM_PERIOD keeps a leading dot from matching a wildcard, so "*" skips hidden files.
        if (::fnmatch(namePart.c_str(), n.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0)
            out.push_back(join(dir, n));
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

std::shared_ptr<Table> Connection::openTable(std::string_view name, OpenMode mode) {
    auto t = std::make_shared<Table>(tablePath(name));
    t->open(mode);
    // Drops entries whose tables are gone, so the list doesn't grow with each open.
    std::erase_if(opened_, [](const std::weak_ptr<Table>& w) { return w.expired(); });
    opened_.push_back(t);
    return t;
}

// A caller's pointer stays valid afterwards, but its table is closed.
void Connection::closeAll() {
    for (auto& w : opened_)
        if (auto t = w.lock())
            if (t->isOpen())
                t->close();
    opened_.clear();
}

SqlEngine& Connection::sqlEngine() {
    // Created on first use and kept from then on, also across setPath().
    if (!sql_)
        sql_ = std::make_unique<SqlEngine>(*this);
    return *sql_;
}

} // namespace xbase
