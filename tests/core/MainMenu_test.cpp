// The main menu: every item of the tree with its caption and object name, what shows and what
// is enabled, and each command's gates run in order before its window opens.
#include "core/DataMod.h"
#include "core/FormCRpt.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/MainMenu.h"
#include "core/Placeholders.h"
#include "core/PassMDlg.h"
#include "core/UpperEdit.h"
#include "support/DataFolderFixture.h"
#include "support/LogonScript.h"
#include "support/ScriptedPrompt.h"
#include "support/UrlCatcher.h"
#include "xbase/Table.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QtTest/QTest>
#include <QEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>

using K = qvtest::ScriptedPrompt::Kind;

namespace {

// The pickers, the borrower and investor editors and the investor copy belong to the records windows, and the payment
// window to servicing, which these tests
// leave out: stand-ins under their class names take their place, so that the commands' gates
// and window handling are tested on their own.
// Lets a stand-in picker show Add as the property "ShowAdd" set on it says.
class ShowAddFollower : public QObject {
public:
    // The picker is both the watched object and the parent, so Qt deletes the filter together with
    // it and picker_ cannot outlive its target.
    explicit ShowAddFollower(core::TPlaceholderPicker* p) : QObject(p), picker_(p) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The event type is tested before the cast, and the order matters: the static_cast is
        // valid only for this type. Other properties are ignored, among them "qvShown", which is
        // set on the button and not on the picker.
        if (o == picker_ && e->type() == QEvent::DynamicPropertyChange &&
            static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "ShowAdd")
            picker_->AddBtn->setProperty("qvShown", picker_->property("ShowAdd").toBool());
        // False lets the event go on to the picker; the filter only watches.
        return false;
    }

private:
    core::TPlaceholderPicker* picker_;
};

// The lambda is called once while the program's globals are set up, so the classes are registered
// before the tests run. The constant itself carries no information; it exists to give the call a
// place.
const bool kRecordsStandIns = [] {
    // commandHost() is called inside the factory, when a window is made, and not at registration.
    // Each window therefore works on the host the running test has set, and the host need not
    // exist yet at this point.
    core::RegisterWindowClass("TfrmActive", [](QWidget* parent) -> QWidget* {
        return new core::TPlaceholderPicker("TfrmActive", "Select A Borrower", core::commandHost().CurAccount(), true,
                                            parent);
    });
    core::RegisterWindowClass("TfrmInpuBorr", [](QWidget* parent) -> QWidget* {
        auto* w = new core::TPlaceholderWindow("TfrmInpuBorr", parent, {},
                                               &core::commandHost().OpenFlag(core::SingleWindow::BorrowerEditor));
        w->setWindowFlags(Qt::Window);
        return w;
    });
    core::RegisterWindowClass("TfrmActiveI", [](QWidget* parent) -> QWidget* {
        return new core::TPlaceholderPicker("TfrmActiveI", "Investor Selection", core::commandHost().CurInvestor(),
                                            true, parent);
    });
    core::RegisterWindowClass("TfrmInveInp2", [](QWidget* parent) -> QWidget* {
        auto* w = new core::TPlaceholderWindow("TfrmInveInp2", parent, {},
                                               &core::commandHost().OpenFlag(core::SingleWindow::InvestorEditor));
        w->setWindowFlags(Qt::Window);
        return w;
    });
    core::RegisterWindowClass("TfrmCopyInv", [](QWidget* parent) -> QWidget* {
        // A null flag means that nothing records whether this window is open, so several could
        // exist side by side.
        return new core::TPlaceholderWindow("TfrmCopyInv", parent, {}, nullptr);
    });
    core::RegisterWindowClass("TfrmServPaym", [](QWidget* parent) -> QWidget* {
        // The payment window keeps an open flag as well, although the menu runs it as a modal
        // dialog.
        return new core::TPlaceholderWindow("TfrmServPaym", parent, {},
                                            &core::commandHost().OpenFlag(core::SingleWindow::PaymentWindow));
    });
    core::RegisterWindowClass("TfrmReviewCheckEntry", [](QWidget* parent) -> QWidget* {
        return new core::TPlaceholderWindow("TfrmReviewCheckEntry", parent, {}, nullptr);
    });
    core::RegisterWindowClass("TfrmPrintCheck", [](QWidget* parent) -> QWidget* {
        return new core::TPlaceholderWindow("TfrmPrintCheck", parent, {}, nullptr);
    });
    core::RegisterWindowClass("TfrmAdjustment", [](QWidget* parent) -> QWidget* {
        auto* w = new core::TPlaceholderWindow("TfrmAdjustment", parent, {},
                                               &core::commandHost().OpenFlag(core::SingleWindow::AdjustmentEditor));
        w->setWindowFlags(Qt::Window);
        return w;
    });
    // The same for the trust windows.
    core::RegisterWindowClass("TfrmActiveV", [](QWidget* parent) -> QWidget* {
        // The picker is first kept in a variable, because the filter has to be installed on it
        // before the command sets "ShowAdd".
        auto* p = new core::TPlaceholderPicker("TfrmActiveV", "Vendor Selection", core::commandHost().CurVendor(), true,
                                               parent);
        // Add as the command asks for it, which the picker is told after its creation.
        p->installEventFilter(new ShowAddFollower(p));
        return p;
    });
    core::RegisterWindowClass("TfrmTrustSelect", [](QWidget* parent) -> QWidget* {
        return new core::TPlaceholderWindow("TfrmTrustSelect", parent, {}, nullptr);
    });
    core::RegisterWindowClass("TfrmReview", [](QWidget* parent) -> QWidget* {
        return new core::TPlaceholderWindow("TfrmReview", parent, {}, nullptr);
    });
    core::RegisterWindowClass("TfrmInpuVend", [](QWidget* parent) -> QWidget* {
        auto* w = new core::TPlaceholderWindow("TfrmInpuVend", parent, {},
                                               &core::commandHost().OpenFlag(core::SingleWindow::VendorEditor));
        w->setWindowFlags(Qt::Window);
        return w;
    });
    // The servicing and trust accounts' report dialogs and the escrow analysis windows.
    for (const char* c : {"TDlgServDailyCash", "TDlgServBankRec", "TfrmBalCkReg", "TDlgDepoSlip",
                          "TfrmEscrowedAccounts", "TfrmEscrowedDetails", "TfrmImpoundStatement", "TDlgVendorTrans",
                          "TDlgDailyCash", "TDlgBankRec", "TDlgBorrLedger", "TDlgBorrBalance", "TDlgInvLedger",
                          "TDlgInvBalance", "TfrmEscBal", "TfrmGenLedger", "TfrmBalTrAcct"})
        core::RegisterWindowClass(c, [c](QWidget* parent) -> QWidget* {
            // c is captured by value: the loop variable is gone when the factory runs, while the
            // string literal it points to lives as long as the program.
            return new core::TPlaceholderWindow(c, parent, {}, nullptr);
        });
    // The ACH export.
    core::RegisterWindowClass("TDlgACHExport", [](QWidget* parent) -> QWidget* {
        return new core::TPlaceholderWindow("TDlgACHExport", parent, {}, nullptr);
    });
    // The check run's pre-check report and zero-payment entries.
    for (const char* c : {"TDlgPreCheck", "TfrmZeroCheck"})
        core::RegisterWindowClass(c, [c](QWidget* parent) -> QWidget* {
            return new core::TPlaceholderWindow(c, parent, {}, nullptr);
        });
    // The T5 and the regulatory period reports.
    for (const char* c : {"TFrmT5", "TfrmThreshold", "TfrmNMLS", "TfrmInv_Questionnaire"})
        core::RegisterWindowClass(c, [c](QWidget* parent) -> QWidget* {
            return new core::TPlaceholderWindow(c, parent, {}, nullptr);
        });
    // The incremental funding and credit-line dialogs and the yield report.
    for (const char* c : {"TDlgBorrIncFund", "TDlgBorrHelocFund", "TDlgNewIncFund", "TfrmIncrList", "TDlgIncFundDist",
                          "TdlgYieldRpt"})
        core::RegisterWindowClass(c, [c](QWidget* parent) -> QWidget* {
            return new core::TPlaceholderWindow(c, parent, {}, nullptr);
        });
    // The payment journal, the investor payment history and the investment breakdown.
    for (const char* c : {"TDlgPmtJournal", "TDlgInvPmtHis", "TDlgInveBrkD"})
        core::RegisterWindowClass(c, [c](QWidget* parent) -> QWidget* {
            return new core::TPlaceholderWindow(c, parent, {}, nullptr);
        });
    // The lender statement and the investor and servicing report dialogs.
    for (const char* c : {"TDlgInveStmt", "TDlgDirectDeposit", "TDlgFeesColl", "TDlgInvePort", "TDlgShareRpt",
                          "TDlgInvList", "TDlgEscDepoSlip", "TfrmBorrAssessment", "TfrmSubServ"})
        core::RegisterWindowClass(c, [c](QWidget* parent) -> QWidget* {
            return new core::TPlaceholderWindow(c, parent, {}, nullptr);
        });
    // The windows that need neither a flag nor a current value. A name missing both here and in
    // the program's placeholder list would make the Placeholders test fail for any menu row that
    // targets it.
    for (const char* name : {"TfrmDocPrep", "TfrmDocMaint", "TfrmWptable", "TfrmPmtCalc", "TfrmAmortization",
                             "TfrmDBD", "TfrmStatements", "TfrmReceipt", "TUtilPrimePlus", "TfrmInventory",
                             "TfrmAcctLinkExp", "TDlgInve1099", "TDlgCoupon", "TfrmMainCoupon", "TDlgActStat",
                             "TfrmBorrInvAmort", "TDlgBorr1098", "TDlg1099", "TDlgActList", "TDlgPipeLine", "TDlgTickler", "TDlgLabelPrint",
                             "TDlgBorrPmtHis", "TDlgBalloon", "TDlgInitLetter", "TdlgPaymDue", "TDlgSignPage",
                             "TDlgUnapplied", "TfrmCalyxIn", "TDlgLoanStat", "TDlgLStat852", "Tfrm856", "TDlgBorrOutBal", "TDlgLoanBal",
                             "TDlgBankPort", "TDlgBorrLedgerCard", "TDlgDelinquent", "TDlgAging", "TdlgExportImport",
                             "TDlgDeliLett", "TDlgOnDemand"})
        core::RegisterWindowClass(name, [name](QWidget* parent) -> QWidget* {
            return new core::TPlaceholderWindow(name, parent, {}, nullptr);
        });
    return true;
}();

