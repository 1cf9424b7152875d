#pragma once
// An editable combo box for a key range (investors, accounts): what is typed is upper-cased, as
// the keys are, and a typed key that is not in the list stays as typed.
#include "core/UpperEdit.h"

#include <QComboBox>

namespace core {

inline QComboBox* UpperComboBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setLineEdit(new UpperEdit(QString::fromLatin1(name) + QStringLiteral("Edit"), box));
    return box;
}

} // namespace core
