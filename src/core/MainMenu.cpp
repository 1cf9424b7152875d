/*
 * Holds the main window's commands as one table and builds the menu bar and the tool bar from it.
 * BuildMainMenu walks the table once, creates a menu or an action for each row, connects the row's
 * handler to the window, and then stores the menus and actions that other code needs in the
 * window's members. The tool bar comes after the menus, since each button looks up the command it
 * stands for by name. Table and index are built at first use and then stay unchanged, so pointers
 * to rows remain valid. A row must come after the row of its parent menu.
 */
#include "core/MainMenu.h"

#include "core/Main.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QStandardPaths>
#include <QFileInfo>
#include <QDir>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <map>

namespace core {

namespace {

using K = WindowKind;

// The gates that rows of the table name in their lists. Lock stands first in each list that holds
// it, ahead of gates that deal with a borrower, an investor or a vendor.
const Gate Lock{GateKind::Lock};
const Gate Borrower{GateKind::Borrower};
// The braces fill Gate by position: the kind, the number that Level also sets, then two flags. The
// number is 0 here and serves only as a filler to reach the flags. A change to the member order of
// Gate would silently change what these constants mean, because both flags are plain bools.
const Gate BorrowerAdd{GateKind::Borrower, 0, true};
// Sets the second flag and leaves the first false. The rows that use it are reports, letters and
// schedules for one borrower, such as SignaturePage1 and FirstPaymentLetter1, and they carry no
// Lock.
const Gate BorrowerNew{GateKind::Borrower, 0, false, true};
const Gate Investor{GateKind::Investor};
const Gate InvestorAdd{GateKind::Investor, 0, true};
const Gate InvestorNew{GateKind::Investor, 0, false, true};
// Both flags set. Only the Portfolio1 row uses this combination, so a change here touches no other
// command.
const Gate InvestorNewAdd{GateKind::Investor, 0, true, true};
const Gate VendorAdd{GateKind::Vendor, 0, true};
// Shared by the two commands that pay money, PrintChecks1 and ACHExport1. Both also ask for
// Level(3); keep the two rows alike when one of them changes.
const Gate CheckPassword{GateKind::CheckPassword};
// The table pairs it with a level each time: Level(5) for Restore1 and Setup1, Level(4) for
// ChangeAccount1 and DeleteAccount1.
const Gate MasterPassword{GateKind::MasterPassword};
const Gate Writable{GateKind::Writable};
// Stands directly before the plain Borrower gate in the row of CreateDocuments1. The investor gate
// below is placed the same way in the row of CreateInvestorDocs1.
const Gate AskBorrowerChoice{GateKind::AskBorrowerChoice};
const Gate AskInvestorChoice{GateKind::AskInvestorChoice};
const Gate ChecksPending{GateKind::ChecksPending};
// First in the lists of ChangeAccount1 and DeleteAccount1, ahead of the password and the level.
const Gate CloseEditorsFirst{GateKind::CloseEditors};
// A function rather than a constant because the number differs from row to row: 3 for checks and
// ACH, 4 for moving, changing or deleting an account, 5 for restore and setup. Level(3) gives a
// gate of kind Level with 3 as its number and both flags at their defaults.
Gate Level(int n)
{
    return Gate{GateKind::Level, n};
}

// The order of the rows is the order on screen, and a submenu's row must come before the rows that
// name it as parent, because BuildMainMenu looks the parent up while it walks. Names must be
// unique: they become object names and lookup keys, and FindMenuEntry would keep only the first of
// two equal ones. Different rows may share a handler, as Statistics1, LoanStatus8811 and
// N881Report1 do. Designated initializers have to follow the declaration order of MenuEntry, so a
// new field is written in its place, not at the end.
std::vector<MenuEntry> buildEntries()
{
    using M = TfrmMain;
    // Captions stand as the user sees them; the handlers are those of the main window.
    return {
        // ---- File
        {.parent = "", .name = "File1", .caption = "&File", .submenu = true},
        {.parent = "File1", .name = "Exit1", .caption = "E&xit", .handler = &M::Exit1Click},

        // ---- Edit
        {.parent = "", .name = "Edit1", .caption = "&Edit", .submenu = true},
        {.parent = "Edit1", .name = "Borrower1", .caption = "&Borrower", .gates = {Lock, BorrowerAdd},
         .target = "TfrmInpuBorr", .kind = K::Single, .handler = &M::Borrower1Click},
        {.parent = "Edit1", .name = "Investor1", .caption = "&Investor", .gates = {Lock, InvestorAdd},
         .target = "TfrmInveInp2", .kind = K::Single, .handler = &M::Investor1Click},
        {.parent = "Edit1", .name = "Cut1", .caption = "Cu&t", .handler = &M::Cut1Click, .hint = "Cut",
         .shortcut = "Ctrl+X", .separatorBefore = true},
        {.parent = "Edit1", .name = "Copy1", .caption = "&Copy", .handler = &M::Copy1Click, .hint = "Copy",
         .shortcut = "Ctrl+C"},
        {.parent = "Edit1", .name = "Paste1", .caption = "&Paste", .handler = &M::Paste1Click, .hint = "Paste",
         .shortcut = "Ctrl+V"},

        // ---- Docs
        {.parent = "", .name = "Docs1", .caption = "&Docs", .submenu = true},
        {.parent = "Docs1", .name = "CreateDocuments1", .caption = "Create &Borrower Docs",
         .gates = {Lock, Writable, AskBorrowerChoice, Borrower}, .target = "TfrmDocPrep", .kind = K::Modal,
         .handler = &M::CreateDocuments1Click},
        {.parent = "Docs1", .name = "CreateInvestorDocs1", .caption = "Create &Investor Docs",
         .gates = {Lock, AskInvestorChoice, Investor}, .target = "TfrmDocPrep", .kind = K::Modal,
         .handler = &M::CreateInvestorDocs1Click},
        {.parent = "Docs1", .name = "DocMaintenance1", .caption = "&Maintain Docs", .target = "TfrmDocMaint",
         .kind = K::Modal, .handler = &M::DocMaintenance1Click},
        // Enabled by the start-up once the report runner exists.
        {.parent = "Docs1", .name = "Reports1", .caption = "&Reports", .submenu = true, .separatorBefore = true,
         .initiallyEnabled = false},
        {.parent = "Reports1", .name = "BorrowerListing1", .caption = "Borrower Listing", .target = "TDlgActList",
         .kind = K::Modal, .handler = &M::AccountListing1Click},
        {.parent = "Reports1", .name = "InvestorListing1", .caption = "Investor Listing", .target = "TDlgInvList",
         .kind = K::Modal, .handler = &M::InvestorListing1Click},
        {.parent = "Reports1", .name = "Status1", .caption = "Status", .target = "TDlgActStat", .kind = K::Modal,
         .handler = &M::AccountStatus1Click},
        {.parent = "Reports1", .name = "Pipeline1", .caption = "Loans by Status", .target = "TDlgPipeLine",
         .kind = K::Modal, .handler = &M::Pipeline1Click},
        {.parent = "Reports1", .name = "Tickler1", .caption = "Tickler", .target = "TDlgTickler", .kind = K::Modal,
         .handler = &M::Tickler1Click},
        {.parent = "Reports1", .name = "Labels1", .caption = "Labels", .target = "TDlgLabelPrint", .kind = K::Modal,
         .handler = &M::Labels1Click},
        {.parent = "Reports1", .name = "Statistics1", .caption = "Statistics", .target = "TDlgLoanStat",
         .kind = K::Modal, .handler = &M::Statistics1Click},
        {.parent = "Reports1", .name = "SignaturePage1", .caption = "Signature Page", .gates = {BorrowerNew},
         .target = "TDlgSignPage", .kind = K::CreateOnly, .handler = &M::SignaturePage1Click},
        {.parent = "Reports1", .name = "DocPrepVariables1", .caption = "Doc Prep Variables", .target = "TfrmWptable",
         .kind = K::Modal, .handler = &M::DocPrepVariables1Click},
        // Hidden by the start-up.
        {.parent = "Docs1", .name = "mnuCaDreDp", .caption = "CA DRE", .submenu = true, .initiallyVisible = false},
        {.parent = "mnuCaDreDp", .name = "LoanStatus8811", .caption = "Loan Status / 881", .target = "TDlgLoanStat",
         .kind = K::Modal, .handler = &M::Statistics1Click},
        {.parent = "mnuCaDreDp", .name = "Multilender8521", .caption = "Multi-lender / 852", .target = "TDlgLStat852",
         .kind = K::Modal, .handler = &M::N852Report1Click},
        {.parent = "mnuCaDreDp", .name = "ThresholdBroker", .caption = "Threshold Broker", .target = "TfrmThreshold",
         .kind = K::Modal, .handler = &M::ThresholdBrokerClick},
        {.parent = "mnuCaDreDp", .name = "InvestorQuestionnaire1", .caption = "Investor Questionnaire",
         .target = "TfrmInv_Questionnaire", .kind = K::Modal, .handler = &M::InvestorQuestionnaire1Click},

        // ---- Servicing
        {.parent = "", .name = "Servicing1", .caption = "&Servicing", .submenu = true},
        {.parent = "Servicing1", .name = "Receipts1", .caption = "&Receipts", .submenu = true},
        {.parent = "Receipts1", .name = "Payment1", .caption = "&Log Payments", .gates = {Lock, Borrower},
         .target = "TfrmServPaym", .kind = K::Modal, .handler = &M::Payment1Click},
        {.parent = "Receipts1", .name = "DepositSlip1", .caption = "Deposit Slip", .target = "TDlgDepoSlip",
         .kind = K::Modal, .handler = &M::DepositSlip1Click},
        {.parent = "Receipts1", .name = "PaymentDue1", .caption = "Payment &Due", .target = "TdlgPaymDue",
         .kind = K::Modal, .handler = &M::PaymentDue1Click},
        {.parent = "Servicing1", .name = "Disbursements1", .caption = "&Disbursements", .submenu = true},
        {.parent = "Disbursements1", .name = "PaymentJournal1", .caption = "Payment Journal",
         .target = "TDlgPmtJournal", .kind = K::Modal, .handler = &M::PaymentJournal1Click},
        {.parent = "Disbursements1", .name = "PreCheckReport1", .caption = "Pre-Check Report",
         .target = "TDlgPreCheck", .kind = K::Modal, .handler = &M::PreCheckReport1Click},
        {.parent = "Disbursements1", .name = "PrintChecks1", .caption = "Print &Checks",
         .gates = {CheckPassword, ChecksPending, Level(3)}, .target = "TfrmPrintCheck", .kind = K::Command,
         .handler = &M::PrintChecks1Click},
        {.parent = "Disbursements1", .name = "CheckAdjustment1", .caption = "Check Adjustment",
         .gates = {Lock, InvestorAdd}, .target = "TfrmAdjustment", .kind = K::Single,
         .handler = &M::CheckAdjustment1Click},
        {.parent = "Disbursements1", .name = "DepositLetter1", .caption = "Deposit &Letter",
         .target = "TDlgDirectDeposit", .kind = K::Modal, .handler = &M::DepositLetter1Click},
        {.parent = "Disbursements1", .name = "BalanceCheckbook1", .caption = "Balance Checkbook",
         .target = "TfrmBalCkReg", .kind = K::Command, .handler = &M::BalanceCheckbook1Click},
        // Enabled by the start-up.
        // Writing a bank file pays money as a check run does: the same level and password.
        {.parent = "Disbursements1", .name = "ACHExport1", .caption = "ACH", .gates = {Level(3), CheckPassword},
         .target = "TDlgACHExport", .kind = K::Modal, .handler = &M::ACHExport1Click, .initiallyEnabled = false},
        {.parent = "Servicing1", .name = "Borrower2", .caption = "&Borrower", .submenu = true},
        {.parent = "Borrower2", .name = "AccountListing1", .caption = "&Account Listing", .target = "TDlgActList",
         .kind = K::Modal, .handler = &M::AccountListing1Click},
        {.parent = "Borrower2", .name = "AccountStatus1", .caption = "Account Status", .target = "TDlgActStat",
         .kind = K::Modal, .handler = &M::AccountStatus1Click},
        {.parent = "Borrower2", .name = "Pipeline2", .caption = "Loans by Status", .target = "TDlgPipeLine",
         .kind = K::Modal, .handler = &M::Pipeline2Click},
        {.parent = "Borrower2", .name = "PaymentHistory1", .caption = "&Payment History", .target = "TDlgBorrPmtHis",
         .kind = K::Modal, .handler = &M::PaymentHistory1Click},
        {.parent = "Borrower2", .name = "OutstandingBalance1", .caption = "&Outstanding Balance",
         .target = "TDlgBorrOutBal", .kind = K::Modal, .handler = &M::OutstandingBalance1Click},
        {.parent = "Borrower2", .name = "LoanBalance1", .caption = "Loa&n Balance", .target = "TDlgLoanBal",
         .kind = K::Modal, .handler = &M::LoanBalance1Click},
        {.parent = "Borrower2", .name = "YieldReport1", .caption = "Yield Report", .target = "TdlgYieldRpt",
         .kind = K::Modal, .handler = &M::YieldReport1Click},
        {.parent = "Borrower2", .name = "LedgerCards1", .caption = "&Ledger Cards", .target = "TDlgBorrLedgerCard",
         .kind = K::Modal, .handler = &M::LedgerCards1Click},
        {.parent = "Borrower2", .name = "FirstPaymentLetter1", .caption = "&First Payment Letter",
         .gates = {BorrowerNew}, .target = "TDlgInitLetter", .kind = K::Modal,
         .handler = &M::FirstPaymentLetter1Click},
        {.parent = "Borrower2", .name = "Statement3", .caption = "&Statement", .target = "TfrmStatements",
         .kind = K::Modal, .handler = &M::Statement3Click, .hint = "Print Borrower Short Statement"},
        {.parent = "Borrower2", .name = "Coupons1", .caption = "&Coupons", .target = "TDlgCoupon", .kind = K::Command,
         .handler = &M::Coupons1Click},
        {.parent = "Borrower2", .name = "BorrowerLabels1", .caption = "&Mailing Labels", .target = "TDlgLabelPrint",
         .kind = K::Modal, .handler = &M::Labels1Click},
        {.parent = "Borrower2", .name = "Delinquency1", .caption = "Delin&quency ", .submenu = true},
        {.parent = "Delinquency1", .name = "DelinquencyReport1", .caption = "Report", .target = "TDlgDelinquent",
         .kind = K::Modal, .handler = &M::DelinquencyReport1Click},
        {.parent = "Delinquency1", .name = "Aging1", .caption = "Aging", .target = "TDlgAging", .kind = K::Modal,
         .handler = &M::Aging1Click},
        {.parent = "Delinquency1", .name = "DelinquencyLetter1", .caption = "Letter", .target = "TDlgDeliLett",
         .kind = K::Modal, .handler = &M::DelinquencyLetter1Click},
        {.parent = "Borrower2", .name = "Borrower1098s1", .caption = "Borrower 109&8s", .target = "TDlgBorr1098",
         .kind = K::Modal, .handler = &M::Borrower1098s1Click},
        {.parent = "Borrower2", .name = "RequestforDemand1", .caption = "&Request for Demand", .gates = {BorrowerNew},
         .target = "TDlgOnDemand", .kind = K::Modal, .handler = &M::RequestforDemand1Click},
        {.parent = "Borrower2", .name = "BalloonNotice1", .caption = "&Balloon Notice", .target = "TDlgBalloon",
         .kind = K::Modal, .handler = &M::BalloonNotice1Click},
        {.parent = "Borrower2", .name = "UnappliedReport1", .caption = "Unapplied Report", .target = "TDlgUnapplied",
         .kind = K::Modal, .handler = &M::UnappliedReport1Click},
        {.parent = "Borrower2", .name = "IncrementalFunding1", .caption = "&Incremental Funding", .submenu = true},
        {.parent = "IncrementalFunding1", .name = "OpenFunding1", .caption = "Open Funding", .target = "TfrmIncrList",
         .kind = K::Modal, .handler = &M::OpenFunding1Click},
        {.parent = "IncrementalFunding1", .name = "InterestDue1", .caption = "Interest Due",
         .target = "TDlgBorrIncFund", .kind = K::Modal, .handler = &M::InterestDue1Click},
        {.parent = "IncrementalFunding1", .name = "IncrStatement1", .caption = "Statement",
         .target = "TDlgBorrIncFund", .kind = K::Modal, .handler = &M::IncrStatement1Click},
        {.parent = "IncrementalFunding1", .name = "NewFundings1", .caption = "New Fundings",
         .target = "TDlgNewIncFund", .kind = K::Modal, .handler = &M::NewFundings1Click},
        {.parent = "IncrementalFunding1", .name = "Distribution1", .caption = "Distribution",
         .target = "TDlgIncFundDist", .kind = K::Modal, .handler = &M::Distribution1Click},
        {.parent = "Borrower2", .name = "HELOC1", .caption = "HELOC", .submenu = true},
        {.parent = "HELOC1", .name = "OpenFunding2", .caption = "Open Funding", .target = "TfrmIncrList",
         .kind = K::Modal, .handler = &M::OpenFunding2Click},
        {.parent = "HELOC1", .name = "InterestDue2", .caption = "Interest Due", .target = "TDlgBorrHelocFund",
         .kind = K::Modal, .handler = &M::InterestDue2Click},
        {.parent = "HELOC1", .name = "HelocStatement1", .caption = "Statement", .target = "TDlgBorrHelocFund",
         .kind = K::Modal, .handler = &M::HelocStatement1Click},
        {.parent = "HELOC1", .name = "NewFundings2", .caption = "New Fundings", .target = "TDlgNewIncFund",
         .kind = K::Modal, .handler = &M::NewFundings2Click},
        {.parent = "Borrower2", .name = "AmortizationSchedule2", .caption = "Amortization Schedule",
         .gates = {BorrowerNew}, .target = "TfrmBorrInvAmort", .kind = K::Modal,
         .handler = &M::AmortizationSchedule2Click},
        {.parent = "Borrower2", .name = "InvestorAssessments1", .caption = "Investor Assessments",
         .gates = {BorrowerNew}, .target = "TfrmBorrAssessment", .kind = K::Modal,
         .handler = &M::InvestorAssessments1Click},
        {.parent = "Servicing1", .name = "Investor2", .caption = "&Investor", .submenu = true},
        {.parent = "Investor2", .name = "InvestorListing2", .caption = "Investor Listing", .target = "TDlgInvList",
         .kind = K::Modal, .handler = &M::InvestorListing1Click},
        {.parent = "Investor2", .name = "InvPaymentHistory1", .caption = "Payment History", .target = "TDlgInvPmtHis",
         .kind = K::Modal, .handler = &M::InvPaymentHistory1Click},
        {.parent = "Investor2", .name = "Portfolio1", .caption = "P&ortfolio", .gates = {InvestorNewAdd},
         .target = "TDlgInvePort", .kind = K::Modal, .handler = &M::Portfolio1Click},
        {.parent = "Investor2", .name = "ShareReport1", .caption = "&Share Report", .target = "TDlgShareRpt",
         .kind = K::Modal, .handler = &M::ShareReport1Click},
        {.parent = "Investor2", .name = "Investor1099s1", .caption = "Investor 10&99s", .target = "TDlgInve1099",
         .kind = K::Modal, .handler = &M::Investor1099s1Click},
        // Shown by the start-up for Canadian installations.
        {.parent = "Investor2", .name = "CanadianT5", .caption = "Canadian T5", .target = "TFrmT5", .kind = K::Modal,
         .handler = &M::CanadianT5Click, .initiallyVisible = false},
        {.parent = "Investor2", .name = "MailingLabel1", .caption = "Mailing &Labels", .target = "TDlgLabelPrint",
         .kind = K::Modal, .handler = &M::MailingLabel1Click},
        {.parent = "Investor2", .name = "LenderStatement1", .caption = "Lender Statement", .target = "TDlgInveStmt",
         .kind = K::Modal, .handler = &M::LenderStatement1Click},
        {.parent = "Investor2", .name = "InvestmentBreakdown1", .caption = "Investment Breakdown",
         .gates = {InvestorNew}, .target = "TDlgInveBrkD", .kind = K::Modal,
         .handler = &M::InvestmentBreakdown1Click},
        {.parent = "Servicing1", .name = "Reports2", .caption = "Re&ports", .submenu = true},
        {.parent = "Reports2", .name = "DailyCash1", .caption = "Daily Cash", .target = "TDlgServDailyCash",
         .kind = K::Modal, .handler = &M::DailyCash1Click},
        {.parent = "Reports2", .name = "BankReconciliation1", .caption = "Bank Reconciliation",
         .target = "TDlgServBankRec", .kind = K::Modal, .handler = &M::BankReconciliation1Click},
        {.parent = "Reports2", .name = "FeesCollected1", .caption = "&Fees Collected", .target = "TDlgFeesColl",
         .kind = K::Modal, .handler = &M::FeesCollected1Click},
        {.parent = "Reports2", .name = "Tickler2", .caption = "Tickler", .target = "TDlgTickler", .kind = K::Modal,
         .handler = &M::Tickler1Click},
        {.parent = "Reports2", .name = "BankPortfolio1", .caption = "Bank &Portfolio", .target = "TDlgBankPort",
         .kind = K::Modal, .handler = &M::BankPortfolio1Click},
        {.parent = "Reports2", .name = "NMLSReport1", .caption = "NMLS Call Report", .target = "TfrmNMLS",
         .kind = K::Modal, .handler = &M::NMLSReport1Click},
        // Shown, never enabled.
        {.parent = "Reports2", .name = "SubServicingReports1", .caption = "Sub Servicng Reports",
         .target = "TfrmSubServ", .kind = K::Modal, .handler = &M::SubServicingReports1Click,
         .initiallyEnabled = false},
        // Shown by the start-up for Californian installations.
        {.parent = "Servicing1", .name = "mnuCaDreLS", .caption = "CA DRE", .submenu = true,
         .initiallyVisible = false},
        {.parent = "mnuCaDreLS", .name = "N881Report1", .caption = "Loan Status / 881", .target = "TDlgLoanStat",
         .kind = K::Modal, .handler = &M::Statistics1Click},
        {.parent = "mnuCaDreLS", .name = "N852Report1", .caption = "Multi-lender / 852", .target = "TDlgLStat852",
         .kind = K::Modal, .handler = &M::N852Report1Click},
        {.parent = "mnuCaDreLS", .name = "ThresholdBroker1", .caption = "Threshold Broker", .target = "TfrmThreshold",
         .kind = K::Modal, .handler = &M::ThresholdBrokerClick},
        {.parent = "mnuCaDreLS", .name = "InvestorQuestionnaire2", .caption = "Investor Questionnaire",
         .target = "TfrmInv_Questionnaire", .kind = K::Modal, .handler = &M::InvestorQuestionnaire1Click},

        // ---- Escrow
        {.parent = "", .name = "Escrow1", .caption = "Es&crow", .submenu = true},
        {.parent = "Escrow1", .name = "ChooseBankAccount1", .caption = "Choose &Bank Account", .gates = {Lock},
         .target = "TfrmTrustSelect", .kind = K::Modal, .handler = &M::ChooseBankAccount1Click},
        {.parent = "Escrow1", .name = "ChecksDeposits1", .caption = "&Checks/Deposits", .submenu = true},
        {.parent = "ChecksDeposits1", .name = "EscrowDepositSlip1", .caption = "Deposit &Slip",
         .target = "TDlgEscDepoSlip", .kind = K::Modal, .handler = &M::EscrowDepositSlip1Click},
        {.parent = "ChecksDeposits1", .name = "ReviewEntries1", .caption = "Review &Entries", .target = "TfrmReview",
         .kind = K::Modal, .handler = &M::ReviewEntries1Click},
        {.parent = "ChecksDeposits1", .name = "BalanceCheckBooks1", .caption = "&Balance Check Books",
         .target = "TfrmBalTrAcct", .kind = K::Modal, .handler = &M::BalanceCheckBooks1Click},
        {.parent = "Escrow1", .name = "Vendor1", .caption = "Ven&dor", .submenu = true},
        {.parent = "Vendor1", .name = "InputVendor", .caption = "&Input", .gates = {VendorAdd},
         .target = "TfrmInpuVend", .kind = K::Single, .handler = &M::InputVendorClick},
        {.parent = "Vendor1", .name = "Listing1", .caption = "&Listing", .target = "", .kind = K::Command,
         .handler = &M::Listing1Click},
        {.parent = "Vendor1", .name = "N1099s1", .caption = "10&99s", .target = "TDlg1099", .kind = K::Modal,
         .handler = &M::N1099s1Click},
        {.parent = "Vendor1", .name = "VendorTransactions1", .caption = "Vendor &Transactions",
         .target = "TDlgVendorTrans", .kind = K::Modal, .handler = &M::VendorTransactions1Click},
        {.parent = "Escrow1", .name = "Reports3", .caption = "&Reports", .submenu = true},
        {.parent = "Reports3", .name = "DailyCash2", .caption = "&Daily Cash", .target = "TDlgDailyCash",
         .kind = K::Modal, .handler = &M::DailyCash2Click},
        {.parent = "Reports3", .name = "BankReconciliationReport1", .caption = "Bank &Reconciliation Report",
         .target = "TDlgBankRec", .kind = K::Modal, .handler = &M::BankReconciliationReport1Click},
        {.parent = "Reports3", .name = "BorrowerLedger1", .caption = "Borrower &Ledger", .target = "TDlgBorrLedger",
         .kind = K::Modal, .handler = &M::BorrowerLedger1Click},
        {.parent = "Reports3", .name = "BorrowerBalance1", .caption = "Borrower &Balance", .target = "TDlgBorrBalance",
         .kind = K::Modal, .handler = &M::BorrowerBalance1Click},
        {.parent = "Reports3", .name = "InvestorLedger1", .caption = "&Investor Ledger", .target = "TDlgInvLedger",
         .kind = K::Modal, .handler = &M::InvestorLedger1Click},
        {.parent = "Reports3", .name = "InvestorBalance1", .caption = "In&vestor Balance", .target = "TDlgInvBalance",
         .kind = K::Modal, .handler = &M::InvestorBalance1Click},
        {.parent = "Reports3", .name = "AccountBalances1", .caption = "Account Balances", .target = "TfrmEscBal",
         .kind = K::Modal, .handler = &M::AccountBalances1Click},
        {.parent = "Reports3", .name = "DRE856Report1", .caption = "DRE Form 856", .target = "Tfrm856",
         .kind = K::Modal, .handler = &M::DRE856Report1Click},
        {.parent = "Reports3", .name = "GeneralLedgerReport1", .caption = "General Ledger Report",
         .target = "TfrmGenLedger", .kind = K::Modal, .handler = &M::GeneralLedgerReport1Click},
        {.parent = "Escrow1", .name = "EscrowAnalysis1", .caption = "Escrow Analysis", .submenu = true},
        {.parent = "EscrowAnalysis1", .name = "EscrowedAccounts1", .caption = "Escrowed Accounts",
         .target = "TfrmEscrowedAccounts", .kind = K::Modal, .handler = &M::EscrowedAccounts1Click},
        {.parent = "EscrowAnalysis1", .name = "EscrowStatement2", .caption = "Statements",
         .target = "TfrmEscrowedDetails", .kind = K::Modal, .handler = &M::EscrowStatement2Click},
        {.parent = "EscrowAnalysis1", .name = "EscrowAnalysis3", .caption = "Analysis Report",
         .target = "TfrmImpoundStatement", .kind = K::Modal, .handler = &M::EscrowAnalysis3Click},

        // ---- Utilities
        {.parent = "", .name = "Utilities1", .caption = "&Utilities", .submenu = true},
        {.parent = "Utilities1", .name = "ResetPassword1", .caption = "&Logoff All Users", .target = "TfrmReset",
         .kind = K::Command, .handler = &M::ResetPassword1Click},
        {.parent = "Utilities1", .name = "Backup1", .caption = "&Backup", .target = "TfrmBackup", .kind = K::Command,
         .handler = &M::Backup1Click, .separatorBefore = true},
        {.parent = "Utilities1", .name = "Restore1", .caption = "&Restore", .gates = {MasterPassword, Level(5)},
         .target = "TfrmBackup", .kind = K::Command, .handler = &M::Restore1Click},
        {.parent = "Utilities1", .name = "Setup1", .caption = "&Setup", .gates = {MasterPassword, Level(5)},
         .target = "TFrmSetup", .kind = K::Modal, .handler = &M::Setup1Click, .separatorBefore = true},
        {.parent = "Utilities1", .name = "Index1", .caption = "Inde&x", .target = "TIndexDlg", .kind = K::Command,
         .handler = &M::Index1Click},
        {.parent = "Utilities1", .name = "CustomReports1", .caption = "C&ustom Reports", .target = "TfrmReporter",
         .kind = K::Modal, .handler = &M::CustomReports1Click},
        // Hidden by the start-up for Canadian installations.
        {.parent = "Utilities1", .name = "PaymentCalculator1", .caption = "Payment Calculator",
         .target = "TfrmPmtCalc", .kind = K::Modal, .handler = &M::PaymentCalculator1Click,
         .separatorBefore = true},
        {.parent = "Utilities1", .name = "AmortizationSchedule1", .caption = "Amortization Schedule",
         .target = "TfrmAmortization", .kind = K::Modal, .handler = &M::AmortizationSchedule1Click},
        {.parent = "Utilities1", .name = "Calculator1", .caption = "Calculator", .handler = &M::Calculator1Click},
        {.parent = "Utilities1", .name = "Tasks1", .caption = "&Tasks", .target = "TfrmTasks", .kind = K::Single,
         .handler = &M::Tasks1Click},
        {.parent = "Utilities1", .name = "ExportImportAccount1", .caption = "&Import/Export an Account",
         .gates = {Level(4)}, .target = "TdlgExportImport", .kind = K::Command,
         .handler = &M::ExportImportAccount1Click, .separatorBefore = true},
        {.parent = "Utilities1", .name = "UpdateWebData1", .caption = "Update Web Data",
         .handler = &M::UpdateWebData1Click},
        {.parent = "Utilities1", .name = "ImportCalyxPointData1", .caption = "Import Other Data",
         .target = "TfrmCalyxIn", .kind = K::Modal, .handler = &M::ImportCalyxPointData1Click},
        {.parent = "Utilities1", .name = "ExporttoAccounting1", .caption = "Accounting Link",
         .target = "TfrmAcctLinkExp", .kind = K::Modal, .handler = &M::ExporttoAccounting1Click},
        {.parent = "Utilities1", .name = "ChangeAccount1", .caption = "Chan&ge an Account",
         .gates = {CloseEditorsFirst, MasterPassword, Level(4)}, .target = "TfrmChangeAcct", .kind = K::Command,
         .handler = &M::ChangeAccount1Click, .separatorBefore = true},
        {.parent = "Utilities1", .name = "DeleteAccount1", .caption = "&Delete an Account",
         .gates = {CloseEditorsFirst, MasterPassword, Level(4)}, .target = "TfrmDeleteAcct", .kind = K::Command,
         .handler = &M::DeleteAccount1Click},
        {.parent = "Utilities1", .name = "DaysBetweenDate1", .caption = "Days Between Date", .target = "TfrmDBD",
         .kind = K::Modal, .handler = &M::DaysBetweenDate1Click, .separatorBefore = true},
        {.parent = "Utilities1", .name = "CopyInvestor1", .caption = "Copy Investor", .target = "TfrmCopyInv",
         .kind = K::Modal, .handler = &M::CopyInvestor1Click},
        // Shown by the start-up when the adjustable-rate utility is on.
        {.parent = "Utilities1", .name = "UtilPrimePlus1", .caption = "Set Adjustable Rates",
         .target = "TUtilPrimePlus", .kind = K::Modal, .handler = &M::UtilPrimePlus1Click,
         .initiallyVisible = false},
        {.parent = "Utilities1", .name = "AuditLogReport1", .caption = "Audit Log Report", .target = "TfrmAuditRpt",
         .kind = K::Modal, .handler = &M::AuditLogReport1Click},
        // Shown by the start-up when the land inventory module is on.
        {.parent = "Utilities1", .name = "Inventory1", .caption = "Inventory", .target = "TfrmInventory",
         .kind = K::Modeless, .handler = &M::Inventory1Click, .initiallyVisible = false},
        {.parent = "Utilities1", .name = "UpdateDatabase1", .caption = "Update Database", .target = "TfrmMakeNews",
         .kind = K::Command, .handler = &M::UpdateDatabase1Click, .separatorBefore = true},

        // ---- Window (its list of child windows is added each time it opens)
        {.parent = "", .name = "Window1", .caption = "&Window", .submenu = true},
        {.parent = "Window1", .name = "Cascade1", .caption = "&Cascade", .handler = &M::Cascade1Click},
        {.parent = "Window1", .name = "Tile1", .caption = "&Tile", .handler = &M::Tile1Click},
        {.parent = "Window1", .name = "CloseAll1", .caption = "Close &All", .handler = &M::CloseEditors},

        // ---- Help
        {.parent = "", .name = "Help1", .caption = "&Help", .submenu = true},
        {.parent = "Help1", .name = "UserManual1", .caption = "&User Manual",
         .handler = &M::UserManual1Click, .shortcut = "F1"},
        {.parent = "Help1", .name = "Support1", .caption = "&Support", .handler = &M::Support1Click},
        {.parent = "Help1", .name = "WhatsNew1", .caption = "&What's New", .handler = &M::WhatsNew1Click},
        {.parent = "Help1", .name = "About1", .caption = "&About", .handler = &M::About1Click,
         .separatorBefore = true},
    };
}

// Asks the style of the running application, so the QApplication must exist before any icon is
// made. The pictures follow the current style and can differ between platforms.
QIcon standardIcon(QStyle::StandardPixmap p)
{
    return QApplication::style()->standardIcon(p);
}

// Without a desktop session (a bare X server) the program has no icon theme and looks for
// theme icons only in its own resources: it then looks in the system's icon folders too, in
// the first of the usual desktop themes installed there.
void UseSystemIconTheme()
{
    // themeIcon calls this for each themed icon, yet the search paths and the theme belong to the
    // whole process. One pass is enough, and the flag keeps later calls from scanning the folders
    // again.
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so that the early returns below count as done too.
    done = true;
    // The paths Qt already knows stay in front and the system folders are appended, so a theme in
    // the program's own places is still found first.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = QDir(dir).filePath(QStringLiteral("icons"));
        // Skips a folder that is already listed, which would only be searched twice, and one that
        // does not exist on this machine.
        if (!paths.contains(icons) && QDir(icons).exists())
            paths << icons;
    }
    // Has to happen before a theme is chosen, and it also takes effect when the existing theme is
    // kept, which can then be found in the added folders.
    QIcon::setThemeSearchPaths(paths);
    // A desktop session has normally set a theme by now, and the user's choice is kept. "hicolor"
    // does not count as a choice: it is the common fallback theme and often lacks the edit icons,
    // so the search goes on as if no name were set.
    if (!QIcon::themeName().isEmpty() && QIcon::themeName() != QStringLiteral("hicolor"))
        return;
    // The theme is the outer loop, so preference by name wins over the order of the folders. With
    // breeze in the first folder and Adwaita in the second, Adwaita is taken. "hicolor" comes last
    // and is used only when none of the others is installed. A theme counts as installed when its
    // folder holds an index.theme file.
    for (const char* theme : {"Adwaita", "breeze", "oxygen", "Tango", "hicolor"})
        for (const QString& path : paths)
            if (QFileInfo::exists(QDir(path).filePath(QString::fromLatin1(theme) + QStringLiteral("/index.theme")))) {
                QIcon::setThemeName(QString::fromLatin1(theme));
                // Leaves both loops at once; a break would end only the inner one and let a later
                // theme replace this one. When nothing matches, the theme name stays as it was and
                // themeIcon falls back to the style's picture.
                return;
            }
}

// Takes the named icon from the theme, or the style's own picture when the theme has none, so a
// button does not end up blank on a machine without a theme.
QIcon themeIcon(const char* name, QStyle::StandardPixmap fallback)
{
    // Must run before fromTheme, which searches with the paths and the theme name that are set at
    // that moment.
    UseSystemIconTheme();
    return QIcon::fromTheme(QString::fromLatin1(name), standardIcon(fallback));
}

// Turns table text into a QString. The length is passed along because a string_view need not end
// in a zero byte. Each byte becomes one character as Latin-1, so a caption typed in UTF-8 with a
// letter outside ASCII would show as two or more wrong characters; the rows hold plain ASCII.
QString Q(std::string_view s)
{
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

// The table is built at the first call and shared by all later ones. It is constant and is not
// moved afterwards, which is what lets FindMenuEntry hand out pointers into it.
const std::vector<MenuEntry>& MainMenuEntries()
{
    static const std::vector<MenuEntry> entries = buildEntries();
    return entries;
}

// Finds a row by its exact name, case included, and gives nullptr for a name that is not in the
// table, so the caller has to test the result. The row belongs to the table and must not be
// deleted.
const MenuEntry* FindMenuEntry(std::string_view name)
{
    // Built once from the table by a lambda that is called on the spot, so the map can be const.
    // Keys and values both point into the rows and copy no text; they stay good because the rows
    // live in the static vector of MainMenuEntries.
    static const std::map<std::string_view, const MenuEntry*> index = [] {
        std::map<std::string_view, const MenuEntry*> m;
        // The loop must run by reference. With a copy of each row, the stored address would be
        // that of the loop variable and would dangle after the first round. emplace leaves an
        // existing key alone, so of two rows with one name the earlier would be kept.
        for (const MenuEntry& e : MainMenuEntries())
            m.emplace(e.name, &e);
        return m;
    }();
    const auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

// The tool bar buttons from left to right. Each entry gives the button's object name, its hint,
// and the name of the menu row it stands for. BuildMainMenu looks up that row, and also an icon
// under the button's name, with at(), so a new button needs a row in the menu table and an entry
// in the icon map or the window's construction throws.
const std::vector<ToolButtonEntry>& ToolBarEntries()
{
    static const std::vector<ToolButtonEntry> entries = {
        {"BorrowerButton", "Enter Borrower and Loan Information", "Borrower1"},
        {"PaymentButton", "Log Borrower Payments", "Payment1"},
        {"DocsButton", "Mail Merge Borrower Documents", "CreateDocuments1"},
        {"InvestorButton", "Investor Information", "Investor1"},
        {"VendorButton", "Vendor Information", "InputVendor"},
        {"BankButton", "Other Bank Accounts", "ChooseBankAccount1"},
        {"TasksButton", "Task Manager", "Tasks1"},
        {"ExitButton", "Exit Application|Exit the Application", "Exit1"},
        {"CutButton", "Cut the selected text to the clipboard", "Cut1"},
        {"CopyButton", "Copy the selected text to the clipboard", "Copy1"},
        {"PasteButton", "Paste the text of the clipboard", "Paste1"},
    };
    return entries;
}

// Gives the part of a hint before the first bar, used as the tool tip. "Exit Application|Exit the
// Application" gives "Exit Application"; a hint without a bar, such as "Cut", is returned whole.
std::string ShortHint(std::string_view hint)
{
    const auto bar = hint.find('|');
    return std::string(bar == std::string_view::npos ? hint : hint.substr(0, bar));
}

// Gives the part after the first bar, used in the status bar: "Exit the Application" for the exit
// button's hint. Without a bar the whole hint serves again, so short and long text are then the
// same. A bar at the very end gives an empty text, since substr accepts a start equal to the
// length.
std::string LongHint(std::string_view hint)
{
    const auto bar = hint.find('|');
    return std::string(bar == std::string_view::npos ? hint : hint.substr(bar + 1));
}

// Ties each single window to its class name. The names must match the target texts in the menu
// table letter for letter. The payment window is among them although its menu row is of kind
// Modal, so the kind alone does not tell which windows are tracked this way.
const char* SingleWindowClass(SingleWindow w)
{
    switch (w) {
    case SingleWindow::BorrowerEditor: return "TfrmInpuBorr";
    case SingleWindow::InvestorEditor: return "TfrmInveInp2";
    case SingleWindow::PaymentWindow: return "TfrmServPaym";
    case SingleWindow::VendorEditor: return "TfrmInpuVend";
    case SingleWindow::AdjustmentEditor: return "TfrmAdjustment";
    case SingleWindow::TasksWindow: return "TfrmTasks";
    }
    // For a value outside the enumerators. The switch has no default, so a compiler that checks
    // switches can point out an enumerator added later without a name here.
    return "";
}

// The reverse of SingleWindowClass, found by comparing with each name in turn. That keeps the
// names in one place: a new window needs its case there and its value in SingleWindows, and
// nothing here.
bool SingleWindowOf(std::string_view className, SingleWindow* which)
{
    for (SingleWindow w : SingleWindows) {
        if (className == SingleWindowClass(w)) {
            // A caller that only wants to know whether the class is a single window may pass
            // nullptr. When no name matches, the variable is left untouched, so it must not be
            // read after a false result.
            if (which)
                *which = w;
            return true;
        }
    }
    return false;
}

// Runs once for a window: a second call would append all menus and another tool bar. The steps
// depend on each other in this order: the rows fill the two maps, the window's members are taken
// from the maps, and the tool bar then finds its commands there. This function does not read a
// row's gates, target or kind; it only connects the handler, and the object names it sets let
// other code find a menu, an action or a button by its row's name.
void BuildMainMenu(TfrmMain& w)
{
    QMenuBar* bar = w.menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Lookup tables for the time of this call, keyed by row name. The keys point at the text of
    // the static rows and the values at objects that belong to the window, so nothing has to be
    // freed at the end.
    std::map<std::string_view, QMenu*> menus;
    std::map<std::string_view, QAction*> actions;

    for (const MenuEntry& e : MainMenuEntries()) {
        const QString name = Q(e.name);
        const QString caption = Q(e.caption);
        QAction* action = nullptr;
        // An empty parent marks a menu of the bar itself. On this path neither separatorBefore nor
        // handler is looked at, so setting them on such a row has no effect.
        if (std::string_view(e.parent).empty()) {
            QMenu* m = bar->addMenu(caption);
            m->setObjectName(name);
            // The menu takes the plain row name and its action the name with "Item" added, for
            // instance "Docs1" and "Docs1Item". With one name for both, a lookup by object name
            // could return either.
            m->menuAction()->setObjectName(name + QStringLiteral("Item"));
            // Qt menus do not show the tool tips of their actions unless told to; without this the
            // hints would appear only in the status bar.
            m->setToolTipsVisible(true);
            menus[e.name] = m;
            action = m->menuAction();
        } else {
            // Throws std::out_of_range when the parent's row has not been handled yet, or when the
            // parent is a command rather than a menu. A row in the wrong place therefore fails at
            // start-up and does not vanish silently.
            QMenu* parent = menus.at(e.parent);
            // The line must be added before the entry itself, because both are appended at the end
            // of the parent menu.
            if (e.separatorBefore)
                parent->addSeparator();
            // Decided by the flag and not by whether the row has children, so a submenu without
            // rows beneath it would still appear, and a command cannot serve as a parent. A
            // handler set on a submenu row is not connected.
            if (e.submenu) {
                QMenu* m = parent->addMenu(caption);
                m->setObjectName(name);
                m->menuAction()->setObjectName(name + QStringLiteral("Item"));
                m->setToolTipsVisible(true);
                menus[e.name] = m;
                action = m->menuAction();
            } else {
                // The window owns the action, since QMenu::addAction with an existing action takes
                // no ownership. The action can therefore also sit on the tool bar and lives as
                // long as the window does.
                action = new QAction(caption, &w);
                action->setObjectName(name);
                parent->addAction(action);
                // A command without a handler still appears in the menu, but choosing it does
                // nothing.
                if (e.handler) {
                    // The lambda holds its own copy of the member pointer and a reference to the
                    // window. Passing the window as the context object ends the connection when
                    // the window is destroyed, so the reference is not used after that. The lambda
                    // takes no argument, which drops the checked flag that triggered sends.
                    const MainHandler h = e.handler;
                    QObject::connect(action, &QAction::triggered, &w, [&w, h] { (w.*h)(); });
                }
            }
        }
        // Tests the first character, so a row without a hint must hold an empty text and not a
        // null pointer; the same goes for the shortcut below. Without a hint the tool tip stays
        // Qt's default, which is made from the caption.
        if (*e.hint) {
            action->setToolTip(Q(ShortHint(e.hint)));
            action->setStatusTip(Q(LongHint(e.hint)));
        }
        if (*e.shortcut) {
            // PortableText reads the key names as written in the table, whatever the user's
            // language. With native text "Ctrl+X" might not be understood where the key has
            // another name.
            action->setShortcut(QKeySequence(Q(e.shortcut), QKeySequence::PortableText));
            // The focused edit field keeps its own cut, copy and paste keys; the menu's
            // shortcut reaches every other control.
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // For a submenu the action is the menu's own, so hiding or disabling it here closes off
        // the whole submenu: Reports1 starts disabled and its rows cannot be reached from the
        // menu, though each of their actions is itself enabled.
        action->setVisible(e.initiallyVisible);
        action->setEnabled(e.initiallyEnabled);
        // Holds commands and submenus alike, since both branches above set the action. The
        // window's members and the tool bar are looked up in it below.
        actions[e.name] = action;
    }

    // The window keeps pointers to the menus and commands that are changed or reached after
    // construction. The texts must equal row names in the table: renaming a row without changing
    // it here makes at() throw while the window is built. Menus come from one map and single
    // commands from the other, because a QMenu and its action are different objects.
    w.File1 = menus.at("File1");
    w.Edit1 = menus.at("Edit1");
    w.Docs1 = menus.at("Docs1");
    w.Servicing1 = menus.at("Servicing1");
    w.Escrow1 = menus.at("Escrow1");
    w.Utilities1 = menus.at("Utilities1");
    w.Window1 = menus.at("Window1");
    w.Help1 = menus.at("Help1");
    w.Reports1 = menus.at("Reports1");
    w.mnuCaDreDp = menus.at("mnuCaDreDp");
    w.Disbursements1 = menus.at("Disbursements1");
    w.Investor2 = menus.at("Investor2");
    w.mnuCaDreLS = menus.at("mnuCaDreLS");
    // From here on the members are actions, not menus. Several of them are rows that the table
    // starts hidden or disabled, such as ACHExport1, CanadianT5, UtilPrimePlus1 and Inventory1,
    // and the pointer is the handle for changing that later.
    w.ACHExport1 = actions.at("ACHExport1");
    w.CanadianT5 = actions.at("CanadianT5");
    w.PaymentCalculator1 = actions.at("PaymentCalculator1");
    w.AmortizationSchedule1 = actions.at("AmortizationSchedule1");
    w.UtilPrimePlus1 = actions.at("UtilPrimePlus1");
    w.Inventory1 = actions.at("Inventory1");
    w.Exit1 = actions.at("Exit1");
    w.About1 = actions.at("About1");

    // Opening these menus settles the input windows first, so that what they open reads
    // settled data.
    for (QMenu* m : {w.Docs1, w.Servicing1, w.Escrow1, w.Utilities1})
        QObject::connect(m, &QMenu::aboutToShow, &w, [&w] { w.CheckInputForms(); });
    // Runs each time the menu is about to open, so its list can match the child windows that exist
    // at that moment. This menu is left out of the loop above and does not settle the input
    // windows when opened.
    QObject::connect(w.Window1, &QMenu::aboutToShow, &w, [&w] { w.UpdateWindowMenu(); });

    // ---- the tool bar: flat buttons with hints; Cut, Copy and Paste share the menu's actions.
    w.ToolBar1 = w.addToolBar(QStringLiteral("Tool Bar"));
    // Qt identifies a tool bar by its object name when a window's state is saved or restored, and
    // the name also makes the bar findable among the window's children.
    w.ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    w.ToolBar1->setMovable(false);
    // The buttons show no text, so the tool tip set further down is the only label the user sees
    // on them.
    w.ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const std::map<std::string_view, QIcon> icons = {
        {"BorrowerButton", standardIcon(QStyle::SP_FileDialogDetailedView)},
        {"PaymentButton", standardIcon(QStyle::SP_DialogApplyButton)},
        {"DocsButton", standardIcon(QStyle::SP_FileDialogContentsView)},
        {"InvestorButton", standardIcon(QStyle::SP_DirHomeIcon)},
        {"VendorButton", standardIcon(QStyle::SP_DriveNetIcon)},
        {"BankButton", standardIcon(QStyle::SP_DriveHDIcon)},
        {"TasksButton", standardIcon(QStyle::SP_FileDialogListView)},
        {"ExitButton", standardIcon(QStyle::SP_DialogCloseButton)},
        {"CutButton", themeIcon("edit-cut", QStyle::SP_DialogDiscardButton)},
        {"CopyButton", themeIcon("edit-copy", QStyle::SP_FileLinkIcon)},
        {"PasteButton", themeIcon("edit-paste", QStyle::SP_DialogSaveButton)},
    };
    // Follows the order of ToolBarEntries, since each action is appended to the end of the bar.
    for (const ToolButtonEntry& t : ToolBarEntries()) {
        // The menu must be complete by now. A command name that matches no row throws here.
        QAction* command = actions.at(t.command);
        // These three buttons use the menu's own action, so enabling or disabling Cut1, Copy1 or
        // Paste1 changes menu entry and button together. The comparison goes through string_view
        // because comparing two const char pointers directly would compare addresses and not text.
        const bool shared = std::string_view(t.name) == "CutButton" || std::string_view(t.name) == "CopyButton" ||
                            std::string_view(t.name) == "PasteButton";
        QAction* action = command;
        if (!shared) {
            // The other buttons get an action of their own, so that icon and hint can be set for
            // the button without touching the menu entry. Only the caption is copied, once; later
            // changes to the command's text, visibility or enabled state do not reach the button.
            action = new QAction(command->text(), &w);
            action->setObjectName(Q(t.name) + QStringLiteral("Action"));
            // Pressing the button triggers the menu command, whose handler then runs as if it had
            // been chosen from the menu. The button has no link to the handler itself, so a
            // changed handler in the table takes effect for both.
            QObject::connect(action, &QAction::triggered, command, &QAction::trigger);
        }
        // For the shared actions this reaches the menu as well: Cut1 gets the icon, and its tool
        // tip changes from "Cut", set from the table above, to "Cut the selected text to the
        // clipboard". The tool bar's hint wins because this loop runs after the one over the rows.
        action->setIcon(icons.at(t.name));
        action->setToolTip(Q(ShortHint(t.hint)));
        action->setStatusTip(Q(LongHint(t.hint)));
        w.ToolBar1->addAction(action);
        // The bar creates the button while the action is being added, so the lookup has to follow
        // addAction. For an ordinary action the widget is a QToolButton, and the pointer is used
        // without a test; an action that brings its own widget could give nullptr here.
        auto* button = qobject_cast<QToolButton*>(w.ToolBar1->widgetForAction(action));
        // The button carries the plain entry name, such as "BorrowerButton", while its own action
        // is called "BorrowerButtonAction". A shared action keeps its menu name, for instance
        // "Cut1".
        button->setObjectName(Q(t.name));
        // Draws the button flat until the mouse is over it.
        button->setAutoRaise(true);
        // Only the three edit buttons are stored in the window; the others can be found by object
        // name. The bar owns the buttons, so these pointers must not be deleted.
        if (std::string_view(t.name) == "CutButton")
            w.CutButton = button;
        else if (std::string_view(t.name) == "CopyButton")
            w.CopyButton = button;
        else if (std::string_view(t.name) == "PasteButton")
            w.PasteButton = button;
        // Sets the program's commands apart from Cut, Copy and Paste, which follow Exit in
        // ToolBarEntries. The line is tied to the exit button's name, so it moves along when that
        // entry is moved.
        if (std::string_view(t.name) == "ExitButton")
            w.ToolBar1->addSeparator();
    }
}

} // namespace core