// ---- the menu as it must be, written out independently of the program's table ------------
// kind: M modal, S single-instance child, N a new non-modal window, C created without being
// shown, X the command's own steps (tested one by one below), - no window.
struct Row {
    // The parts are separated by " > ". A caption's own blanks count: "Delinquency " ends in one,
    // so the paths below it show two blanks before the ">".
    const char* path;    // captions from the menu bar, without accelerator marks
    // Looked up with findChild, as a QMenu or a QAction, so it has to be unique within the main
    // window.
    const char* name;    // object name
    // Empty when the command opens no window of its own. A row of kind '-' may still name a
    // target, as the disabled sub-servicing item does; the Placeholders test then asks for that
    // class too.
    const char* target;  // window class
    // Words separated by blanks. After a picker's name, "+New" means that the current choice is
    // dropped and asked for again, and "+Add" that the picker shows its Add button. Password and
    // level words stand in the order they are tested.
    const char* gates;   // in order
    // Decides which tests use the row: M, S, N and C are opened by the common loop, X and '-' are
    // skipped there. The gate test goes by the gates column and takes in X rows as well.
    char kind;
};

// A new menu item needs a row here as well, since the set of names is compared both ways. A gate
// may be spelled only with words the gate test knows; any other word ends that test with a
// failure.
const Row kTree[] = {
    {"File", "File1", "", "", '-'},
    {"File > Exit", "Exit1", "", "", '-'},
    {"Edit", "Edit1", "", "", '-'},
    {"Edit > Borrower", "Borrower1", "TfrmInpuBorr", "Lock Borrower+Add", 'S'},
    {"Edit > Investor", "Investor1", "TfrmInveInp2", "Lock Investor+Add", 'S'},
    {"Edit > Cut", "Cut1", "", "", '-'},
    {"Edit > Copy", "Copy1", "", "", '-'},
    {"Edit > Paste", "Paste1", "", "", '-'},
    {"Docs", "Docs1", "", "", '-'},
    {"Docs > Create Borrower Docs", "CreateDocuments1", "TfrmDocPrep", "Lock Writable AskBorrower Borrower", 'M'},
    {"Docs > Create Investor Docs", "CreateInvestorDocs1", "TfrmDocPrep", "Lock AskInvestor Investor", 'M'},
    {"Docs > Maintain Docs", "DocMaintenance1", "TfrmDocMaint", "", 'M'},
    {"Docs > Reports", "Reports1", "", "", '-'},
    {"Docs > Reports > Borrower Listing", "BorrowerListing1", "TDlgActList", "", 'M'},
    {"Docs > Reports > Investor Listing", "InvestorListing1", "TDlgInvList", "", 'M'},
    {"Docs > Reports > Status", "Status1", "TDlgActStat", "", 'M'},
    {"Docs > Reports > Loans by Status", "Pipeline1", "TDlgPipeLine", "", 'M'},
    {"Docs > Reports > Tickler", "Tickler1", "TDlgTickler", "", 'M'},
    {"Docs > Reports > Labels", "Labels1", "TDlgLabelPrint", "", 'M'},
    {"Docs > Reports > Statistics", "Statistics1", "TDlgLoanStat", "", 'M'},
    {"Docs > Reports > Signature Page", "SignaturePage1", "TDlgSignPage", "Borrower+New", 'C'},
    {"Docs > Reports > Doc Prep Variables", "DocPrepVariables1", "TfrmWptable", "", 'M'},
    {"Docs > CA DRE", "mnuCaDreDp", "", "", '-'},
    {"Docs > CA DRE > Loan Status / 881", "LoanStatus8811", "TDlgLoanStat", "", 'M'},
    {"Docs > CA DRE > Multi-lender / 852", "Multilender8521", "TDlgLStat852", "", 'M'},
    {"Docs > CA DRE > Threshold Broker", "ThresholdBroker", "TfrmThreshold", "", 'M'},
    {"Docs > CA DRE > Investor Questionnaire", "InvestorQuestionnaire1", "TfrmInv_Questionnaire", "", 'M'},
    {"Servicing", "Servicing1", "", "", '-'},
    {"Servicing > Receipts", "Receipts1", "", "", '-'},
    {"Servicing > Receipts > Log Payments", "Payment1", "TfrmServPaym", "Lock Borrower", 'M'},
    {"Servicing > Receipts > Deposit Slip", "DepositSlip1", "TDlgDepoSlip", "", 'M'},
    {"Servicing > Receipts > Payment Due", "PaymentDue1", "TdlgPaymDue", "", 'M'},
    {"Servicing > Disbursements", "Disbursements1", "", "", '-'},
    {"Servicing > Disbursements > Payment Journal", "PaymentJournal1", "TDlgPmtJournal", "", 'M'},
    {"Servicing > Disbursements > Pre-Check Report", "PreCheckReport1", "TDlgPreCheck", "", 'M'},
    {"Servicing > Disbursements > Print Checks", "PrintChecks1", "TfrmPrintCheck", "CheckPw Pending Level3", 'X'},
    {"Servicing > Disbursements > Check Adjustment", "CheckAdjustment1", "TfrmAdjustment", "Lock Investor+Add", 'S'},
    {"Servicing > Disbursements > Deposit Letter", "DepositLetter1", "TDlgDirectDeposit", "", 'M'},
    {"Servicing > Disbursements > Balance Checkbook", "BalanceCheckbook1", "TfrmBalCkReg", "", 'X'},
    {"Servicing > Disbursements > ACH", "ACHExport1", "TDlgACHExport", "Level3 CheckPw", 'M'},
    {"Servicing > Borrower", "Borrower2", "", "", '-'},
    {"Servicing > Borrower > Account Listing", "AccountListing1", "TDlgActList", "", 'M'},
    {"Servicing > Borrower > Account Status", "AccountStatus1", "TDlgActStat", "", 'M'},
    {"Servicing > Borrower > Loans by Status", "Pipeline2", "TDlgPipeLine", "", 'M'},
    {"Servicing > Borrower > Payment History", "PaymentHistory1", "TDlgBorrPmtHis", "", 'M'},
    {"Servicing > Borrower > Outstanding Balance", "OutstandingBalance1", "TDlgBorrOutBal", "", 'M'},
    {"Servicing > Borrower > Loan Balance", "LoanBalance1", "TDlgLoanBal", "", 'M'},
    {"Servicing > Borrower > Yield Report", "YieldReport1", "TdlgYieldRpt", "", 'M'},
    {"Servicing > Borrower > Ledger Cards", "LedgerCards1", "TDlgBorrLedgerCard", "", 'M'},
    {"Servicing > Borrower > First Payment Letter", "FirstPaymentLetter1", "TDlgInitLetter", "Borrower+New", 'M'},
    {"Servicing > Borrower > Statement", "Statement3", "TfrmStatements", "", 'M'},
    {"Servicing > Borrower > Coupons", "Coupons1", "TDlgCoupon", "", 'X'},
    {"Servicing > Borrower > Mailing Labels", "BorrowerLabels1", "TDlgLabelPrint", "", 'M'},
    {"Servicing > Borrower > Delinquency ", "Delinquency1", "", "", '-'},
    {"Servicing > Borrower > Delinquency  > Report", "DelinquencyReport1", "TDlgDelinquent", "", 'M'},
    {"Servicing > Borrower > Delinquency  > Aging", "Aging1", "TDlgAging", "", 'M'},
    {"Servicing > Borrower > Delinquency  > Letter", "DelinquencyLetter1", "TDlgDeliLett", "", 'M'},
    {"Servicing > Borrower > Borrower 1098s", "Borrower1098s1", "TDlgBorr1098", "", 'M'},
    {"Servicing > Borrower > Request for Demand", "RequestforDemand1", "TDlgOnDemand", "Borrower+New", 'M'},
    {"Servicing > Borrower > Balloon Notice", "BalloonNotice1", "TDlgBalloon", "", 'M'},
    {"Servicing > Borrower > Unapplied Report", "UnappliedReport1", "TDlgUnapplied", "", 'M'},
    {"Servicing > Borrower > Incremental Funding", "IncrementalFunding1", "", "", '-'},
    {"Servicing > Borrower > Incremental Funding > Open Funding", "OpenFunding1", "TfrmIncrList", "", 'M'},
    {"Servicing > Borrower > Incremental Funding > Interest Due", "InterestDue1", "TDlgBorrIncFund", "", 'M'},
    {"Servicing > Borrower > Incremental Funding > Statement", "IncrStatement1", "TDlgBorrIncFund", "", 'M'},
    {"Servicing > Borrower > Incremental Funding > New Fundings", "NewFundings1", "TDlgNewIncFund", "", 'M'},
    {"Servicing > Borrower > Incremental Funding > Distribution", "Distribution1", "TDlgIncFundDist", "", 'M'},
    {"Servicing > Borrower > HELOC", "HELOC1", "", "", '-'},
    {"Servicing > Borrower > HELOC > Open Funding", "OpenFunding2", "TfrmIncrList", "", 'M'},
    {"Servicing > Borrower > HELOC > Interest Due", "InterestDue2", "TDlgBorrHelocFund", "", 'M'},
    {"Servicing > Borrower > HELOC > Statement", "HelocStatement1", "TDlgBorrHelocFund", "", 'M'},
    {"Servicing > Borrower > HELOC > New Fundings", "NewFundings2", "TDlgNewIncFund", "", 'M'},
    {"Servicing > Borrower > Amortization Schedule", "AmortizationSchedule2", "TfrmBorrInvAmort", "Borrower+New",
     'M'},
    {"Servicing > Borrower > Investor Assessments", "InvestorAssessments1", "TfrmBorrAssessment", "Borrower+New",
     'M'},
    {"Servicing > Investor", "Investor2", "", "", '-'},
    {"Servicing > Investor > Investor Listing", "InvestorListing2", "TDlgInvList", "", 'M'},
    {"Servicing > Investor > Payment History", "InvPaymentHistory1", "TDlgInvPmtHis", "", 'M'},
    {"Servicing > Investor > Portfolio", "Portfolio1", "TDlgInvePort", "Investor+New+Add", 'M'},
    {"Servicing > Investor > Share Report", "ShareReport1", "TDlgShareRpt", "", 'M'},
    {"Servicing > Investor > Investor 1099s", "Investor1099s1", "TDlgInve1099", "", 'M'},
    {"Servicing > Investor > Canadian T5", "CanadianT5", "TFrmT5", "", 'M'},
    {"Servicing > Investor > Mailing Labels", "MailingLabel1", "TDlgLabelPrint", "", 'M'},
    {"Servicing > Investor > Lender Statement", "LenderStatement1", "TDlgInveStmt", "", 'M'},
    {"Servicing > Investor > Investment Breakdown", "InvestmentBreakdown1", "TDlgInveBrkD", "Investor+New", 'M'},
    {"Servicing > Reports", "Reports2", "", "", '-'},
    {"Servicing > Reports > Daily Cash", "DailyCash1", "TDlgServDailyCash", "", 'M'},
    {"Servicing > Reports > Bank Reconciliation", "BankReconciliation1", "TDlgServBankRec", "", 'M'},
    {"Servicing > Reports > Fees Collected", "FeesCollected1", "TDlgFeesColl", "", 'M'},
    {"Servicing > Reports > Tickler", "Tickler2", "TDlgTickler", "", 'M'},
    {"Servicing > Reports > Bank Portfolio", "BankPortfolio1", "TDlgBankPort", "", 'M'},
    {"Servicing > Reports > NMLS Call Report", "NMLSReport1", "TfrmNMLS", "", 'M'},
    {"Servicing > Reports > Sub Servicng Reports", "SubServicingReports1", "TfrmSubServ", "", '-'},
    {"Servicing > CA DRE", "mnuCaDreLS", "", "", '-'},
    {"Servicing > CA DRE > Loan Status / 881", "N881Report1", "TDlgLoanStat", "", 'M'},
    {"Servicing > CA DRE > Multi-lender / 852", "N852Report1", "TDlgLStat852", "", 'M'},
    {"Servicing > CA DRE > Threshold Broker", "ThresholdBroker1", "TfrmThreshold", "", 'M'},
    {"Servicing > CA DRE > Investor Questionnaire", "InvestorQuestionnaire2", "TfrmInv_Questionnaire", "", 'M'},
    {"Escrow", "Escrow1", "", "", '-'},
    {"Escrow > Choose Bank Account", "ChooseBankAccount1", "TfrmTrustSelect", "Lock", 'M'},
    {"Escrow > Checks/Deposits", "ChecksDeposits1", "", "", '-'},
    {"Escrow > Checks/Deposits > Deposit Slip", "EscrowDepositSlip1", "TDlgEscDepoSlip", "", 'M'},
    {"Escrow > Checks/Deposits > Review Entries", "ReviewEntries1", "TfrmReview", "", 'M'},
    {"Escrow > Checks/Deposits > Balance Check Books", "BalanceCheckBooks1", "TfrmBalTrAcct", "", 'M'},
    {"Escrow > Vendor", "Vendor1", "", "", '-'},
    {"Escrow > Vendor > Input", "InputVendor", "TfrmInpuVend", "Vendor+Add", 'S'},
    {"Escrow > Vendor > Listing", "Listing1", "", "", 'X'},
    {"Escrow > Vendor > 1099s", "N1099s1", "TDlg1099", "", 'M'},
    {"Escrow > Vendor > Vendor Transactions", "VendorTransactions1", "TDlgVendorTrans", "", 'M'},
    {"Escrow > Reports", "Reports3", "", "", '-'},
    {"Escrow > Reports > Daily Cash", "DailyCash2", "TDlgDailyCash", "", 'M'},
    {"Escrow > Reports > Bank Reconciliation Report", "BankReconciliationReport1", "TDlgBankRec", "", 'M'},
    {"Escrow > Reports > Borrower Ledger", "BorrowerLedger1", "TDlgBorrLedger", "", 'M'},
    {"Escrow > Reports > Borrower Balance", "BorrowerBalance1", "TDlgBorrBalance", "", 'M'},
    {"Escrow > Reports > Investor Ledger", "InvestorLedger1", "TDlgInvLedger", "", 'M'},
    {"Escrow > Reports > Investor Balance", "InvestorBalance1", "TDlgInvBalance", "", 'M'},
    {"Escrow > Reports > Account Balances", "AccountBalances1", "TfrmEscBal", "", 'M'},
    {"Escrow > Reports > DRE Form 856", "DRE856Report1", "Tfrm856", "", 'M'},
    {"Escrow > Reports > General Ledger Report", "GeneralLedgerReport1", "TfrmGenLedger", "", 'M'},
    {"Escrow > Escrow Analysis", "EscrowAnalysis1", "", "", '-'},
    {"Escrow > Escrow Analysis > Escrowed Accounts", "EscrowedAccounts1", "TfrmEscrowedAccounts", "", 'M'},
    {"Escrow > Escrow Analysis > Statements", "EscrowStatement2", "TfrmEscrowedDetails", "", 'M'},
    {"Escrow > Escrow Analysis > Analysis Report", "EscrowAnalysis3", "TfrmImpoundStatement", "", 'M'},
    {"Utilities", "Utilities1", "", "", '-'},
    {"Utilities > Logoff All Users", "ResetPassword1", "TfrmReset", "", 'X'},
    {"Utilities > Backup", "Backup1", "TfrmBackup", "", 'X'},
    {"Utilities > Restore", "Restore1", "TfrmBackup", "MasterPw Level5", 'X'},
    {"Utilities > Setup", "Setup1", "TFrmSetup", "MasterPw Level5", 'M'},
    {"Utilities > Index", "Index1", "TIndexDlg", "", 'X'},
    {"Utilities > Custom Reports", "CustomReports1", "TfrmReporter", "", 'M'},
    {"Utilities > Payment Calculator", "PaymentCalculator1", "TfrmPmtCalc", "", 'M'},
    {"Utilities > Amortization Schedule", "AmortizationSchedule1", "TfrmAmortization", "", 'M'},
    {"Utilities > Calculator", "Calculator1", "", "", '-'},
    {"Utilities > Tasks", "Tasks1", "TfrmTasks", "", 'S'},
    {"Utilities > Import/Export an Account", "ExportImportAccount1", "TdlgExportImport", "Level4", 'X'},
    {"Utilities > Update Web Data", "UpdateWebData1", "", "", '-'},
    {"Utilities > Import Other Data", "ImportCalyxPointData1", "TfrmCalyxIn", "", 'M'},
    {"Utilities > Accounting Link", "ExporttoAccounting1", "TfrmAcctLinkExp", "", 'M'},
    {"Utilities > Change an Account", "ChangeAccount1", "TfrmChangeAcct", "CloseEditors MasterPw Level4", 'X'},
    {"Utilities > Delete an Account", "DeleteAccount1", "TfrmDeleteAcct", "CloseEditors MasterPw Level4", 'X'},
    {"Utilities > Days Between Date", "DaysBetweenDate1", "TfrmDBD", "", 'M'},
    {"Utilities > Copy Investor", "CopyInvestor1", "TfrmCopyInv", "", 'M'},
    {"Utilities > Set Adjustable Rates", "UtilPrimePlus1", "TUtilPrimePlus", "", 'M'},
    {"Utilities > Audit Log Report", "AuditLogReport1", "TfrmAuditRpt", "", 'M'},
    {"Utilities > Inventory", "Inventory1", "TfrmInventory", "", 'N'},
    {"Utilities > Update Database", "UpdateDatabase1", "", "", '-'},
    {"Window", "Window1", "", "", '-'},
    {"Window > Cascade", "Cascade1", "", "", '-'},
    {"Window > Tile", "Tile1", "", "", '-'},
    {"Window > Close All", "CloseAll1", "", "", '-'},
    {"Help", "Help1", "", "", '-'},
    {"Help > User Manual", "UserManual1", "", "", '-'},
    {"Help > Support", "Support1", "", "", '-'},
    {"Help > What's New", "WhatsNew1", "", "", '-'},
    {"Help > About", "About1", "", "", '-'},
};

