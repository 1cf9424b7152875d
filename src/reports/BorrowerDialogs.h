#pragma once
// The borrower report dialogs as rows of one table over the dialog base: each row gives the
// dialog's class name and caption, its inputs with their defaults, the tables it holds while
// open, and the function that turns what was typed into its report runs.
#include "reports/BorrowerReports.h"
#include "reports/ReportDialog.h"

#include <string_view>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;

namespace reports {

// One control the dialog adds below the inputs of the base.
struct ControlSpec {
    enum Kind { Check, Combo, Radio, DateBox, Edit, Memo };
    Kind kind = Check;
    const char* name = "";     // object name (for Radio: the group's name, its chosen text the value)
    const char* caption = "";  // the check box's text, or the label before a combo box, group or date
    std::vector<const char*> items = {};      // combo items, or the radio buttons' captions
    std::vector<const char*> itemNames = {};  // the radio buttons' own object names, when they have one
    int defaultIndex = 0;                     // the combo item or radio button chosen at first
    bool checked = false;
    const char* hint = nullptr;
    bool hidden = false;  // kept for its value, never shown
    const char* text = "";  // what an edit holds at first
};

class TBorrowerReportDialog;

struct DialogSpec {
    const char* className;
    const char* caption;
    DialogInputs inputs;
    std::vector<ControlSpec> controls;
    std::vector<const char*> notes = {};  // fixed texts shown below the controls
    base::Date startDate = {};            // a fixed default of StartDate in place of the base's
    base::Date endDate = {};
    bool holdsBorrowers = false;  // BORROWER.DBF (order "ACCOUNT") acquired while the dialog is open
    bool listsAllBorrowers = false;  // the account pickers list the whole borrower table, inactive ones too
    bool onAccount = false;       // works on TData.CurAccount, shown in lblAccount
    bool printsOnCreate = false;  // runs its report while it is created and is never shown
    bool progressBar = false;     // a progress bar pgBar below the controls, shown while the build runs
    Outcome (*runs)(TData& data, const DialogValues& values) = nullptr;
    bool showsInvestors = false;      // the investor range is shown (the label dialog shows it by its mode)
    bool keepsOpenOnRefusal = false;  // a refused OK leaves the dialog open with what was typed
    // What a dialog adds to the base: called once it is built (its own signals and buttons), when
    // it closes, and after a run that was not refused.
    void (*opened)(TBorrowerReportDialog& dialog) = nullptr;
    void (*closed)(TBorrowerReportDialog& dialog) = nullptr;
    void (*ran)(TBorrowerReportDialog& dialog) = nullptr;
};

// The rows, one per dialog class.
const std::vector<DialogSpec>& BorrowerDialogSpecs();
const DialogSpec* FindBorrowerDialog(std::string_view className);

class TBorrowerReportDialog : public TReportDialog {
    Q_OBJECT
public:
    TBorrowerReportDialog(const DialogSpec& spec, QWidget* parent = nullptr);
    ~TBorrowerReportDialog() override;

    const DialogSpec& spec() const { return spec_; }
    // What the controls hold now.
    DialogValues values() const;

    void FormCreate() override;
    void FormClose() override;

    // The label dialog's investor mode, as the investor command sets it up.
    void setInvestorMode(bool on);
    bool investorMode() const { return investors_; }

    QLabel* lblAccount = nullptr;
    QProgressBar* pgBar = nullptr;

protected:
    void Run() override;
    bool event(QEvent* e) override;

private:
    void setRowVisible(QWidget* rowWidget, bool visible);

    const DialogSpec& spec_;
    bool acquired_ = false;
    bool investors_ = false;
};

} // namespace reports
