#pragma once
// The report dialogs of the trust accounts: daily cash, bank reconciliation, the borrower and
// investor ledgers and balances, account balances, the general ledger and vendor transactions.
// Each offers "Select Trust" over BANKTRST.DBF (but the account balances, which take every bank
// account), makes the chosen account current for the rest of the run without storing it, and
// hands its formulas to the report runner.
#include "reports/ReportDialog.h"

#ifndef Q_MOC_RUN
#include "base/Currency.h"
#include "base/Date.h"
#endif

#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QProgressBar;
class QRadioButton;

namespace trust {

// The bank account row the reports print for.
struct ReportAccount {
    std::string name;        // TRUST_NAME
    std::string definition;  // ACCT_DEF
    std::string number;      // TRCKG_ACCT
};

// The message for a trust name typed into the box that names no bank account.
std::string TrustNotFound(const std::string& typed);

// The formulas of each report, in the order the reports take them.
reports::Formulas DailyCashFormulas(base::Date start, base::Date end, base::Currency begBalance, bool includeTransfer,
                                    const ReportAccount& account, const std::string& companyName);
reports::Formulas BankRecFormulas(base::Date start, base::Date end, bool includeTransfer, bool unclearedOnly,
                                  const ReportAccount& account, const std::string& companyName);
reports::Formulas BorrLedgerFormulas(base::Date start, base::Date end, bool showBlank, bool showZeroBalance,
                                     const std::string& startAcct, const std::string& endAcct, bool inclPaidOff,
                                     const std::string& trustAccount, const std::string& companyName);
// companyRowName and companyTrustAccount are COMPANY.CO_NAME and COMPANY.TRUST_ACCT.
reports::Formulas BorrBalanceFormulas(base::Date asOf, bool showZeroBalance, const std::string& startAcct,
                                      const std::string& endAcct, const std::string& companyRowName,
                                      const std::string& companyTrustAccount, bool inclPaidOff,
                                      const std::string& trustAccount, const std::string& companyName);
reports::Formulas InvLedgerFormulas(base::Date start, base::Date end, bool showBlank, bool showZeroBalance,
                                    const std::string& startInv, const std::string& endInv,
                                    const std::string& trustAccount, const std::string& companyName);
reports::Formulas InvBalanceFormulas(base::Date asOf, bool showZeroBalance, const std::string& startInv,
                                     const std::string& endInv, const std::string& trustAccount,
                                     const std::string& companyName);
reports::Formulas AccountBalanceFormulas(base::Date start, base::Date end, const std::string& companyName);
reports::Formulas GenLedgerFormulas(base::Date start, base::Date end, bool includeTransfer,
                                    const ReportAccount& account, const std::string& companyName,
                                    const std::string& startGL, const std::string& endGL);
reports::Formulas VendorTransFormulas(base::Date start, base::Date end, base::Currency begBalance,
                                      bool includeTransfer, const ReportAccount& account,
                                      const std::string& companyName, const std::string& vendor);

// A report dialog over one trust account: the dialog base with "Select Trust" below its inputs.
class TTrustReportDialog : public reports::TReportDialog {
    Q_OBJECT
public:
    TTrustReportDialog(const reports::DialogInputs& inputs, const QString& caption, QWidget* parent);
    ~TTrustReportDialog() override;

    void FormCreate() override;
    void FormClose() override;

