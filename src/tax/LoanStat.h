#pragma once
// The "Loan Status / 881 Report" dialog and its breakdown selector.
#include "reports/ReportDialog.h"
#include "ui/Window.h"

#ifndef Q_MOC_RUN
#include "base/Currency.h"
#include "base/Date.h"
#endif

#include <string>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;

// "881 Breakdown Selector": the sections that have a breakdown report.
class Tfrm881Selector : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit Tfrm881Selector(QWidget* parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int i);

    QGroupBox* rbgOption = nullptr;
    QButtonGroup* options = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

class TDlgLoanStat : public reports::TReportDialog {
    Q_OBJECT
public:
    explicit TDlgLoanStat(QWidget* parent = nullptr);
    ~TDlgLoanStat() override;

    // ---- handlers
    void FormCreate() override;
    // Runs the chosen report; the dialog stays open for another run.
    void OKBtnClick();
    void CancelBtnClick();
    // Ctrl+Break (Ctrl with Pause or Cancel, without Shift or Alt), or Escape while the figures
    // are computed, asks whether to abort. True when the key was taken.
    bool FormKeyDown(QKeyEvent* key);
    // The figures and the text of the summary into the user's T.DBF.
    void SummaryRpt();
    // The points of an account's instalment fundings dated in the period.
    base::Currency IncrPoints(const std::string& account, base::Date first, base::Date last);

    // 0 "Summary", 1 "Breakdown Detail".
    int selection() const;
    void setSelection(int i);
    bool running() const { return running_; }

    bool AbortRequested = false;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* rbgpSelection = nullptr;
    QButtonGroup* selectionGroup = nullptr;
    QCheckBox* ckbxInclDOC = nullptr;
    QProgressBar* pgBar = nullptr;

protected:
    void Run() override {}
    bool canClose() override { return !running_; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runBreakdowns();
    bool running_ = false;
};
