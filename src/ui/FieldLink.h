#pragma once
#include <QObject>
#include <QPointer>

#include "ui/DataSource.h"

#include <functional>
#include <string>

class QWidget;

namespace ui {

// What every data-aware control holds: its data source and field, and the way back to the
// control when the field's value changes under it. The control supplies load (show the
// field's value), commit (store what it holds; false after telling the user why) and,
// optionally, stateChanged (the row can or cannot be changed now).
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QWidget* control);
    ~FieldLink() override;

    void setDataSource(DataSource* src);
    DataSource* dataSource() const { return src_; }
    void setFieldName(std::string name);
    const std::string& fieldName() const { return fieldName_; }

    // The field's index in the dataset, -1 when unbound, closed or not found.
    int field() const { return field_; }
    bool bound() const { return field_ >= 0; }
    const xbase::FieldDef* fieldDef() const;
    Dataset* dataset() const;

    // The row can change through this control now.
    bool canChange() const;
    // The user changed the control: row into edit mode and the control marked as holding a
    // change. False when the row cannot change now (the control should go back).
    bool beginChange();
    bool pending() const { return pending_; }
    void setPending(bool p) { pending_ = p; }
    // Stores a pending change; true when there was none or it was stored.
    bool commit();

    // Runs a write of this field, showing an engine refusal through the prompt service.
    // While it runs the control does not reload from its own change.
    // With refocus, a refusal also puts the focus back on the control.
    bool write(const std::function<void(Dataset&, int field)>& w, bool refocus = false);
    bool writing() const { return writing_; }
    // Shows a refusal of typed text and puts the focus back on the control.
    void refuse(const std::string& message);
    void refocus();

    // Re-reads the field into the control.
    void reload();

    std::function<void()> load;
    std::function<bool()> store;
    std::function<void()> stateChanged;

private:
    void resolve();
    QWidget* control_;
    QPointer<DataSource> src_;
    std::string fieldName_;
    int field_ = -1;
    bool pending_ = false;
    bool writing_ = false;
};

// Text typed into a control, as the program's Windows-1252 text; nullopt after telling the
// user which character no field can hold.
std::optional<std::string> typedText(const QString& s, const std::string& fieldName);

} // namespace ui

namespace ui {

// Stores typed text into a field by the field's type: text as it is, numbers and dates parsed
// (a two-digit year read as 1950-1999 for 50-99 and 2000-2049 for 00-49), logicals from
// T/Y/F/N; an empty text blanks the field. Raises base::ValueError with a message for the user
// when the text is not a value of that type, xbase::Error when the engine refuses it.
void storeText(Dataset& ds, int field, const std::string& text);

} // namespace ui
