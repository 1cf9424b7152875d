#pragma once
// Messages of a benchmark run nobody watches: warnings and errors go to stderr, questions take
// their default answer, file and folder choices choose nothing.
#include "ui/Prompt.h"

#include <cstdio>
#include <optional>
#include <string>

namespace bench {

class QuietPrompt : public ui::Prompt {
public:
    void information(const std::string&, const std::string&) override {}
    void warning(const std::string& t, const std::string&) override { std::fprintf(stderr, "warning: %s\n", t.c_str()); }
    void error(const std::string& t, const std::string&) override { std::fprintf(stderr, "error: %s\n", t.c_str()); }
    ui::Answer yesNo(const std::string&, ui::Answer d, const std::string&) override { return d; }
    ui::Answer yesNoCancel(const std::string&, ui::Answer d, const std::string&) override { return d; }
    ui::Answer okCancel(const std::string&, ui::Answer d, const std::string&) override { return d; }
    std::optional<std::string> input(const std::string&, const std::string&, const std::string&, bool) override
    {
        return std::nullopt;
    }
    std::optional<std::string> openFile(const std::string&, const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    std::optional<std::string> saveFile(const std::string&, const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override { return std::nullopt; }
};

} // namespace bench
