#pragma once
// The "Loan Status / 881 Report" and "Multi-lender / 852 Report" dialogs and their breakdown
// selectors: one dialog of the regulator's statistics, each report giving its figures, its
// summary file and its breakdown runs.
#include "reports/ReportDialog.h"
#include "ui/Window.h"

#ifndef Q_MOC_RUN
#include "base/Currency.h"
#include "base/Date.h"
#include "core/ReportRunner.h"
#endif

#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;

// A breakdown selector: the sections of a report that have a breakdown report.
class TLoanStatSelector : public ui::ModalWindow {
    Q_OBJECT
public:
    int itemIndex() const;
    void setItemIndex(int i);

    QGroupBox* rbgOption = nullptr;
    QButtonGroup* options = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    TLoanStatSelector(const QString& objectName, const QString& caption, const std::vector<const char*>& items,
                      QWidget* parent);
};

// "881 Breakdown Selector".
class Tfrm881Selector : public TLoanStatSelector {
    Q_OBJECT
public:
    explicit Tfrm881Selector(QWidget* parent = nullptr);
};

// "852 Breakdown Selector".
class Tfrm852Selector : public TLoanStatSelector {
    Q_OBJECT
public:
    explicit Tfrm852Selector(QWidget* parent = nullptr);
    void rbgOptionClick() {}
};

// The period, "Summary" or "Breakdown Detail", "Include DOC Loans", the progress bar and the
// abort key of both statistics dialogs.
class TDlgLoanStatBase : public reports::TReportDialog {
    Q_OBJECT
public:
    ~TDlgLoanStatBase() override;

    // ---- handlers
    void FormCreate() override;
    // Runs the chosen report; the dialog stays open for another run.
    void OKBtnClick();
    void CancelBtnClick();
    // Ctrl+Break (Ctrl with Pause or Cancel, without Shift or Alt), or Escape while the figures
    // are computed, asks whether to abort. True when the key was taken.
    bool FormKeyDown(QKeyEvent* key);
    // The figures and the text of the summary into the user's T.DBF.
    virtual void SummaryRpt() = 0;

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
    TDlgLoanStatBase(const QString& objectName, const QString& caption, const QString& label1, const QString& label2,
                     QWidget* parent);
    void Run() override {}
    bool canClose() override { return !running_; }
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The summary report over the user's T.DBF.
    virtual core::ReportRequest SummaryRequest() = 0;
    // The selector's item, or -1 when it was cancelled.
    virtual int ChooseBreakdown() = 0;
    virtual core::ReportRequest BreakdownRequest(int item) = 0;

    // Places a selector as both dialogs place it.
    void PlaceSelector(QWidget& selector);

    // For the length of a summary run: the abort hint in the labels, the buttons disabled; all
    // restored at its end, also when it fails.
    class Running {
    public:
        explicit Running(TDlgLoanStatBase& dlg);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        // The progress step of a computation: shows the bar at the first row, advances it,
        // processes messages and answers whether to go on.
        bool Step(std::size_t done, std::size_t total);

    private:
        TDlgLoanStatBase& dlg_;
        QString l1_, l2_;
        bool started_ = false;
    };

private:
    void runBreakdowns();
    bool running_ = false;
};

class TDlgLoanStat : public TDlgLoanStatBase {
    Q_OBJECT
public:
    explicit TDlgLoanStat(QWidget* parent = nullptr);

    void SummaryRpt() override;
    // The points of an account's instalment fundings dated in the period.
    base::Currency IncrPoints(const std::string& account, base::Date first, base::Date last);

protected:
    core::ReportRequest SummaryRequest() override;
    int ChooseBreakdown() override;
    core::ReportRequest BreakdownRequest(int item) override;
};

class TDlgLStat852 : public TDlgLoanStatBase {
    Q_OBJECT
public:
    explicit TDlgLStat852(QWidget* parent = nullptr);

    void SummaryRpt() override;

protected:
    core::ReportRequest SummaryRequest() override;
    int ChooseBreakdown() override;
    core::ReportRequest BreakdownRequest(int item) override;
};
