#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "ui/DataSource.h"
#include "ui/EditMask.h"
#include "ui/FieldLink.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Data-aware controls. Each shows one field of its data source's current row and writes what
// the user changes back into it: text as it is typed (so a character the table cannot hold is
// refused at once), numbers and dates when they are complete and again when the control is
// left. Leaving a control whose text cannot be stored shows why and keeps the focus there.
// Every control emits entered() and exited() as the focus comes and goes (exited() after its
// value was stored); the program hangs its recalculations on exited().
namespace ui {

// A one-line edit bound to a field (or unbound, for search boxes and the like).
class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);
    DbEdit(const QString& objectName, QWidget* parent);

    void setDataSource(DataSource* src) { link_.setDataSource(src); }
    DataSource* dataSource() const { return link_.dataSource(); }
    void setDataField(std::string name) { link_.setFieldName(std::move(name)); }
    const std::string& dataField() const { return link_.fieldName(); }
    const FieldLink& link() const { return link_; }

    // Typed letters become capitals (and the field shows in capitals).
    void setUpperCase(bool on) { upper_ = on; load(); }
    bool upperCase() const { return upper_; }
    // Typed text shows as bullets.
    void setPassword(bool on) { setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal); }
    // The control's own limit; without one, a character field's width.
    void setMaxLength(int n);
    // The control's own patterns, over the data source's for the field.
    void setDisplayFormat(std::string pattern);
    void setEditMask(std::string mask);
    // The control does not change the row even when the source would let it.
    void setDataReadOnly(bool on);
    // A number typed below zero is refused (an amount, a rate, a term).
    void setNonNegative(bool on) { nonNegative_ = on; }
    // What the field must hold for later work: the rule may put the typed text into its stored
    // form and gives the refusal (naming the field) of a text it cannot use. With a rule, the
    // text goes into the row when the control is left (or the row posted), not as it is typed.
    using EntryRule = std::function<std::optional<std::string>(std::string& text)>;
    void setEntryRule(EntryRule rule) { rule_ = std::move(rule); }
    bool dataReadOnly() const { return dataReadOnly_; }

    // The text as the program reads it (Windows-1252); for a masked edit, the stored form.
    std::string value() const;
    void setValue(std::string_view text);

signals:
    void entered();
    void exited();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void load();
    bool store();
    void updateState();
    void onEdited(const QString& text);
    void applyMask();
    void show(const QString& text);
    // Why a typed number cannot go into the field (too wide, too many decimals, below zero);
    // nullopt when it can.
    std::optional<std::string> numberRefusal(const std::string& text) const;
    // Tells why, puts back the value the field held before this entry and keeps the focus.
    void refuseNumber(const std::string& message);
    EditMask mask() const;
    // The caption a user knows the box by.
    std::string fieldCaption() const;
    bool isDateField() const;
    bool isNumberField() const;

    FieldLink link_;
    bool upper_ = false;
    bool dataReadOnly_ = false;
    int ownMaxLength_ = 0;
    std::string displayFormat_;
    std::string editMask_;
    QString accepted_;   // the text last accepted, to go back to on a refusal
    bool loading_ = false;
    bool nonNegative_ = false;
    EntryRule rule_;
    bool held_ = false;  // the row is held elsewhere: the typed text waits in the box
    std::optional<std::string> origin_;  // the field's value when this entry began
};

// A check box bound to a logical field, or a character field with the texts for ticked and
// not ticked.
class DbCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DbCheckBox(QWidget* parent = nullptr);
    DbCheckBox(const QString& objectName, const QString& caption, QWidget* parent);

    void setDataSource(DataSource* src) { link_.setDataSource(src); }
    void setDataField(std::string name) { link_.setFieldName(std::move(name)); }
    const std::string& dataField() const { return link_.fieldName(); }
    // For a character field ("Y" and "N" by default).
    void setValues(std::string checked, std::string unchecked);

signals:
    void entered();
    void exited();

protected:
    void nextCheckState() override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void load();
    FieldLink link_;
    std::string checked_ = "Y";
    std::string unchecked_ = "N";
};

// A combo box with fixed items bound to a field; an item may show another text than the one
// stored ("Current" for "C"). A list-only box shows nothing for a value not in the list; an
// editable one (setEditable) takes any typed text.
class DbComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DbComboBox(QWidget* parent = nullptr);
    DbComboBox(const QString& objectName, QWidget* parent);

    void setDataSource(DataSource* src) { link_.setDataSource(src); }
    void setDataField(std::string name) { link_.setFieldName(std::move(name)); }
    const std::string& dataField() const { return link_.fieldName(); }

    void addValue(std::string shown, std::string stored = {});
    void setValues(const std::vector<std::string>& items);
    void setUpperCase(bool on) { upper_ = on; }
    // The stored text of the current choice (or the typed text).
    std::string value() const;
    void setValue(std::string_view stored);

signals:
    void entered();
    void exited();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void load();
    void chosen(int index);
    void typed(const QString& text);
    FieldLink link_;
    bool loading_ = false;
    bool upper_ = false;
    QString accepted_;
};

// A multi-line text bound to a memo or character field. Lines are stored CR LF ended.
class DbMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DbMemo(QWidget* parent = nullptr);
    DbMemo(const QString& objectName, QWidget* parent);

    void setDataSource(DataSource* src) { link_.setDataSource(src); }
    void setDataField(std::string name) { link_.setFieldName(std::move(name)); }
    const std::string& dataField() const { return link_.fieldName(); }
    std::string value() const;
    void setValue(std::string_view text);

signals:
    void entered();
    void exited();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void load();
    void edited();
    void updateState();
    FieldLink link_;
    bool loading_ = false;
    QString accepted_;
};

// A label that shows a field as displayed (display pattern applied).
class DbLabel : public QLabel {
    Q_OBJECT
public:
    explicit DbLabel(QWidget* parent = nullptr);
    DbLabel(const QString& objectName, QWidget* parent);
    void setDataSource(DataSource* src) { link_.setDataSource(src); }
    void setDataField(std::string name) { link_.setFieldName(std::move(name)); }
    void setDisplayFormat(std::string pattern);

private:
    void load();
    FieldLink link_;
    std::string displayFormat_;
};

// Whether a focus change is the user moving between controls (not a window or a popup menu
// taking the focus for a moment).
bool isControlFocusChange(Qt::FocusReason r);

} // namespace ui