// Items that do not show, or show disabled, before the start-up applies the options.
const std::set<std::string> kHiddenAtFirst = {"mnuCaDreDp", "mnuCaDreLS", "CanadianT5", "UtilPrimePlus1",
                                              "Inventory1"};
// The first entry is a whole menu: while Reports1 is disabled its items cannot be reached, though
// each of them counts as enabled on its own.
const std::set<std::string> kDisabledAtFirst = {"Reports1", "ACHExport1", "SubServicingReports1"};

// Cuts at each separator and keeps empty parts. "File > Exit" is found at 4, gives "File", goes on
// at 4 + 3 = 7 and ends with "Exit". The separator must not be empty, because its length is what
// moves the search on.
std::vector<std::string> split(const std::string& text, const std::string& sep)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(sep, start);
        // Without a further separator the rest of the text is the last part, so even a text with
        // no separator gives one part.
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return parts;
        start = at + sep.size();
    }
}

// Reads by white space, so an empty gates text gives an empty vector and the row has no gate to
// fail.
std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Drops the accelerator marks, so that captions can be compared with the paths in kTree, which are
// written without them.
std::string plain(const QString& caption)
{
    QString c = caption;
    c.remove(QLatin1Char('&'));
    return c.toStdString();
}

// ---- the data module on a fixture data folder, with a count of the tests the gates run ------
class CountingHost : public core::CommandHost {
public:
    // Not const, as the host it returns can change data. The const overrides therefore call
    // core::dataModuleHost() or read Data directly instead of going through real().
    core::CommandHost& real() { return core::dataModuleHost(); }
    bool CheckTableLocks() override
    {
        // Counted before the real test runs, so a refused lock counts as well. The gate test
        // relies on that when it makes the lock itself fail.
        ++lockTests;
        return real().CheckTableLocks();
    }
    // Reads the global data module at each call, so a test can change the level between two
    // commands and the next gate sees it.
    int UserLevel() const override { return Data->UserLevel; }
    bool ReadOnlyUser() const override { return Data->ReadOnlyUser; }
    bool ChecksPending() override
    {
        ++pendingTests;
        return real().ChecksPending();
    }
    std::string& CurAccount() override { return real().CurAccount(); }
    std::string& CurInvestor() override { return real().CurInvestor(); }
    std::string& CurVendor() override { return real().CurVendor(); }
    bool& VendorAdded() override { return real().VendorAdded(); }
    bool& InvestorDocs() override { return real().InvestorDocs(); }
    bool& AccountExportMode() override { return real().AccountExportMode(); }
    bool& OpenFlag(core::SingleWindow w) override { return real().OpenFlag(w); }
    const core::OptionStrings& Options() const override { return Data->Options; }
    bool IniSwitch(std::string_view s) const override { return core::dataModuleHost().IniSwitch(s); }
    std::string CompanyName() const override { return Data->CompanyName; }
    std::string CompanyField(const char* f) override { return real().CompanyField(f); }
    void SettlePendingEdits(const std::vector<std::string>& components) override
    {
        real().SettlePendingEdits(components);
    }
    std::string DataFolder() const override { return core::dataModuleHost().DataFolder(); }

