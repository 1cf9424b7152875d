/*
 * Takes the place of the installed prompt for as long as it lives, passes its calls on to the
 * scripted prompt and keeps two details on the way. Construction installs it and destruction puts
 * the earlier prompt back, so wrappers that overlap must end in the reverse order of their start.
 */
#pragma once
// The scripted prompt, seen through a wrapper that also keeps what the scripted one does not
// record: the text an input line starts with and the filter a file chooser offers.
#include "support/ScriptedPrompt.h"

#include <string>
#include <vector>

namespace qvtest {

class DetailPrompt : public ui::Prompt {
public:
    DetailPrompt() : previous_(ui::installPrompt(this)) {}
    ~DetailPrompt() override { ui::installPrompt(previous_); }
    // The installed prompt is the address of this very object; a copy would put the earlier prompt
    // back a second time.
    DetailPrompt(const DetailPrompt&) = delete;
    DetailPrompt& operator=(const DetailPrompt&) = delete;

    // One entry for each call, in order; a call without a starting text adds an empty one.
    std::vector<std::string> initials;  // each input's starting text
    std::vector<std::string> filters;   // each open-file chooser's filter

    void information(const std::string& t, const std::string& title = {}) override { s().information(t, title); }
    void warning(const std::string& t, const std::string& title = {}) override { s().warning(t, title); }
    void error(const std::string& t, const std::string& title = {}) override { s().error(t, title); }
    ui::Answer yesNo(const std::string& t, ui::Answer d = ui::Answer::Yes, const std::string& title = {}) override
    {
        return s().yesNo(t, d, title);
    }
    ui::Answer yesNoCancel(const std::string& t, ui::Answer d = ui::Answer::Yes, const std::string& title = {}) override
    {
        return s().yesNoCancel(t, d, title);
    }
    ui::Answer okCancel(const std::string& t, ui::Answer d = ui::Answer::Ok, const std::string& title = {}) override
    {
        return s().okCancel(t, d, title);
    }
    ui::Answer yesCancel(const std::string& t, ui::Answer d = ui::Answer::Yes, const std::string& title = {}) override
    {
        return s().yesCancel(t, d, title);
    }
    std::optional<std::string> input(const std::string& title, const std::string& label,
                                     const std::string& initial = {}, bool password = false) override
    {
        // Noted before the call is passed on, so the text is kept whatever the script answers.
        initials.push_back(initial);
        return s().input(title, label, initial, password);
    }
    std::optional<std::string> openFile(const std::string& title, const std::string& folder = {},
                                        const std::string& filter = {}) override
    {
        filters.push_back(filter);
        return s().openFile(title, folder, filter);
    }
    std::optional<std::string> saveFile(const std::string& title, const std::string& suggested = {},
                                        const std::string& filter = {}) override
    {
        return s().saveFile(title, suggested, filter);
    }
    std::optional<std::string> chooseFolder(const std::string& title, const std::string& folder = {}) override
    {
        return s().chooseFolder(title, folder);
    }

private:
    // Looked up anew at each call, so no reference to the scripted prompt is held here.
    static qvtest::ScriptedPrompt& s() { return qvtest::prompts(); }
    // Not owned: it is handed back to installPrompt and not deleted.
    ui::Prompt* previous_;
};

} // namespace qvtest
