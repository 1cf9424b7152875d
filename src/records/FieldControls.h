#pragma once
// The controls of the windows that build their pages from field tables (the loan window and the
// investor window), made one way: a page field's data-aware control, its caption label and the
// windows' push buttons.
#include "records/InpuBorrPages.h"
#include "ui/DataSource.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <vector>

namespace records {

// What a field's control takes besides its kind, name and binding.
struct FieldControlOptions {
    std::vector<ComboValue> comboValues;  // the fixed values of a Combo
    const char* format = "";              // an edit's display pattern ("" the data module's)
    bool readOnly = false;                // an edit shown, not typed into
    bool upper = false;                   // an edit typed in capitals
};

// The data-aware control of `kind` named `name` in `box`, bound to src's `field`: a check box
// (captioned `caption`), a combo of fixed values, a date picker, a memo, or an edit (text,
// password or date typed through the mask). A Lookup is the window's own: nullptr.
inline QWidget* MakeFieldControl(FieldControl kind, const QString& name, const QString& caption, QWidget* box,
                                 ui::DataSource* src, const char* field, const FieldControlOptions& options = {})
{
    switch (kind) {
    case FieldControl::CheckBox: {
        auto* c = new ui::DbCheckBox(name, caption, box);
        c->setDataSource(src);
        c->setDataField(field);
        return c;
    }
    case FieldControl::Combo: {
        auto* c = new ui::DbComboBox(name, box);
        for (const ComboValue& v : options.comboValues)
            c->addValue(v.shown, v.stored);
        c->setDataSource(src);
        c->setDataField(field);
        return c;
    }
    case FieldControl::DatePicker: {
        auto* c = new ui::DatePicker(name, box);
        c->setDataSource(src);
        c->setDataField(field);
        return c;
    }
    case FieldControl::Memo: {
        auto* c = new ui::DbMemo(name, box);
        c->setDataSource(src);
        c->setDataField(field);
        return c;
    }
    case FieldControl::Lookup:
        return nullptr;
    case FieldControl::Edit:
    case FieldControl::Password:
    case FieldControl::DateEdit:
        break;
    }
    auto* c = new ui::DbEdit(name, box);
    c->setDataSource(src);
    c->setDataField(field);
    if (kind == FieldControl::Password)
        c->setPassword(true);
    if (options.upper)
        c->setUpperCase(true);
    if (*options.format)
        c->setDisplayFormat(options.format);
    if (options.readOnly) {
        c->setDataReadOnly(true);
        c->setReadOnly(true);
    }
    return c;
}

// The caption label of a field's control, named `labelName`, its buddy the control.
inline QLabel* MakeFieldCaption(const QString& caption, const QString& labelName, QWidget* control, QWidget* box)
{
    auto* l = new QLabel(caption, box);
    l->setObjectName(labelName);
    l->setBuddy(control);
    return l;
}

// A push button of a window: named, with its hint, never pressed by Enter unless it is the default.
inline QPushButton* MakeWindowButton(QWidget* parent, const char* name, const QString& caption,
                                     const QString& hint = {})
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

} // namespace records