    // Both counters go back to zero when freshData assigns a new CountingHost.
    int lockTests = 0;
    int pendingTests = 0;
};

// The main window over a fresh data folder, a runner that answers every modal window, and a
// log of the windows the commands create.
class MainMenuTest : public ::testing::Test {
protected:
    // The order counts: the settings file, the hooks and the data module stand before the main
    // window is built, so the window finds the test's surroundings and not the real ones.
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs without
        // its temporary folder.
        ASSERT_TRUE(dir.isValid());
        // The settings go to a file in the temporary folder; the tests neither read nor change
        // those of the person running them, and each starts with no program or address set.
        core::settings::UseFile(dir.filePath(QStringLiteral("settings.ini")).toStdString());
        // Modal windows are answered by answer() without waiting for anybody. The password dialogs
        // do not show up in its log; they are scripted through modals.
        core::setModalRunner([this](QDialog& d) { return answer(d); });
        // Notes the class of each window a command creates, shown or not. That is how a window of
        // kind C, which is not displayed, can still be checked.
        core::setWindowObserver([this](QWidget& w) { created.push_back(core::WindowClassOf(&w)); });
        // Counts the request instead of ending the program, which would take the test run with it.
        core::setEndProgramHandler([this] { ++programEnds; });
        freshData();
        w = std::make_unique<TfrmMain>();
    }
    void TearDown() override
    {
        // The window goes first because it works on the data module, then the data module because
        // its tables lie in the folder, and the folder last.
        w.reset();
        data.reset();
        folder.reset();
        // The hooks hold this fixture's address and the host is a member of it, so they have to be
        // taken back before the fixture is destroyed; otherwise the next test would call into
        // freed memory.
        core::setModalRunner(nullptr);
        core::setWindowObserver(nullptr);
        core::setEndProgramHandler(nullptr);
        core::setCommandHost(nullptr);
        core::settings::UseFile({});
    }

    // A new data folder and data module: a logged-on level-5 user, nothing current.
    void freshData()
    {
        // The old data module is dropped before its folder is replaced, so that no table is still
        // attached to files that are being removed.
        data.reset();
        folder = std::make_unique<qvtest::FixtureFolder>();
        qvtest::UseDataFolder(*folder);
        data = std::make_unique<TData>();
        data->Connect(folder->path());
        // The user is set directly, with no logon. Level 5 passes each level gate, so a test that
        // wants a refusal lowers it.
        data->UserName = "ADMIN";
        data->UserLevel = 5;
        data->CompanyName = "First Lending";
        // Assigning a new host sets the counters back to 0 while its address stays the same.
        host = CountingHost{};
        core::setCommandHost(&host);
    }

    // A table that cannot be opened, as while account maintenance holds it.
    void breakATable() { folder->writeFile("SERVFILE.DBF", "not a table"); }
    // One row in CHK_FILE is enough for the pending gate to pass.
    void addPendingCheck() { folder->addRow("CHK_FILE", {{"INV_NUM", "I1"}, {"ACCOUNT", "1001"}}); }
    // The options are letters read by position, counted from 0. Tests fill up with blanks to reach
    // a position: nine blanks and "Z" put the Z at index 9.
    void setOptions(const std::string& defPpp2) { data->Options.assign(defPpp2, {}); }
    // Returns the flag itself and not a copy, so a test can also set it to pretend that a window
    // is open.
    bool& flag(core::SingleWindow which) { return host.OpenFlag(which); }

    // Stands in for the user at a modal window: logs its class, lets a picker choose or add what
    // the test has prepared, and gives any other window its prepared result. Whatever is not
    // prepared counts as cancelled.
    int answer(QDialog& d)
    {
        const std::string cls = core::WindowClassOf(&d);
        shown.push_back(cls);
        if (auto* picker = qobject_cast<core::TPlaceholderPicker*>(&d)) {
            // A picker built elsewhere learns from the property whether it shows its Add button.
            const QVariant showAdd = d.property("ShowAdd");
            // The property wins where it is set, since the command sets it after the picker was
            // made. An invalid value means that it was not set, and the picker's own state is
            // used.
            pickerAddShown[cls] = showAdd.isValid() ? showAdd.toBool() : picker->addShown();
            // A class without an entry and an entry with an empty text both mean Cancel.
            const auto it = pickerAnswers.find(cls);
            if (it == pickerAnswers.end() || it->second.empty())
                return core::mrCancel;
            // rfind with position 0 can match only at the start, so it tests for the prefix.
            // "add:V9" adds V9, while "V300" is chosen as an existing key.
            if (it->second.rfind("add:", 0) == 0)
                picker->add(it->second.substr(4));
            else
                picker->choose(it->second);
            // The result comes from the picker and not from the script, because the picker may
            // refuse, for example an Add where no Add button is shown.
            return picker->result();
        }
        const auto it = results.find(cls);
        return it == results.end() ? core::mrCancel : it->second;
    }

    // A disabled action does not run when triggered, so tests of items that start disabled enable
    // them first. The ASSERT leaves this helper only; the calling test goes on and fails at its
    // next check.
    void trigger(const char* name)
    {
        QAction* a = w->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }

    // A submenu's object name belongs to the QMenu, while its caption and state are held by the
    // menu's own action. Menus are therefore tried first and their menuAction() returned.
    QAction* actionOf(const std::string& name) const
    {
        if (auto* m = w->findChild<QMenu*>(QString::fromStdString(name)))
            return m->menuAction();
        return w->findChild<QAction*>(QString::fromStdString(name));
    }

    // Keys that differ from the ones the tests set by hand, such as A1 or I1, so a check can tell
    // a new choice from a kept one.
    void allPickersChoose()
    {
        pickerAnswers = {{"TfrmActive", "A100"}, {"TfrmActiveI", "I200"}, {"TfrmActiveV", "V300"}};
    }

    QTemporaryDir dir;
    std::unique_ptr<qvtest::FixtureFolder> folder;
    std::unique_ptr<TData> data;
    qvtest::ModalScript modals;
    CountingHost host;
    std::unique_ptr<TfrmMain> w;
    std::map<std::string, std::string> pickerAnswers;  // class -> key to choose, "add:key", "" cancel
    // What the last picker of each class showed. An entry exists only once such a picker has run.
    std::map<std::string, bool> pickerAddShown;
    std::map<std::string, int> results;  // modal result per class (default mrCancel)
    std::vector<std::string> shown;      // modal windows in the order they were shown
    // Also holds the pickers and the windows that are not modal, so its last entry is the window
    // the command was for.
    std::vector<std::string> created;    // every window the commands created
    int programEnds = 0;
};

// ---- the tree ---------------------------------------------------------------------------------

TEST_F(MainMenuTest, EveryItemStandsUnderItsMenuWithItsCaptionAndNothingElseIs)
{
    // Collects the names of the table while its rows are checked; the comparison at the end then
    // finds items missing on either side.
    std::set<std::string> expected;
    for (const Row& r : kTree) {
        expected.insert(r.name);
        const std::vector<std::string> path = split(r.path, " > ");
        QAction* a = actionOf(r.name);
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_EQ(plain(a->text()), path.back()) << r.name;
        // Walk up through the menus that hold it.
        QAction* item = a;
        // Goes from the item's own menu up to the menu bar. For three parts i starts at 2, and the
        // body sees 1 and then 0. For a single part the body does not run, and the item must stand
        // in the menu bar itself. Testing before the decrement keeps the unsigned index from being
        // used below zero.
        for (std::size_t i = path.size() - 1; i-- > 0;) {
            QMenu* holder = nullptr;
            // An action does not name the menu that lists it, so all menus are searched for it.
            for (QMenu* m : w->findChildren<QMenu*>())
                if (m->actions().contains(item))
                    holder = m;
            ASSERT_NE(holder, nullptr) << r.name;
            EXPECT_EQ(plain(holder->title()), path[i]) << r.name;
            // The next round looks for the menu that holds this menu, through the action that
            // stands for it there.
            item = holder->menuAction();
        }
        EXPECT_TRUE(w->menuBar()->actions().contains(item)) << r.name;
    }
    // No item beyond the tree.
    std::set<std::string> present;
    // A std::function because a lambda cannot call itself by its own name. A submenu is entered
    // under the name of its QMenu, the same name kTree uses for it.
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu()) {
                present.insert(a->menu()->objectName().toStdString());
                walk(a->menu());
            } else {
                present.insert(a->objectName().toStdString());
            }
        }
    };
    for (QAction* top : w->menuBar()->actions()) {
        present.insert(top->menu()->objectName().toStdString());
        walk(top->menu());
    }
    // Equality works both ways: a row without an item and an item without a row both fail here.
    EXPECT_EQ(present, expected);
}

TEST_F(MainMenuTest, AcceleratorMarksAreExactWhereTheyAreGiven)
{
    // The rows of kTree are compared without marks, so the exact place of a mark is checked for
    // these items alone.
    const std::map<std::string, std::string> given = {
        {"CreateDocuments1", "Create &Borrower Docs"}, {"CreateInvestorDocs1", "Create &Investor Docs"},
        {"DocMaintenance1", "&Maintain Docs"},         {"Reports1", "&Reports"},
        {"Payment1", "&Log Payments"},                 {"PrintChecks1", "Print &Checks"},
        {"DepositLetter1", "Deposit &Letter"},         {"PaymentDue1", "Payment &Due"},
        {"AccountListing1", "&Account Listing"},       {"Delinquency1", "Delin&quency "},
        {"Borrower1098s1", "Borrower 109&8s"},         {"LoanBalance1", "Loa&n Balance"},
        {"Portfolio1", "P&ortfolio"},                  {"Investor1099s1", "Investor 10&99s"},
        {"MailingLabel1", "Mailing &Labels"},          {"BankPortfolio1", "Bank &Portfolio"},
        {"ChooseBankAccount1", "Choose &Bank Account"}, {"ChecksDeposits1", "&Checks/Deposits"},
        {"ReviewEntries1", "Review &Entries"},         {"Vendor1", "Ven&dor"},
        {"N1099s1", "10&99s"},                         {"VendorTransactions1", "Vendor &Transactions"},
        {"InvestorBalance1", "In&vestor Balance"},     {"ResetPassword1", "&Logoff All Users"},
        {"ChangeAccount1", "Chan&ge an Account"},      {"DeleteAccount1", "&Delete an Account"},
        {"ExportImportAccount1", "&Import/Export an Account"}, {"IncrementalFunding1", "&Incremental Funding"},
    };
    for (const auto& [name, caption] : given)
        EXPECT_EQ(actionOf(name)->text().toStdString(), caption) << name;
    // Within one menu no two items share a mark.
    for (QMenu* m : w->findChildren<QMenu*>()) {
        // A new map per menu: the same letter may serve in different menus, because the keys work
        // within the open one.
        std::map<QChar, QString> marks;
        for (QAction* a : m->actions()) {
            const QString t = a->text();
            const int at = t.indexOf(QLatin1Char('&'));
            // Passes over separators, captions without a mark and a mark at the very end, where
            // there is no letter to read.
            if (a->isSeparator() || at < 0 || at + 1 >= t.size())
                continue;
            // Compared in lower case, as the keyboard does not tell "&L" from "&l" when a menu is
            // open.
            const QChar c = t[at + 1].toLower();
            EXPECT_FALSE(marks.count(c)) << m->objectName().toStdString() << ": " << t.toStdString() << " and "
                                         << marks[c].toStdString();
            marks[c] = t;
        }
    }
}