    // The name typed or chosen in the trust box.
    std::string chosenTrust() const;
    QComboBox* cbxTrust = nullptr;

protected:
    // Positions BANKTRST.DBF on the chosen account, makes it the current trust account for the
    // run (the status bar shows it, the company row keeps its own) and gives its row. Nothing
    // when the table stands on no account.
    std::optional<ReportAccount> TakeAccount();
    // Whether the typed name is a bank account; the refusal when it is not, the box then focused.
    // OK's click right after its focus check refuses the same name without a second message.
    bool CheckTypedTrust(bool setCurrent, bool onFocus = false);
    void runReport(const std::string& windowTitle, const std::string& file, const std::string& dataPath,
                   const reports::Formulas& formulas);
    QCheckBox* addCheck(const char* name, const char* caption, bool checked);
    // The start of the trust box: the current trust account.
    virtual std::string startTrust() const;
    void relabel(const char* from, const char* to);

private:
    bool acquired_ = false;
    bool refusedOnFocus_ = false;
};

class TDlgDailyCash : public TTrustReportDialog {
    Q_OBJECT
public:
    explicit TDlgDailyCash(QWidget* parent = nullptr);
    QCheckBox* cbxTransfer = nullptr;

protected:
    void Run() override;
};

class TDlgBankRec : public TTrustReportDialog {
    Q_OBJECT
public:
    explicit TDlgBankRec(QWidget* parent = nullptr);
    QRadioButton* rbAll = nullptr;
    QRadioButton* rbUncleared = nullptr;
    QCheckBox* cbxTransfer = nullptr;

protected:
    void Run() override;
};

class TDlgBorrLedger : public TTrustReportDialog {
    Q_OBJECT
public:
    explicit TDlgBorrLedger(QWidget* parent = nullptr);
    QCheckBox* cbxPaidOff = nullptr;
    QCheckBox* cbxNoActivity = nullptr;
    QCheckBox* cbxZeroBalance = nullptr;

protected:
    void Run() override;
};

class TDlgBorrBalance : public TTrustReportDialog {
    Q_OBJECT
public:
    explicit TDlgBorrBalance(QWidget* parent = nullptr);
    QCheckBox* cbxPaidOff = nullptr;
    QCheckBox* cbxZeroBalance = nullptr;
    // OK gets the focus: the "to" account, then the typed trust name.
    void OKBtnEnter();

protected:
    void Run() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TDlgInvLedger : public TTrustReportDialog {
    Q_OBJECT
public:
    explicit TDlgInvLedger(QWidget* parent = nullptr);
    QCheckBox* cbxNoActivity = nullptr;
    QCheckBox* cbxZeroBalance = nullptr;
    void OKBtnEnter();

protected:
    void Run() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TDlgInvBalance : public TTrustReportDialog {
    Q_OBJECT
public:
    explicit TDlgInvBalance(QWidget* parent = nullptr);
    QCheckBox* cbxZeroBalance = nullptr;

protected:
    void Run() override;
};

class TfrmGenLedger : public TTrustReportDialog {
    Q_OBJECT
public:
    explicit TfrmGenLedger(QWidget* parent = nullptr);
    QComboBox* StartGL = nullptr;
    QComboBox* EndGL = nullptr;
    QCheckBox* cbxTransfer = nullptr;

protected:
    void Run() override;
};

class TDlgVendorTrans : public TTrustReportDialog {
    Q_OBJECT
public:
    explicit TDlgVendorTrans(QWidget* parent = nullptr);
    ~TDlgVendorTrans() override;
    void FormCreate() override;
    void FormClose() override;
    QComboBox* cbxVendor = nullptr;
    QCheckBox* cbxTransfer = nullptr;
    std::string chosenVendor() const;

protected:
    void Run() override;
    std::string startTrust() const override;

private:
    std::string impoundAccount_, impoundVendor_;
};

} // namespace trust

// "Account Balances": every bank account's figures for a range into the user's work table.
class TfrmEscBal : public reports::TReportDialog {
    Q_OBJECT
public:
    explicit TfrmEscBal(QWidget* parent = nullptr);
    // Fills the user's TRPT_GEN.DBF; false when the build failed (the message shown).
    bool BuildAccountBalances();
    QProgressBar* ProgressBar1 = nullptr;

protected:
    void Run() override;
};

using trust::TDlgBankRec;
using trust::TDlgBorrBalance;
using trust::TDlgBorrLedger;
using trust::TDlgDailyCash;
using trust::TDlgInvBalance;
using trust::TDlgInvLedger;
using trust::TDlgVendorTrans;
using trust::TfrmGenLedger;
