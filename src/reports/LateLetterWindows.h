#pragma once
// The delinquent letter writer: its dialog, the preview dialog it shows for each delinquent
// borrower, the choice of the template to edit, and the window that holds the merged letter.
#include "reports/ReportDialog.h"
#include "ui/Window.h"

#ifndef Q_MOC_RUN
#include "base/Date.h"
#include "reports/LateLetters.h"
#endif

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
namespace ui {
class DatePicker;
class RichEdit;
}

namespace reports {

inline constexpr const char* kNoLateRecords = "No records found.";

// "Edit Late Letters": which of the three templates to edit.
class TfrmLLDlg : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmLLDlg(QWidget* parent = nullptr);
    // 1, 2 or 3 by the radio button chosen.
    int letter() const;

    QRadioButton* rbLess20 = nullptr;
    QRadioButton* rb20to29 = nullptr;
    QRadioButton* rb30Over = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

// "Edit Memo Form": the merged letter in a rich-text control, edited and printed in the
// control's editor window, which is the main window's size less 100 each way.
class TfrmEditMemo : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmEditMemo(QWidget* parent = nullptr);
    ui::RichEdit* wwRichEdit = nullptr;
};

// "Select Delinquent Borrower": the figures of the loan row the writer stands on. Each button
// ends the dialog: Pre&view and &Next with the walk going forwards, &Back turning it backwards,
// Cancel ending the whole walk.
class TDlgPreview : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TDlgPreview(QWidget* parent = nullptr);

    // What the writer's dialog chose for this run.
    void setRun(base::Date asOf, bool letterHead, bool reportVariant);

    // ---- handlers
    void FormActivate();
    void CalcDelinquency();
    void PreviewBtnClick();
    void BackBtnClick();
    // The letter number of the radio button chosen.
    int chosenLetter() const;
    // Runs the report of the letter and waits for its preview; true when the user printed it.
    bool PrintReport(int letter);

    bool forwards() const { return forwards_; }
    // A template could not be read: the writer stops.
    bool failed() const { return failed_; }
    const LateFigures& figures() const { return figures_; }

    QLabel* lblAcct = nullptr;
    QLabel* lblBorrower = nullptr;
    QLabel* lblDays_Late = nullptr;
    QLabel* lblTotalDue = nullptr;
    QLabel* lblLast_Warn = nullptr;
    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QRadioButton* rb3 = nullptr;
    QPushButton* PreviewBtn = nullptr;
    QPushButton* NextBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* BackBtn = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // LWARN_NUM and LWARN_DATE of the loan row: the letter went out.
    void RecordLetter(int letter);

    base::Date asOf_;
    bool letterHead_ = false;
    bool reportVariant_ = false;
    bool forwards_ = true;
    bool failed_ = false;
    LateFigures figures_;
};

// "Borrower Delinquent Letter Writer ".
class TDlgDeliLett : public TReportDialog {
    Q_OBJECT
public:
    explicit TDlgDeliLett(QWidget* parent = nullptr);

    void FormCreate() override;
    // The template editing loop, then the walk over the loans.
    void EditTemplates();
    void WalkLoans();
    bool reportVariant() const { return reportVariant_; }

    ui::DatePicker* AsOfDate = nullptr;
    QComboBox* cbxPrintOn = nullptr;
    QCheckBox* ckbxEditTemplate = nullptr;
    QCheckBox* ckbxLateOnly = nullptr;

protected:
    void Run() override;

private:
    bool reportVariant_ = false;
};

} // namespace reports