TEST_F(MainMenuTest, ShowsAndEnablesItemsAsTheStartUpFindsThem)
{
    for (const Row& r : kTree) {
        QAction* a = actionOf(r.name);
        // A QAction keeps its own visible state, so this can be checked although the main window
        // is not shown.
        EXPECT_EQ(a->isVisible(), !kHiddenAtFirst.count(r.name)) << r.name;
        // A hidden item cannot be triggered either.
        EXPECT_EQ(a->isEnabled(), !kDisabledAtFirst.count(r.name) && !kHiddenAtFirst.count(r.name)) << r.name;
    }
    // The members have to point to the same objects that are found by name, as the start-up code
    // reaches the items through them.
    EXPECT_EQ(w->Reports1, w->findChild<QMenu*>("Reports1"));
    EXPECT_EQ(w->ACHExport1, actionOf("ACHExport1"));
    EXPECT_EQ(w->CanadianT5, actionOf("CanadianT5"));
    EXPECT_EQ(w->Inventory1, actionOf("Inventory1"));
}

TEST_F(MainMenuTest, AfterStartUpTheOptionLettersDecideTheRest)
{
    // Canadian and Californian features on, nothing else.
    std::string options(40, ' ');
    // Positions count from 0, so this is the second letter and the next one the twentieth. The
    // rest stay blank, which leaves those options off.
    options[1] = 'Y';
    options[19] = 'Y';
    folder->setCompany({{"DEF_PPP2", options}});
    folder->addUser("ADMIN", 5, "SECRET");
    qvtest::typeLogon(modals, "ADMIN", "SECRET");
    // Takes the counting host away, so the start-up runs without the test's double in between.
    core::setCommandHost(nullptr);
    ASSERT_EQ(w->FormCreate(), TfrmMain::StartupResult::Ready);
    // Compared with the state before start-up, the T5 item and the servicing CA DRE menu now show,
    // and the payment calculator and amortization items have gone. The CA DRE menu under Docs
    // stays hidden.
    const std::set<std::string> hidden = {"mnuCaDreDp", "PaymentCalculator1", "AmortizationSchedule1",
                                          "UtilPrimePlus1", "Inventory1"};
    for (const Row& r : kTree) {
        QAction* a = actionOf(r.name);
        EXPECT_EQ(a->isVisible(), !hidden.count(r.name)) << r.name;
        // Reports1 and ACHExport1, both disabled at first, have to be enabled by now; of the three
        // only the sub-servicing item stays disabled.
        EXPECT_EQ(a->isEnabled(), !hidden.count(r.name) && std::string(r.name) != "SubServicingReports1") << r.name;
    }
    w->close();
}

// ---- gates ------------------------------------------------------------------------------------

TEST_F(MainMenuTest, EveryCommandOpensItsWindowClassWhenItsGatesPass)
{
    // Runs all rows on one main window but gives each a fresh data folder. Nothing is current
    // then, so the borrower, investor and vendor gates bring up their pickers, and the pickers
    // choose.
    for (const Row& r : kTree) {
        if (r.kind != 'M' && r.kind != 'S' && r.kind != 'N' && r.kind != 'C')
            continue;
        SCOPED_TRACE(r.name);
        freshData();
        allPickersChoose();
        created.clear();
        if (r.kind == 'C')
            qvtest::prompts().expectMessage("is not built yet");
        // Some items start disabled, and a trigger would do nothing on them.
        actionOf(r.name)->setEnabled(true);
        trigger(r.name);
        ASSERT_FALSE(created.empty());
        // The pickers of the gates were created earlier, so the last entry has to be the target.
        EXPECT_EQ(created.back(), r.target);
        EXPECT_TRUE(core::IsPlaceholderClass(r.target) || core::IsRegisteredWindowClass(r.target));
        // Single-instance and non-modal windows stay open until closed.
        for (QMdiSubWindow* sub : w->mdiArea()->subWindowList())
            delete sub;
        // Windows outside the MDI area, such as the inventory, are found here. topLevelWidgets()
        // returns a list of its own, so deleting a window does not upset the loop.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (core::WindowClassOf(top) == r.target)
                delete top;
    }
}

// Takes each gate of each row in turn and makes that one fail while the ones before it pass.
// Failing "Level3" of "CheckPw Pending Level3", for instance, needs a pending check and no
// password set, and then a user of level 2.
TEST_F(MainMenuTest, AFailingGateEndsTheCommandAndNoLaterGateRuns)
{
    int checked = 0;
    for (const Row& r : kTree) {
        const std::vector<std::string> gates = words(r.gates);
        for (std::size_t failing = 0; failing < gates.size(); ++failing) {
            const std::string& g = gates[failing];
            // These steps ask or tidy up and have no way to stop the command, so there is no
            // failure to stage.
            if (g == "AskBorrower" || g == "AskInvestor" || g == "CloseEditors")
                continue;  // never refuse
            SCOPED_TRACE(std::string(r.name) + " failing at " + g);
            freshData();
            allPickersChoose();
            // A fresh folder has no pending checks, so without this row the command would already
            // end at the Pending gate and the later one would not be reached.
            if (std::find(gates.begin(), gates.end(), "Pending") != gates.end() && g != "Pending")
                addPendingCheck();
            shown.clear();
            created.clear();
            // Clears what the round before left, so that the check for pending prompts speaks for
            // this round alone.
            qvtest::prompts().clear();
            std::vector<std::string> expectedShown;  // pickers of the gates up to the failing one
            int expectedLocks = 0;
            // The failing gate is included, because a picker that is cancelled was still shown and
            // a lock that fails was still tried.
            for (std::size_t i = 0; i <= failing; ++i) {
                const std::string& gi = gates[i];
                if (gi == "Lock")
                    ++expectedLocks;
                // Tests the start of the word only, so "Borrower", "Borrower+Add" and
                // "Borrower+New" all count as the borrower picker.
                if (gi.rfind("Borrower", 0) == 0)
                    expectedShown.push_back("TfrmActive");
                if (gi.rfind("Investor", 0) == 0)
                    expectedShown.push_back("TfrmActiveI");
                if (gi.rfind("Vendor", 0) == 0)
                    expectedShown.push_back("TfrmActiveV");
            }
            if (g == "Lock") {
                // The lock test meets a file that is no table and refuses, which brings up the
                // message scripted next.
                breakATable();
                qvtest::prompts().expectMessage("Cannot lock files:");
            } else if (g.rfind("Borrower", 0) == 0) {
                pickerAnswers["TfrmActive"] = "";
            } else if (g.rfind("Investor", 0) == 0) {
                pickerAnswers["TfrmActiveI"] = "";
            } else if (g.rfind("Vendor", 0) == 0) {
                pickerAnswers["TfrmActiveV"] = "";
            } else if (g == "CheckPw") {
                folder->setCompany({{"CK_PASS", "SECRET"}});
                qvtest::typeCheckPassword(modals, "wrong");
                qvtest::prompts().expectMessage("Password Incorrect!");
            } else if (g == "MasterPw") {
                // The master password dialog stays open after a wrong entry, so it takes a Cancel
                // to make this gate fail. The check password above fails at its first wrong entry.
                folder->setCompany({{"DEF_ACCT", "SECRET"}});
                qvtest::typeMasterPassword(modals, "wrong");
                qvtest::prompts().expectMessage("Password Incorrect! Please Re-enter Password.");
                qvtest::cancelMasterPassword(modals);
            } else if (g.rfind("Level", 0) == 0) {
                // Takes the number behind "Level" and goes one below it: "Level3" gives 3 and the
                // user gets level 2, the highest level that must still be refused.
                data->UserLevel = std::stoi(g.substr(5)) - 1;
                qvtest::prompts().expectMessage(K::Warning, "Not authorized. Contact an administrator");
            } else if (g == "Writable") {
                // This gate refuses without a message, so no prompt is scripted for it.
                data->ReadOnlyUser = true;
            } else if (g == "Pending") {
                // CHK_FILE.DBF stays empty.
            } else {
                // A misspelt gate in kTree stops the test here instead of passing unnoticed.
                FAIL() << "unknown gate " << g;
            }
            actionOf(r.name)->setEnabled(true);  // ACH is enabled by the start-up
            trigger(r.name);
            EXPECT_EQ(shown, expectedShown);
            EXPECT_EQ(host.lockTests, expectedLocks);
            // The pickers are the only windows allowed so far; one more would be the command's own
            // window.
            EXPECT_EQ(created.size(), expectedShown.size()) << "a window opened past the failing gate";
            EXPECT_EQ(qvtest::prompts().pending(), 0u);
            EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty());
            ++checked;
        }
    }
    // Keeps the test from passing on nothing if the table or the loop should shrink by mistake.
    EXPECT_GT(checked, 30);
}

