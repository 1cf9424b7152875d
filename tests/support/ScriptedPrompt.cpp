/*
 * Plays the user for code that asks through ui::Prompt. A test queues steps in the order it
 * expects the prompts; each prompt method hands its kind and text to take(), which records them,
 * compares them with the front step only and removes that step on a match. The method then turns
 * the step into a return value, or into a neutral one when there was none. Mismatches are reported
 * as non-fatal failures, so the code under test keeps running.
 */
#include "support/ScriptedPrompt.h"

#include "xbase/Transaction.h"

#include <gtest/gtest.h>

namespace qvtest {

const char* kindName(ScriptedPrompt::Kind k) {
    switch (k) {
    case ScriptedPrompt::Kind::Information: return "information";
    case ScriptedPrompt::Kind::Warning: return "warning";
    case ScriptedPrompt::Kind::Error: return "error";
    case ScriptedPrompt::Kind::YesNo: return "yes/no question";
    case ScriptedPrompt::Kind::YesNoCancel: return "yes/no/cancel question";
    case ScriptedPrompt::Kind::OkCancel: return "ok/cancel question";
    case ScriptedPrompt::Kind::YesCancel: return "yes/cancel question";
    case ScriptedPrompt::Kind::Input: return "input line";
    case ScriptedPrompt::Kind::OpenFile: return "file open";
    case ScriptedPrompt::Kind::SaveFile: return "file save";
    case ScriptedPrompt::Kind::Folder: return "folder choice";
    }
    return "?";
}

namespace {
// Messages are the kinds that need no answer, so tolerance applies to these three alone.
bool isMessage(ScriptedPrompt::Kind k) {
    return k == ScriptedPrompt::Kind::Information || k == ScriptedPrompt::Kind::Warning ||
           k == ScriptedPrompt::Kind::Error;
}
} // namespace

ScriptedPrompt& ScriptedPrompt::expectMessage(Kind kind, std::string textPart) {
    queue_.push_back(Step{kind, false, std::move(textPart), ui::Answer::Ok, std::nullopt});
    return *this;
}
ScriptedPrompt& ScriptedPrompt::expectMessage(std::string textPart) {
    // Kind::Information is only a filler here: the true flag makes take() accept a warning or an
    // error as well.
    queue_.push_back(Step{Kind::Information, true, std::move(textPart), ui::Answer::Ok, std::nullopt});
    return *this;
}
ScriptedPrompt& ScriptedPrompt::answer(Kind kind, ui::Answer a, std::string textPart) {
    queue_.push_back(Step{kind, false, std::move(textPart), a, std::nullopt});
    return *this;
}
// A nullopt text scripts a user who cancels: the prompt returns it as it is, just as when no step
// matched, but without a failure.
ScriptedPrompt& ScriptedPrompt::answerText(Kind kind, std::optional<std::string> text, std::string textPart) {
    queue_.push_back(Step{kind, false, std::move(textPart), ui::Answer::Ok, std::move(text)});
    return *this;
}

std::vector<std::string> ScriptedPrompt::texts() const {
    std::vector<std::string> t;
    for (auto& r : records_) t.push_back(r.text);
    return t;
}

bool ScriptedPrompt::saw(const std::string& part) const {
    for (auto& r : records_) if (r.text.find(part) != std::string::npos) return true;
    return false;
}

// Recording comes first, so records() also holds prompts that were tolerated or failed. A step
// that does not match stays at the front and is compared with the next prompt too; if nothing
// takes it, it still counts in pending().
std::optional<ScriptedPrompt::Step> ScriptedPrompt::take(Kind kind, const std::string& text, const std::string& title) {
    records_.push_back(Record{kind, text, title});
    // A transaction holds the locks of every table it wrote: a user who leaves a question open
    // would keep other workstations waiting.
    if (xbase::Transaction::active())
        ADD_FAILURE() << "prompt (" << kindName(kind) << ") \"" << text << "\" asked while a transaction is open";
    if (!queue_.empty()) {
        const Step& s = queue_.front();
        bool kindOk = s.anyMessage ? isMessage(kind) : s.kind == kind;
        bool textOk = s.textPart.empty() || text.find(s.textPart) != std::string::npos;
        if (kindOk && textOk) {
            // The copy has to be made before pop_front(), which destroys the element that s refers
            // to.
            Step st = s;
            queue_.pop_front();
            return st;
        }
        // With tolerance on and a yes/no step in front, an information message passes without
        // using up the step. A message that does match the front step is still taken by it above.
        if (isMessage(kind) && tolerateMessages_) return std::nullopt;
        ADD_FAILURE() << "prompt (" << kindName(kind) << ") \"" << text << "\" does not match the scripted "
                      << (s.anyMessage ? "message" : kindName(s.kind)) << " \"" << s.textPart << "\"";
        return std::nullopt;
    }
    if (isMessage(kind) && tolerateMessages_) return std::nullopt;
    ADD_FAILURE() << "unscripted prompt (" << kindName(kind) << "): \"" << text << "\"";
    return std::nullopt;
}

void ScriptedPrompt::message(Kind kind, const std::string& text, const std::string& title) { take(kind, text, title); }
void ScriptedPrompt::information(const std::string& t, const std::string& ti) { message(Kind::Information, t, ti); }
void ScriptedPrompt::warning(const std::string& t, const std::string& ti) { message(Kind::Warning, t, ti); }
void ScriptedPrompt::error(const std::string& t, const std::string& ti) { message(Kind::Error, t, ti); }

// The caller's default answer is ignored, so a test cannot pass by leaning on it; without a
// matching step the answer is No.
ui::Answer ScriptedPrompt::yesNo(const std::string& t, ui::Answer, const std::string& ti) {
    auto s = take(Kind::YesNo, t, ti);
    return s ? s->answer : ui::Answer::No;
}
ui::Answer ScriptedPrompt::yesNoCancel(const std::string& t, ui::Answer, const std::string& ti) {
    auto s = take(Kind::YesNoCancel, t, ti);
    return s ? s->answer : ui::Answer::Cancel;
}
ui::Answer ScriptedPrompt::okCancel(const std::string& t, ui::Answer, const std::string& ti) {
    auto s = take(Kind::OkCancel, t, ti);
    return s ? s->answer : ui::Answer::Cancel;
}
ui::Answer ScriptedPrompt::yesCancel(const std::string& t, ui::Answer, const std::string& ti) {
    auto s = take(Kind::YesCancel, t, ti);
    return s ? s->answer : ui::Answer::Cancel;
}
// The label is what a step's textPart is compared with; the initial value and the password flag
// are not recorded.
std::optional<std::string> ScriptedPrompt::input(const std::string& title, const std::string& label,
                                                 const std::string&, bool) {
    auto s = take(Kind::Input, label, title);
    return s ? s->text : std::nullopt;
}
// A file or folder prompt has no message text, so its title serves as both text and title, and
// textPart is matched against the title.
std::optional<std::string> ScriptedPrompt::openFile(const std::string& title, const std::string&, const std::string&) {
    auto s = take(Kind::OpenFile, title, title);
    return s ? s->text : std::nullopt;
}
std::optional<std::string> ScriptedPrompt::saveFile(const std::string& title, const std::string&, const std::string&) {
    auto s = take(Kind::SaveFile, title, title);
    return s ? s->text : std::nullopt;
}
std::optional<std::string> ScriptedPrompt::chooseFolder(const std::string& title, const std::string&) {
    auto s = take(Kind::Folder, title, title);
    return s ? s->text : std::nullopt;
}

ScriptedPrompt& prompts() { static ScriptedPrompt p; return p; }

} // namespace qvtest
