#pragma once
#include "ui/Prompt.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace qvtest {

// A Prompt for tests: every prompt is recorded, and each one must match the next scripted
// answer (kind and, when given, a part of its text). A prompt that nothing scripted fails the
// running test with its text and gets a neutral answer (Cancel, No, nothing chosen). A prompt
// asked while a table transaction is open (xbase::Transaction::active()) fails the test too.
class ScriptedPrompt : public ui::Prompt {
public:
    enum class Kind { Information, Warning, Error, YesNo, YesNoCancel, OkCancel, YesCancel, Input, OpenFile, SaveFile, Folder };

    struct Record {
        Kind kind;
        std::string text;   // the message, question or input label
        std::string title;
    };

    // Messages need no answer; when tolerated they are recorded without being scripted.
    void tolerateMessages(bool on = true) { tolerateMessages_ = on; }

    // Script the next prompt. textPart, when not empty, must occur in its text.
    ScriptedPrompt& expectMessage(Kind kind, std::string textPart = {});
    ScriptedPrompt& expectMessage(std::string textPart = {});  // any of the three message kinds
    ScriptedPrompt& answer(Kind kind, ui::Answer a, std::string textPart = {});
    ScriptedPrompt& answerText(Kind kind, std::optional<std::string> text, std::string textPart = {});

    const std::vector<Record>& records() const { return records_; }
    std::vector<std::string> texts() const;
    // Whether some recorded prompt's text contains part.
    bool saw(const std::string& part) const;
    // Scripted answers that no prompt has taken yet.
    std::size_t pending() const { return queue_.size(); }
    void clear() { records_.clear(); queue_.clear(); }

    void information(const std::string& text, const std::string& title = {}) override;
    void warning(const std::string& text, const std::string& title = {}) override;
    void error(const std::string& text, const std::string& title = {}) override;
    ui::Answer yesNo(const std::string& text, ui::Answer def = ui::Answer::Yes, const std::string& title = {}) override;
    ui::Answer yesNoCancel(const std::string& text, ui::Answer def = ui::Answer::Yes, const std::string& title = {}) override;
    ui::Answer okCancel(const std::string& text, ui::Answer def = ui::Answer::Ok, const std::string& title = {}) override;
    ui::Answer yesCancel(const std::string& text, ui::Answer def = ui::Answer::Yes, const std::string& title = {}) override;
    std::optional<std::string> input(const std::string& title, const std::string& label,
                                     const std::string& initial = {}, bool password = false) override;
    std::optional<std::string> openFile(const std::string& title, const std::string& folder = {},
                                        const std::string& filter = {}) override;
    std::optional<std::string> saveFile(const std::string& title, const std::string& suggested = {},
                                        const std::string& filter = {}) override;
    std::optional<std::string> chooseFolder(const std::string& title, const std::string& folder = {}) override;

private:
    struct Step {
        Kind kind;
        bool anyMessage = false;
        std::string textPart;
        ui::Answer answer = ui::Answer::Cancel;
        std::optional<std::string> text;
    };
    // Records the prompt and takes the matching step; nullopt (after a test failure) when none.
    std::optional<Step> take(Kind kind, const std::string& text, const std::string& title);
    void message(Kind kind, const std::string& text, const std::string& title);

    std::vector<Record> records_;
    std::deque<Step> queue_;
    bool tolerateMessages_ = false;
};

// The scripted prompt that the test mains install before every test (cleared between tests).
ScriptedPrompt& prompts();

const char* kindName(ScriptedPrompt::Kind k);

} // namespace qvtest