TEST_F(MainMenuTest, PickersShowTheirAddButtonAndNewChoicesClearTheCurrentValue)
{
    allPickersChoose();
    // Log Payments uses the current account; Request for Demand always asks.
    data->CurAccount = "A1";
    // With an account current the gate passes without a picker, so the payment window is the only
    // one shown.
    results["TfrmServPaym"] = core::mrCancel;
    trigger("Payment1");
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmServPaym"}));
    shown.clear();
    results["TDlgOnDemand"] = core::mrOk;
    trigger("RequestforDemand1");
    // The "+New" gate shows the picker although an account is current, and the choice replaces it.
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmActive", "TDlgOnDemand"}));
    // The gate of this command has no "+Add", so the picker must not offer the button.
    EXPECT_FALSE(pickerAddShown["TfrmActive"]);
    EXPECT_EQ(data->CurAccount, "A100");
    EXPECT_EQ(w->PanelText(2), "Account# A100");

    // A cancelled new choice leaves no current account.
    shown.clear();
    pickerAnswers["TfrmActive"] = "";
    trigger("FirstPaymentLetter1");
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmActive"}));
    // The current value is cleared before the picker opens, so Cancel does not bring the old
    // account back.
    EXPECT_EQ(data->CurAccount, "");

    // Portfolio: a new choice of investor, with Add.
    data->CurInvestor = "I1";
    shown.clear();
    trigger("Portfolio1");
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmActiveI", "TDlgInvePort"}));
    EXPECT_TRUE(pickerAddShown["TfrmActiveI"]);
    EXPECT_EQ(data->CurInvestor, "I200");

    // The vendor picker records whether a vendor was added.
    pickerAnswers["TfrmActiveV"] = "add:V9";
    // The Add button is shown here, so "add:V9" is accepted; the vendor becomes current and
    // VendorAdded is set.
    EXPECT_TRUE(w->SelectVendor(true));
    EXPECT_TRUE(data->VendorAdded);
    EXPECT_EQ(data->CurVendor, "V9");
    // VendorAdded speaks for the latest call only. It has to be reset even when no picker opens,
    // or a later command would take the old vendor for a new one.
    EXPECT_TRUE(w->SelectVendor(true));  // current now: no picker, and no vendor added this time
    EXPECT_FALSE(data->VendorAdded);
    // Add is refused where the command does not show it.
    data->CurVendor.clear();
    // The script still tries to add V9, but without the Add button the picker does not take it and
    // the selection fails.
    EXPECT_FALSE(w->SelectVendor(false));
}

TEST_F(MainMenuTest, DocumentCommandsAskWhetherToChooseAgain)
{
    allPickersChoose();
    data->CurAccount = "A1";
    // Set beforehand so that the check below can see the command switch it off.
    data->AccountExportMode = true;
    // The question comes because an account is current. No keeps it and goes straight to the
    // documents.
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Do you need to choose a borrower?");
    trigger("CreateDocuments1");
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmDocPrep"}));
    EXPECT_EQ(data->CurAccount, "A1");
    EXPECT_FALSE(data->InvestorDocs);
    EXPECT_FALSE(data->AccountExportMode);

    shown.clear();
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Do you need to choose a borrower?");
    trigger("CreateDocuments1");
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmActive", "TfrmDocPrep"}));
    EXPECT_EQ(data->CurAccount, "A100");

    // A read-only user gets nothing, after the lock test.
    shown.clear();
    // No answer is scripted: the read-only test comes before the question, so nothing is asked or
    // shown.
    data->ReadOnlyUser = true;
    trigger("CreateDocuments1");
    EXPECT_TRUE(shown.empty());
    data->ReadOnlyUser = false;

    // Investor documents: Yes clears both the account and the investor.
    data->CurInvestor = "I1";
    shown.clear();
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Do you need to choose an investor?");
    trigger("CreateInvestorDocs1");
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmActiveI", "TfrmDocPrep"}));
    // The account is cleared although only an investor is chosen; an account left over from
    // borrower work would otherwise stay current beside the new investor.
    EXPECT_EQ(data->CurAccount, "");
    EXPECT_EQ(data->CurInvestor, "I200");
    EXPECT_TRUE(data->InvestorDocs);
}

// The order is password, pending entries, level, and the test goes through it in steps, so that
// each part gets one gate further than the part before.
TEST_F(MainMenuTest, PrintChecksAsksForThePasswordFirstThenNeedsEntriesAndLevelThree)
{
    folder->setCompany({{"CK_PASS", "SECRET"}});
    // No pending entry: the command ends silently after the password.
    qvtest::typeCheckPassword(modals, "secret");
    trigger("PrintChecks1");
    EXPECT_TRUE(shown.empty());
    // The pending test ran, so the password was accepted; the command ended because CHK_FILE is
    // empty.
    EXPECT_EQ(host.pendingTests, 1);

    // Level 2 with the right password and entries: refused.
    addPendingCheck();
    data->UserLevel = 2;
    qvtest::typeCheckPassword(modals, "SECRET");
    qvtest::prompts().expectMessage(K::Warning, "Not authorized. Contact an administrator");
    trigger("PrintChecks1");
    EXPECT_TRUE(shown.empty());

    // Level 3: backup offered, zero-payment entries, review, then the check run.
    data->UserLevel = 3;
    // "Z" at index 9 of the options turns on the step for zero-payment entries.
    setOptions(std::string(9, ' ') + "Z");
    qvtest::typeCheckPassword(modals, "SECRET");
    qvtest::prompts()
        .answer(K::YesNo, ui::Answer::Yes, "Do you want to do a Backup Before Printing Checks?")
        .answer(K::YesNo, ui::Answer::Yes, "Do you want to Review the Checks before Printing?");
    trigger("PrintChecks1");
    // None of these windows has a prepared result, so each is answered with Cancel, and the
    // command still goes on from the backup to the check run.
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmBackup", "TfrmZeroCheck", "TfrmReviewCheckEntry",
                                               "TfrmPrintCheck"}));

    // No check password set, no backup, no review, no zero entries.
    shown.clear();
    // An empty password field counts as none set, so no dialog is scripted for this last run.
    folder->setCompany({{"CK_PASS", ""}});
    setOptions("");
    qvtest::prompts()
        .answer(K::YesNo, ui::Answer::No, "Backup Before Printing Checks")
        .answer(K::YesNo, ui::Answer::No, "Review the Checks");
    trigger("PrintChecks1");
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmPrintCheck"}));
}

// A bank file pays money as a check run does: a level-1 user is refused before any password is
// asked, a level-3 user gives the check password when one is set, and opens the window at once
// when none is.
TEST_F(MainMenuTest, AchExportNeedsLevelThreeAndTheCheckPassword)
{
    actionOf("ACHExport1")->setEnabled(true);  // as the start-up does
    folder->setCompany({{"CK_PASS", "SECRET"}});
    // The level is tested first here, unlike in Print Checks, so no password dialog is scripted
    // for the refused user.
    data->UserLevel = 1;
    qvtest::prompts().expectMessage(K::Warning, "Not authorized. Contact an administrator");
    trigger("ACHExport1");
    EXPECT_TRUE(shown.empty());

    data->UserLevel = 3;
    qvtest::typeCheckPassword(modals, "SECRET");
    trigger("ACHExport1");
    EXPECT_EQ(shown, (std::vector<std::string>{"TDlgACHExport"}));

    shown.clear();
    folder->setCompany({{"CK_PASS", ""}});
    trigger("ACHExport1");
    EXPECT_EQ(shown, (std::vector<std::string>{"TDlgACHExport"}));
}

// The gate order is password, then level. A user of level 2 who knows the password is therefore
// asked for it first and refused afterwards.
TEST_F(MainMenuTest, SetupAsksForTheMasterPasswordEvenBelowLevelFive)
{
    data->UserLevel = 2;
    folder->setCompany({{"DEF_ACCT", "SECRET"}});
    QString caption;
    modals.on<TPasswordMDlg>([&caption](TPasswordMDlg& d) {
        caption = d.windowTitle();
        d.Password->setText(QStringLiteral("secret"));
        d.OKBtn->click();
    });
    qvtest::prompts().expectMessage(K::Warning, "Not authorized. Contact an administrator");
    trigger("Setup1");
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(caption, "Enter Master Password ");
}

TEST_F(MainMenuTest, AccountUtilitiesCloseTheEditorsBeforeAnything)
{
    allPickersChoose();
    trigger("Borrower1");
    ASSERT_TRUE(flag(core::SingleWindow::BorrowerEditor));
    // One below the level needed: the command is refused, yet the editor must already be closed,
    // because closing comes before the other gates.
    data->UserLevel = 3;
    qvtest::prompts().expectMessage(K::Warning, "Not authorized");
    trigger("ChangeAccount1");
    // Closed windows are deleted later by the event loop, which does not run here. Sending the
    // deferred deletions by hand lets the window go and its flag fall.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(flag(core::SingleWindow::BorrowerEditor));
    EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty());

    data->UserLevel = 4;
    created.clear();
    trigger("DeleteAccount1");
    // Only the last entry is compared, since the picker that opened the editor is in the log as
    // well.
    EXPECT_EQ(shown.back(), "TfrmDeleteAcct");
}

TEST_F(MainMenuTest, BackupRestoreAndUpdateCloseTheEditorsFirst)
{
    // Their table list closes every table of the data module: an open editor would lose its own.
    std::vector<bool> editorOpen;
    allPickersChoose();
    // Declared before it is assigned, so that the new runner can refer to the old one: the lambda
    // captures the variable, and setModalRunner fills it with the runner it replaces.
    core::ModalRunner before;
    before = core::setModalRunner([&](QDialog& d) {
        const std::string cls = core::WindowClassOf(&d);
        // Other windows, such as the picker of the borrower editor, still go to the fixture's
        // answer().
        if (cls != "TfrmBackup" && cls != "TfrmMakeNews")
            return before ? before(d) : int(core::mrCancel);
        shown.push_back(cls);
        // A closed editor goes once the deferred deletions run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Taken while the dialog is up, which is the moment that matters; after the command it
        // would not show whether the editor had closed in time.
        editorOpen.push_back(flag(core::SingleWindow::BorrowerEditor));
        return int(core::mrCancel);
    });
    // Restore also has password and level gates. They pass here, as no master password is set and
    // the user has level 5.
    for (const char* command : {"Backup1", "Restore1", "UpdateDatabase1"}) {
        SCOPED_TRACE(command);
        // Each command closes the editor, so each round opens it again.
        trigger("Borrower1");
        ASSERT_TRUE(flag(core::SingleWindow::BorrowerEditor));
        shown.clear();
        trigger(command);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), std::string(command) == "UpdateDatabase1" ? "TfrmMakeNews" : "TfrmBackup");
        EXPECT_FALSE(editorOpen.back());
    }
}

