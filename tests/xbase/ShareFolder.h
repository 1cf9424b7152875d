#pragma once
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace qvtest {

// A fresh data folder in the temporary directory, removed with everything in it at the end.
class ShareFolder {
public:
    ShareFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qvshare-XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~ShareFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ShareFolder(const ShareFolder&) = delete;
    ShareFolder& operator=(const ShareFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace qvtest
