/*
 * Keeps text that enters and leaves as Windows-1252 strings in a QTextDocument. Printing goes from
 * print through one shared printer chooser to printTo. To edit in a larger window, execute lends a
 * clone of the document to a modal window, waits for it to close and takes a clone back, so this
 * control's document stays unchanged while that window is open.
 */
#include "ui/RichEdit.h"
#include "ui/Text.h"

#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

namespace ui {
namespace {

// One chooser serves every RichEdit; while it is empty, choosePrinter falls back to the print
// dialog.
PrinterChooser& chooser() {
    static PrinterChooser c;
    return c;
}

bool choosePrinter(QPrinter& printer, QWidget* parent) {
    if (chooser()) return chooser()(printer, parent);
    QPrintDialog dlg(&printer, parent);
    return dlg.exec() == QDialog::Accepted;
}

} // namespace

void setPrinterChooser(PrinterChooser c) { chooser() = std::move(c); }

RichEdit::RichEdit(QWidget* parent) : QTextEdit(parent) { setAcceptRichText(true); }

RichEdit::RichEdit(const QString& objectName, QWidget* parent) : RichEdit(parent) { setObjectName(objectName); }

void RichEdit::setLines(const std::vector<std::string>& lines) {
    std::string all;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) all += '\n';
        all += lines[i];
    }
    setText1252(all);
}

// An empty document still has one block, so setLines with no lines reads back as one empty string.
std::vector<std::string> RichEdit::lines() const {
    std::vector<std::string> out;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) out.push_back(fromQ(b.text()));
    return out;
}

void RichEdit::addLine(std::string_view line) { append(toQ(line).toHtmlEscaped()); }

void RichEdit::setText1252(std::string_view text) {
    std::string t;
    t.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A \r\n pair and a lone \r each become one \n, so "a\r\nb\rc" gives three lines.
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            t += '\n';
        } else {
            t += text[i];
        }
    }
    setPlainText(toQ(t));
}

std::string RichEdit::text1252() const { return fromQ(toPlainText()); }

void RichEdit::printTo(QPrinter& printer, const std::string& caption) const {
    if (!caption.empty()) printer.setDocName(toQ(caption));
    document()->print(&printer);
}

bool RichEdit::print(const std::string& caption) {
    QPrinter printer(QPrinter::HighResolution);
    if (!choosePrinter(printer, this)) return false;
    printTo(printer, caption);
    return true;
}

bool RichEdit::execute(const std::string& caption) {
    RichEditWindow w(caption, window());
    if (editorSize_.isValid()) w.resize(editorSize_);
    w.editor()->setDocument(document()->clone(&w));
    w.showModal();
    // Runs however the window was closed, Esc included. The clone's parent is this control because
    // w and the document it owns end with this call.
    setDocument(w.editor()->document()->clone(this));
    return w.printed();
}

RichEditWindow::RichEditWindow(const std::string& caption, QWidget* parent) : ModalWindow(parent) {
    setObjectName(QStringLiteral("RichEditWindow"));
    setWindowTitle(toQ(caption));
    auto* lay = new QVBoxLayout(this);
    edit_ = new RichEdit(QStringLiteral("RichEditor"), this);
    lay->addWidget(edit_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    print_ = new QPushButton(tr("&Print"), this);
    print_->setObjectName(QStringLiteral("PrintBtn"));
    close_ = new QPushButton(tr("&Close"), this);
    close_->setObjectName(QStringLiteral("CloseBtn"));
    print_->setAutoDefault(false);
    close_->setAutoDefault(false);
    row->addWidget(print_);
    row->addWidget(close_);
    lay->addLayout(row);
    setCancelButton(close_);
    connect(print_, &QPushButton::clicked, this, [this] {
        if (edit_->print(fromQ(windowTitle()))) printed_ = true;
    });
    // Sets the result at once, so the deferred mrCancel from setCancelButton finds the window
    // closed and does nothing.
    connect(close_, &QPushButton::clicked, this, [this] { done(mrOk); });
    QWidget* top = parent ? parent->window() : nullptr;
    // A 900 by 700 parent gives 800 by 600. A size from setEditorSize is applied later, in
    // execute.
    if (top && top->width() > 200 && top->height() > 200) resize(top->width() - 100, top->height() - 100);
    else resize(700, 500);
}

} // namespace ui
