#include "core/UpperEdit.h"

#include "base/Text1252.h"
#include "ui/Text.h"

namespace core {

UpperEdit::UpperEdit(const QString& objectName, QWidget* parent) : QLineEdit(parent)
{
    setObjectName(objectName);
    connect(this, &QLineEdit::textChanged, this, &UpperEdit::upperCase);
}

std::string UpperEdit::value() const
{
    return ui::fromQ(text());
}

void UpperEdit::upperCase(const QString& typed)
{
    QString kept;
    kept.reserve(typed.size());
    for (QChar c : typed)
        if (base::cp1252::fromUnicode(c.unicode()) >= 0)
            kept += c;
    const QString upper = ui::toQ(base::cp1252::upper(ui::fromQ(kept)));
    if (upper == typed)
        return;
    const int cursor = cursorPosition() - static_cast<int>(typed.size() - kept.size());
    const QSignalBlocker block(this);
    setText(upper);
    setCursorPosition(std::max(0, cursor));
}

} // namespace core

#include "ui/Window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace core {

void LayOutPasswordDialog(ui::ModalWindow* dialog, UpperEdit*& password, QPushButton*& ok, QPushButton*& cancel)
{
    password = new UpperEdit(QStringLiteral("Password"), dialog);
    password->setEchoMode(QLineEdit::Password);
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("OKBtn"));
    cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("CancelBtn"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Password"), password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addLayout(buttons);

    dialog->setButtonResult(cancel, ui::mrCancel);
    dialog->setDefaultButton(ok);
    dialog->setCancelButton(cancel);
    password->setFocus();
}

} // namespace core
