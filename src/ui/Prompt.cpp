/*
 * Shows the program's messages, questions and file choices as modal Qt dialogs, and keeps track of
 * which Prompt is in use. Callers go through prompt(), which gives the one set by installPrompt or
 * else a single shared QtPrompt. The message and question methods of QtPrompt all end in ask(),
 * which builds the box, runs it and turns the pressed button back into an Answer. The input, file
 * and folder methods call Qt's static dialogs and report a cancelled dialog as nullopt.
 */
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace ui {
namespace {

// Built at its first use and kept until the program ends, so its address can serve below as the
// mark for "nothing installed".
QtPrompt& qtPrompt() { static QtPrompt p; return p; }
Prompt* g_prompt = nullptr;

QString caption(const std::string& title) {
    return title.empty() ? QApplication::applicationName() : toQ(title);
}

// Null when no window of the program is active; the dialog then opens without a parent.
QWidget* parentWidget() { return QApplication::activeWindow(); }

QMessageBox::StandardButton toButton(Answer a) {
    switch (a) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

// Whatever is not Ok, Yes or No counts as Cancel, so an unexpected result never reads as consent.
Answer fromButton(int b) {
    switch (b) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

Answer ask(QMessageBox::Icon icon, const std::string& text, const std::string& title,
           QMessageBox::StandardButtons buttons, Answer def) {
    QMessageBox box(icon, caption(title), toQ(text), buttons, parentWidget());
    box.setDefaultButton(toButton(def));
    // Esc and the window's close button give the mildest answer on offer: Cancel if the box has
    // it, otherwise No. A yes/no box closed with Esc therefore returns Answer::No.
    if (buttons & QMessageBox::Cancel) box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons & QMessageBox::No) box.setEscapeButton(QMessageBox::No);
    return fromButton(box.exec());
}

} // namespace

// Goes through the virtual okCancel, so a Prompt that doesn't override this still answers. A
// default of Yes is handed on as Ok, and the Ok that comes back is returned as Yes.
Answer Prompt::yesCancel(const std::string& text, Answer def, const std::string& title) {
    Answer a = okCancel(text, def == Answer::Cancel ? Answer::Cancel : Answer::Ok, title);
    return a == Answer::Ok ? Answer::Yes : Answer::Cancel;
}

Prompt& prompt() { return g_prompt ? *g_prompt : qtPrompt(); }

// Returns nullptr when the Qt service was in use, so a caller can restore the earlier state by
// passing the result back in. As p is only pointed to, it must stay alive until another is
// installed.
Prompt* installPrompt(Prompt* p) {
    Prompt* old = g_prompt ? g_prompt : &qtPrompt();
    g_prompt = p;
    return old == &qtPrompt() ? nullptr : old;
}

void QtPrompt::information(const std::string& text, const std::string& title) {
    ask(QMessageBox::Information, text, title, QMessageBox::Ok, Answer::Ok);
}
void QtPrompt::warning(const std::string& text, const std::string& title) {
    ask(QMessageBox::Warning, text, title, QMessageBox::Ok, Answer::Ok);
}
void QtPrompt::error(const std::string& text, const std::string& title) {
    ask(QMessageBox::Critical, text, title, QMessageBox::Ok, Answer::Ok);
}
Answer QtPrompt::yesNo(const std::string& text, Answer def, const std::string& title) {
    return ask(QMessageBox::Question, text, title, QMessageBox::Yes | QMessageBox::No, def);
}
Answer QtPrompt::yesNoCancel(const std::string& text, Answer def, const std::string& title) {
    return ask(QMessageBox::Question, text, title, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, def);
}
Answer QtPrompt::okCancel(const std::string& text, Answer def, const std::string& title) {
    return ask(QMessageBox::Question, text, title, QMessageBox::Ok | QMessageBox::Cancel, def);
}

Answer QtPrompt::yesCancel(const std::string& text, Answer def, const std::string& title) {
    return ask(QMessageBox::Question, text, title, QMessageBox::Yes | QMessageBox::Cancel, def);
}

std::optional<std::string> QtPrompt::input(const std::string& title, const std::string& label,
                                           const std::string& initial, bool password) {
    // The flag tells an empty line that was accepted (an empty string) from a cancelled dialog
    // (nullopt).
    bool ok = false;
    QString s = QInputDialog::getText(parentWidget(), caption(title), toQ(label),
                                      password ? QLineEdit::Password : QLineEdit::Normal, toQ(initial), &ok);
    if (!ok) return std::nullopt;
    return fromQ(s);
}

// The folder and the chosen path are UTF-8, while the title and the filter are converted by toQ.
std::optional<std::string> QtPrompt::openFile(const std::string& title, const std::string& folder,
                                              const std::string& filter) {
    QString f = QFileDialog::getOpenFileName(parentWidget(), caption(title), QString::fromStdString(folder),
                                             toQ(filter));
    // Qt reports a cancelled file dialog as an empty name.
    if (f.isEmpty()) return std::nullopt;
    return f.toStdString();
}

std::optional<std::string> QtPrompt::saveFile(const std::string& title, const std::string& suggested,
                                              const std::string& filter) {
    QString f = QFileDialog::getSaveFileName(parentWidget(), caption(title), QString::fromStdString(suggested),
                                             toQ(filter));
    if (f.isEmpty()) return std::nullopt;
    return f.toStdString();
}

std::optional<std::string> QtPrompt::chooseFolder(const std::string& title, const std::string& folder) {
    QString f = QFileDialog::getExistingDirectory(parentWidget(), caption(title), QString::fromStdString(folder));
    if (f.isEmpty()) return std::nullopt;
    return f.toStdString();
}

} // namespace ui