TEST_F(MainMenuTest, AccountExportModeIsOffWhileTheDialogRuns)
{
    data->UserLevel = 3;
    qvtest::prompts().expectMessage(K::Warning, "Not authorized");
    trigger("ExportImportAccount1");
    EXPECT_TRUE(shown.empty());
    data->UserLevel = 4;
    bool modeWhileOpen = false;
    // A runner of its own, to read the mode while the dialog is open instead of after the command.
    core::setModalRunner([&](QDialog& d) {
        shown.push_back(core::WindowClassOf(&d));
        modeWhileOpen = data->AccountExportMode;
        return core::mrOk;
    });
    trigger("ExportImportAccount1");
    EXPECT_EQ(shown, (std::vector<std::string>{"TdlgExportImport"}));
    // Only the export itself turns it on, while it writes the account file.
    EXPECT_FALSE(modeWhileOpen);
    EXPECT_FALSE(data->AccountExportMode);
}

TEST_F(MainMenuTest, LogoffAllUsersEndsTheProgramEvenWhenCancelled)
{
    // Even a cancelled dialog ends the program, so the count below has to be 1.
    results["TfrmReset"] = core::mrCancel;
    trigger("ResetPassword1");
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmReset"}));
    EXPECT_EQ(programEnds, 1);
}

TEST_F(MainMenuTest, CommandsThatSetUpTheirWindow)
{
    std::map<std::string, QVariant> props;
    core::setModalRunner([&](QDialog& d) {
        shown.push_back(core::WindowClassOf(&d));
        // Emptied for each window, so props describes the latest one alone and a value of an
        // earlier window cannot satisfy a check.
        props.clear();
        for (const QByteArray& n : d.dynamicPropertyNames())
            props[n.toStdString()] = d.property(n.constData());
        return core::mrCancel;
    });
    trigger("MailingLabel1");
    EXPECT_EQ(props["ActiveOnlyCaption"].toString(), "Active Members Only");
    EXPECT_EQ(props["ListChoice"].toString(), "1");
    trigger("InterestDue2");
    EXPECT_EQ(props["Caption"].toString(), "HELOC Interest Due");
    trigger("Restore1");
    EXPECT_EQ(props["Caption"].toString(), "Restore Database");
    EXPECT_EQ(props["OverwriteWarning"].toString(), "WARNING - Your current data will be overwritten");
    trigger("Backup1");
    // The warning belongs to Restore. Both commands use the same window class, so Backup has to
    // hide the text expressly; the value is the word "False" and not an empty property.
    EXPECT_EQ(props["OverwriteWarningVisible"].toString(), "False");

    // The HELOC submenu's listings tell the report so.
    trigger("OpenFunding2");
    // The incremental and the HELOC submenus share their window classes, so this flag tells which
    // of the two was meant. An item of the other submenu has to set it back.
    EXPECT_TRUE(w->HelocListing);
    trigger("NewFundings1");
    EXPECT_FALSE(w->HelocListing);

    // Coupons: the blank-paper form by option or switch.
    shown.clear();
    trigger("Coupons1");
    // "C" at index 13 chooses the blank-paper form.
    setOptions(std::string(13, ' ') + "C");
    trigger("Coupons1");
    // The option goes off again, so that the third run gets the form through the switch in
    // QUORVANE.INI alone.
    setOptions("");
    folder->writeFile("QUORVANE.INI", "[Options]\r\nqcoupon=true\r\n");
    trigger("Coupons1");
    EXPECT_EQ(shown, (std::vector<std::string>{"TDlgCoupon", "TfrmMainCoupon", "TfrmMainCoupon"}));

    // The vendor listing: the second family's file when the first is missing; the company
    // name stays one quoted text.
    data->CompanyName = "O'Neil Lending";
    // The report runner lives in this test only, which is why the global pointer is set to null
    // again at the end.
    TfrmCRpt runner;
    frmCRpt = &runner;
    folder->removeFile("QV_VLIST.RPT");  // the shipped one, so that neither family's file is there
    // The QV_ file is tried first and the QY_ file second; with neither there, the message names
    // the one tried last.
    qvtest::prompts().expectMessage(K::Information, "QY_VLIST.RPT not found.");
    trigger("Listing1");
    // A quote inside the text is doubled, so O'Neil does not end the quoted formula text early.
    EXPECT_EQ(core::QuotedFormulaText(data->CompanyName), "'O''Neil Lending'");
    // Written in lower case and reported in upper case: the file is found whatever the case of its
    // name on disk.
    folder->writeFile("qv_vlist.rpt", "");
    EXPECT_EQ(core::VendorListingReportFile(folder->path()), "QV_VLIST.RPT");
    frmCRpt = nullptr;
}

// ---- single-instance windows, the Window menu ------------------------------------------------

TEST_F(MainMenuTest, APlaceholderClosedByItsButtonTakesItsFrameAlong)
{
    trigger("Tasks1");
    ASSERT_EQ(w->mdiArea()->subWindowList().size(), 1);
    // The MDI area wraps a child in a frame, a QMdiSubWindow; the window that the command made is
    // the widget inside it.
    QWidget* inner = w->mdiArea()->subWindowList().front()->widget();
    auto* closeBtn = inner->findChild<QPushButton*>(QStringLiteral("CloseBtn"));
    ASSERT_NE(closeBtn, nullptr);
    closeBtn->click();
    // Carries out the delayed deletion, without which the frame would still be in the list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(flag(core::SingleWindow::TasksWindow));
}

