#pragma once
#include <QTextEdit>

#include "ui/Window.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QPrinter;

namespace ui {

// Chooses the printer before a print (the print dialog); false when the user cancelled.
using PrinterChooser = std::function<bool(QPrinter& printer, QWidget* parent)>;
// Replaces the print dialog (tests print to a PDF file); nullptr restores the dialog.
void setPrinterChooser(PrinterChooser chooser);

// A rich-text editor: letters are merged into its lines, reviewed, changed and printed.
class RichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit RichEdit(QWidget* parent = nullptr);
    RichEdit(const QString& objectName, QWidget* parent);

    // The text as lines of the program's Windows-1252 text.
    void setLines(const std::vector<std::string>& lines);
    std::vector<std::string> lines() const;
    void addLine(std::string_view line);
    void setText1252(std::string_view text);
    std::string text1252() const;

    // Prints the whole text on printer; caption names the print job.
    void printTo(QPrinter& printer, const std::string& caption = {}) const;
    // Asks for the printer and prints; false when the user cancelled.
    bool print(const std::string& caption = {});
    // Opens the editor window over this text with the caption; what the user changed there
    // comes back into this control when the window closes. True when the user printed it there.
    bool execute(const std::string& caption);
    // The editor window's size; without one it is the caller's window less 100 each way.
    void setEditorSize(const QSize& size) { editorSize_ = size; }

private:
    QSize editorSize_;
};

// The editor window of RichEdit::execute: the text, "Print" and "Close".
class RichEditWindow : public ModalWindow {
    Q_OBJECT
public:
    explicit RichEditWindow(const std::string& caption, QWidget* parent = nullptr);
    RichEdit* editor() const { return edit_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* closeButton() const { return close_; }
    // Whether the text was printed from this window.
    bool printed() const { return printed_; }

private:
    RichEdit* edit_;
    QPushButton* print_;
    QPushButton* close_;
    bool printed_ = false;
};

} // namespace ui
