#pragma once
#include <optional>
#include <string>

// Every message box, question, input line and file or folder choice of the program goes through
// the installed Prompt, so that windows run headless under test with a scripted one.
// Texts are Windows-1252, as everywhere in the program.
namespace ui {

enum class Answer { Ok, Cancel, Yes, No };

class Prompt {
public:
    virtual ~Prompt() = default;

    virtual void information(const std::string& text, const std::string& title = {}) = 0;
    virtual void warning(const std::string& text, const std::string& title = {}) = 0;
    virtual void error(const std::string& text, const std::string& title = {}) = 0;
    // Yes or No; defaultButton is Yes or No.
    virtual Answer yesNo(const std::string& text, Answer defaultButton = Answer::Yes, const std::string& title = {}) = 0;
    // Yes, No or Cancel.
    virtual Answer yesNoCancel(const std::string& text, Answer defaultButton = Answer::Yes, const std::string& title = {}) = 0;
    // Ok or Cancel.
    virtual Answer okCancel(const std::string& text, Answer defaultButton = Answer::Ok, const std::string& title = {}) = 0;
    // Yes or Cancel (a question with no "No"); defaultButton is Yes or Cancel. The fallback asks
    // Ok/Cancel and reads Ok as Yes.
    virtual Answer yesCancel(const std::string& text, Answer defaultButton = Answer::Yes, const std::string& title = {});
    // One line of text; nullopt when cancelled. password hides what is typed.
    virtual std::optional<std::string> input(const std::string& title, const std::string& label,
                                             const std::string& initial = {}, bool password = false) = 0;
    // filter as Qt writes it: "Text files (*.txt);;All files (*)".
    virtual std::optional<std::string> openFile(const std::string& title, const std::string& folder = {},
                                                const std::string& filter = {}) = 0;
    virtual std::optional<std::string> saveFile(const std::string& title, const std::string& suggested = {},
                                                const std::string& filter = {}) = 0;
    virtual std::optional<std::string> chooseFolder(const std::string& title, const std::string& folder = {}) = 0;
};

// The installed service (the Qt one unless a test or tool installed another).
Prompt& prompt();
// Installs p (not owned) and returns the previous one; nullptr restores the Qt service.
Prompt* installPrompt(Prompt* p);

// The service over QMessageBox, QInputDialog and QFileDialog.
class QtPrompt : public Prompt {
public:
    void information(const std::string& text, const std::string& title = {}) override;
    void warning(const std::string& text, const std::string& title = {}) override;
    void error(const std::string& text, const std::string& title = {}) override;
    Answer yesNo(const std::string& text, Answer defaultButton = Answer::Yes, const std::string& title = {}) override;
    Answer yesNoCancel(const std::string& text, Answer defaultButton = Answer::Yes, const std::string& title = {}) override;
    Answer okCancel(const std::string& text, Answer defaultButton = Answer::Ok, const std::string& title = {}) override;
    Answer yesCancel(const std::string& text, Answer defaultButton = Answer::Yes, const std::string& title = {}) override;
    std::optional<std::string> input(const std::string& title, const std::string& label,
                                     const std::string& initial = {}, bool password = false) override;
    std::optional<std::string> openFile(const std::string& title, const std::string& folder = {},
                                        const std::string& filter = {}) override;
    std::optional<std::string> saveFile(const std::string& title, const std::string& suggested = {},
                                        const std::string& filter = {}) override;
    std::optional<std::string> chooseFolder(const std::string& title, const std::string& folder = {}) override;
};

} // namespace ui