// Opens the five single-instance windows one after another and leaves them open, so each is also
// checked with the earlier ones beside it.
TEST_F(MainMenuTest, ASecondCommandBringsTheOpenEditorForward)
{
    allPickersChoose();
    const struct {
        const char* item;
        core::SingleWindow which;
    } singles[] = {{"Borrower1", core::SingleWindow::BorrowerEditor},
                   {"Investor1", core::SingleWindow::InvestorEditor},
                   {"CheckAdjustment1", core::SingleWindow::AdjustmentEditor},
                   {"InputVendor", core::SingleWindow::VendorEditor},
                   {"Tasks1", core::SingleWindow::TasksWindow}};
    for (const auto& s : singles) {
        SCOPED_TRACE(s.item);
        trigger(s.item);
        // Counted after the first trigger; the second must bring the same window forward and leave
        // the number as it is.
        const int count = static_cast<int>(w->mdiArea()->subWindowList().size());
        EXPECT_TRUE(flag(s.which));
        trigger("Cascade1");  // another window may have become the active one meanwhile
        trigger(s.item);
        EXPECT_EQ(w->mdiArea()->subWindowList().size(), count);
        ASSERT_NE(w->mdiArea()->activeSubWindow(), nullptr);
        EXPECT_EQ(core::WindowClassOf(w->mdiArea()->activeSubWindow()->widget()),
                  core::SingleWindowClass(s.which));
    }
    EXPECT_EQ(w->mdiArea()->subWindowList().size(), 5);

    // The Window menu lists them; Close All closes every one and clears the flags.
    emit w->Window1->aboutToShow();
    QStringList texts;
    for (QAction* a : w->Window1->actions())
        if (!a->isSeparator())
            texts << a->text();
    // Three fixed commands and the five open windows; separators are left out of the count.
    EXPECT_EQ(texts.size(), 8);
    EXPECT_EQ(texts.mid(0, 3), (QStringList{"&Cascade", "&Tile", "Close &All"}));
    // The windows are numbered in the order they were opened, and the number carries the
    // accelerator mark.
    EXPECT_TRUE(texts[3].startsWith(QStringLiteral("&1 TfrmInpuBorr")));
    trigger("Tile1");
    trigger("CloseAll1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty());
    for (core::SingleWindow s : core::SingleWindows)
        EXPECT_FALSE(flag(s));
    emit w->Window1->aboutToShow();
    // Separators are counted this time, so the one above the window list has to go along with the
    // last window.
    EXPECT_EQ(w->Window1->actions().size(), 3);
}

// A flag left set without a window must not lock the user out: the command has to look for the
// window itself and make one when there is none.
TEST_F(MainMenuTest, AStaleOpenFlagStillOpensTheEditor)
{
    allPickersChoose();
    flag(core::SingleWindow::BorrowerEditor) = true;  // no window behind it
    trigger("Borrower1");
    EXPECT_EQ(w->mdiArea()->subWindowList().size(), 1);
}

TEST_F(MainMenuTest, OpeningTheDataMenusSettlesTheInputWindows)
{
    folder->addRow("INVESTOR", {{"INV_NUM", "I1"}, {"INV_NAME", "Old Name"}});
    folder->addRow("LOAN", {{"ACCOUNT", "1001"}});
    // The tables are taken into use as an open editor would do, and released again at the end of
    // the test.
    data->AcquireTable(data->tblInvestors);
    data->AcquireTable(data->tblLoans);
    data->tblInvestors.first();
    data->tblInvestors.edit();
    // One table gets a real change and the other is only put into edit state, because the two are
    // settled differently: a change is posted, an untouched row is cancelled.
    data->tblInvestors.setString("INV_NAME", "New Name");
    data->tblLoans.first();
    data->tblLoans.edit();  // nothing typed

    // No editor open: nothing is settled.
    emit w->Docs1->aboutToShow();
    // The state is still Edit, so the menu looked at the editors' flags and not at the tables.
    EXPECT_EQ(data->tblInvestors.state(), xbase::State::Edit);

    // The investor editor is open: its table's edit is posted, the loan's stays.
    flag(core::SingleWindow::InvestorEditor) = true;
    emit w->Escrow1->aboutToShow();
    EXPECT_EQ(data->tblInvestors.state(), xbase::State::Browse);
    // Read back from the folder, so the change has reached the file and is not just held in the
    // row buffer.
    EXPECT_EQ(folder->column("INVESTOR", "INV_NAME"), (std::vector<std::string>{"New Name"}));
    // The loan table belongs to the borrower editor, whose flag is not set yet, so its edit is
    // left alone.
    EXPECT_EQ(data->tblLoans.state(), xbase::State::Edit);
    // The Help menu settles nothing.
    flag(core::SingleWindow::BorrowerEditor) = true;
    emit w->Help1->aboutToShow();
    EXPECT_EQ(data->tblLoans.state(), xbase::State::Edit);
    // The borrower editor is open: the unchanged loan row's edit is cancelled.
    emit w->Servicing1->aboutToShow();
    EXPECT_EQ(data->tblLoans.state(), xbase::State::Browse);
    data->ReleaseTable(data->tblLoans);
    data->ReleaseTable(data->tblInvestors);
}

// ---- tool bar, hints, edit actions --------------------------------------------------------------

TEST_F(MainMenuTest, ToolBarButtonsInOrderWithTheirHints)
{
    // For each button: object name, tool tip, status bar text. Only the exit button has two
    // different texts.
    const char* expected[][3] = {
        {"BorrowerButton", "Enter Borrower and Loan Information", "Enter Borrower and Loan Information"},
        {"PaymentButton", "Log Borrower Payments", "Log Borrower Payments"},
        {"DocsButton", "Mail Merge Borrower Documents", "Mail Merge Borrower Documents"},
        {"InvestorButton", "Investor Information", "Investor Information"},
        {"VendorButton", "Vendor Information", "Vendor Information"},
        {"BankButton", "Other Bank Accounts", "Other Bank Accounts"},
        {"TasksButton", "Task Manager", "Task Manager"},
        {"ExitButton", "Exit Application", "Exit the Application"},
        {"CutButton", "Cut the selected text to the clipboard", "Cut the selected text to the clipboard"},
        {"CopyButton", "Copy the selected text to the clipboard", "Copy the selected text to the clipboard"},
        {"PasteButton", "Paste the text of the clipboard", "Paste the text of the clipboard"},
    };
    std::vector<QToolButton*> buttons;
    // The tool bar lists actions; the button for each has to be fetched with widgetForAction.
    // Separators are left out so that the index matches the table.
    for (QAction* a : w->ToolBar1->actions())
        if (!a->isSeparator())
            buttons.push_back(qobject_cast<QToolButton*>(w->ToolBar1->widgetForAction(a)));
    // Has to be an ASSERT, since the loop below uses the same index for both lists.
    ASSERT_EQ(buttons.size(), std::size(expected));
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->objectName().toStdString(), expected[i][0]);
        EXPECT_EQ(buttons[i]->defaultAction()->toolTip().toStdString(), expected[i][1]);
        EXPECT_EQ(buttons[i]->defaultAction()->statusTip().toStdString(), expected[i][2]);
        EXPECT_FALSE(buttons[i]->icon().isNull());
    }
    // The edit buttons show the desktop theme's pictures, found without a desktop session too.
    EXPECT_EQ(w->CutButton->icon().name(), "edit-cut");
    EXPECT_EQ(w->CopyButton->icon().name(), "edit-copy");
    EXPECT_EQ(w->PasteButton->icon().name(), "edit-paste");
    // Eight command buttons come first, so Cut has index 8. It shares its action with the Edit
    // menu, so both run the same command.
    EXPECT_EQ(w->CutButton, buttons[8]);
    EXPECT_EQ(w->CutButton->defaultAction(), actionOf("Cut1"));
    EXPECT_EQ(actionOf("Statement3")->statusTip(), "Print Borrower Short Statement");
    EXPECT_EQ(actionOf("Copy1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));

    // A button runs its menu command.
    buttons[1]->click();
    // No account is current, so the payment command tests the lock once and shows the borrower
    // picker. With no answer prepared the picker is cancelled and the payment window does not
    // open.
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmActive"}));
    EXPECT_EQ(host.lockTests, 1);
}

TEST_F(MainMenuTest, CutCopyPasteWorkOnTheFocusedField)
{
    w->show();
    // A child of the main window, which deletes it in the end.
    auto* edit = new QLineEdit(w.get());
    edit->setText(QStringLiteral("LOAN 17"));
    edit->show();
    edit->setFocus();
    // The focus change needs the waiting events to be handled. The menu commands act on the
    // focused widget, so the next line makes sure that it is this edit.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    edit->selectAll();
    trigger("Cut1");
    EXPECT_EQ(edit->text(), "");
    trigger("Paste1");
    trigger("Paste1");
    // Cut empties the edit and fills the clipboard. The first paste leaves the cursor behind the
    // text with nothing selected, so the second one adds to it.
    EXPECT_EQ(edit->text(), "LOAN 17LOAN 17");
}

// ---- outside programs and web pages -----------------------------------------------------------

TEST_F(MainMenuTest, OutsideProgramsAreSettingsAndTheirFailuresAreShown)
{
    // Error #1 is the answer to a calculator that is not set; a set one whose file does not exist
    // gives #2 below.
    qvtest::prompts().expectMessage(K::Error, "Error Starting Calculator. Error #1");
    trigger("Calculator1");
    core::settings::SetText(core::settings::Calculator, dir.filePath(QStringLiteral("nocalc")).toStdString());
    qvtest::prompts().expectMessage(K::Error, "Error Starting Calculator. Error #2");
    trigger("Calculator1");
    qvtest::prompts().expectMessage(K::Error, " Webqv.exe not found");
    trigger("UpdateWebData1");
    // Compares the whole text, leading blank included, where a scripted expectation is content
    // with a part of the message.
    EXPECT_EQ(qvtest::prompts().records().back().text, " Webqv.exe not found");

    // No bank-reconciliation program: the checkbook window.
    trigger("BalanceCheckbook1");
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmBalCkReg"}));
    // A program is set but missing. The message gives its file name without the folder, and the
    // checkbook window is not opened in its place, so the count stays at 1.
    core::settings::SetText(core::settings::BankReconciliation, dir.filePath(QStringLiteral("BANKREC.EXE")).toStdString());
    qvtest::prompts().expectMessage(K::Error, "Could not load BANKREC.EXE. Open from My Computer. Error #2");
    trigger("BalanceCheckbook1");
    EXPECT_EQ(shown.size(), 1u);

    // Help pages.
    core::settings::SetText(core::settings::UserManual, dir.filePath(QStringLiteral("missing.html")).toStdString());
    qvtest::prompts().expectMessage(K::Error, " Cannot Open: ");
    trigger("UserManual1");
    // "Y" at index 3 of the options; What's New then answers with a message about internet access.
    setOptions("   Y");
    qvtest::prompts().expectMessage(K::Information, "Internet access required");
    trigger("WhatsNew1");
}

TEST_F(MainMenuTest, HelpOpensTheGuideBesideTheProgramUntilAnAddressIsSetAndF1OpensItToo)
{
    qvtest::UrlCatcher catcher;
    // The catcher receives the addresses of both schemes, so no browser or file viewer starts
    // during the test.
    for (const char* scheme : {"file", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    // Takes the handlers back when the test ends, also when an ASSERT leaves it early. It is
    // declared after the catcher and so destroyed before it, which keeps Qt from holding a handler
    // that is gone.
    struct Unset {
        ~Unset()
        {
            for (const char* scheme : {"file", "https"})
                QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    } unset;
    // The build lays the guide beside this test program as it does beside the program.
    const QString index = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("guide/index.html"));
    ASSERT_TRUE(QFileInfo::exists(index)) << index.toStdString();
    const QString guide = QUrl::fromLocalFile(index).toString();

    // No address set, and an address emptied by hand: the shipped guide.
    trigger("UserManual1");
    // An address of blanks counts as not set and leads to the shipped guide as well.
    core::settings::SetText(core::settings::UserManual, "  ");
    trigger("UserManual1");
    EXPECT_EQ(catcher.opened, (std::vector<QString>{guide, guide}));

    // F1 anywhere in the main window.
    w->show();
    w->activateWindow();
    // A key goes to the shortcut only in an active window, so the test waits until the window is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_F1);
    EXPECT_EQ(catcher.opened.size(), 3u);
    EXPECT_EQ(catcher.opened.back(), guide);

    // A set address opens as it is set; a file address whose file is gone is refused by name.
    core::settings::SetText(core::settings::UserManual, "https://manual.example.com/quorvane/");
    trigger("UserManual1");
    EXPECT_EQ(catcher.opened.back(), QStringLiteral("https://manual.example.com/quorvane/"));
    // A file address is turned back into a path and tested before it is opened, and the message
    // shows the address as it was set.
    const std::string gone = QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone/index.html"))).toString().toStdString();
    core::settings::SetText(core::settings::UserManual, gone);
    qvtest::prompts().expectMessage(K::Error, " Cannot Open: " + gone);
    trigger("UserManual1");
    // Two openings of the guide, one by F1 and the set web address make four; the missing file
    // added none.
    EXPECT_EQ(catcher.opened.size(), 4u);
}

// Compares three sources: the targets of the menu table, the program's list of placeholders, and
// the registered window classes. A target has to be in one of the last two, and a listed name may
// not be registered as well.
TEST(Placeholders, TheListHoldsExactlyTheTargetsNotBuiltYet)
{
    // The pickers are opened by gates, so no row of the table names them as a target.
    std::set<std::string> targets = {"TfrmActive", "TfrmActiveI", "TfrmActiveV"};
    for (const Row& r : kTree)
        if (*r.target)
            targets.insert(r.target);
    // The zero-payment, review and print-check windows of the check run, the blank-paper
    // coupon form and the HELOC interest dialog are opened by their commands' own steps; the
    // receipt by the payment window.
    for (const char* extra : {"TfrmZeroCheck", "TfrmReviewCheckEntry", "TfrmMainCoupon", "TfrmReceipt"})
        targets.insert(extra);
    std::set<std::string> listed;
    for (std::string_view c : core::PlaceholderClasses()) {
        // insert() reports whether the name was new, which finds a name listed twice.
        EXPECT_TRUE(listed.insert(std::string(c)).second) << "listed twice: " << c;
        EXPECT_FALSE(core::IsRegisteredWindowClass(c)) << c << " is built: take it off the list";
    }
    for (const std::string& t : targets)
        EXPECT_TRUE(listed.count(t) || core::IsRegisteredWindowClass(t)) << t;
    // The other direction: a placeholder that no command can open has no place on the list.
    for (const std::string& l : listed)
        EXPECT_TRUE(targets.count(l)) << l << " is opened by no command";
    // A class that is neither listed nor registered is a programming mistake and throws; it does
    // not return a null window.
    EXPECT_THROW(core::CreateWindowOf("TfrmNoSuchWindow", nullptr, true), std::logic_error);
}

TEST(Placeholders, ASingleInstancePlaceholderHoldsItsFlagWhileItExists)
{
    bool flag = false;
    {
        // Made directly, so that the test does not wait on a window that is still unbuilt.
        auto w = std::make_unique<core::TPlaceholderWindow>("TDlgNotBuilt", nullptr, core::WindowSetup{}, &flag);
        // The constructor sets the flag through the pointer it was given, and the destructor
        // clears it, as the check after the block shows. The flag therefore has to outlive the
        // window.
        EXPECT_TRUE(flag);
        EXPECT_EQ(w->objectName(), "TDlgNotBuilt");
        EXPECT_TRUE(core::IsPlaceholder(w.get()));
        EXPECT_EQ(core::WindowClassOf(w.get()), "TDlgNotBuilt");
    }
    EXPECT_FALSE(flag);
}

} // namespace
