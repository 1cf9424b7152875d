/*
 * Runs the payoff demand from the dialog: it finds the account's rows, grows the unapplied funds,
 * shows the payoff window and prints the letter from what was typed there. Run sets account_,
 * rate_, remBal_ and loan_, and UnappliedWithInterest and PrintDemandLetter read them, so neither
 * may be called before it has done so. The payoff window is reached through the object names of
 * its fields alone. The arithmetic and the texts come from the functions of DemandLetter.h.
 */
#include "reports/DemandLetterWindow.h"

#include "base/Format.h"
#include "core/DataMod.h"
#include "core/LoanRow.h"
#include "core/Placeholders.h"
#include "core/Tasks.h"
#include "records/NewAccount.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <memory>
#include <stdexcept>
#include <vector>

namespace reports {

namespace {

QCheckBox* Check(QWidget* parent, const char* name, const char* caption, const char* hint)
{
    auto* b = new QCheckBox(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromLatin1(hint));
    return b;
}

QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

// A field that is not found reads as empty text, just like one left blank: it becomes an empty
// title or a zero amount, not an error.
std::string EditText(const QWidget& window, const QString& name)
{
    const auto* e = window.findChild<QLineEdit*>(name);
    return e ? ui::fromQ(e->text()) : std::string();
}

// The tables of the run, held while it lasts; the funding table's filter is taken off again,
// also when the run fails.
class DemandTables {
public:
    explicit DemandTables(TData& d) : d_(d)
    {
        // If one hold throws, those already in the vector are released. The destructor body does
        // not run then, but the filter has not been set yet either.
        for (xbase::Table* t : {&d.tblCompany, &d.tblBorrowers, &d.tblIFund, &d.tblLoans, &d.tblProperties,
                                &d.tblUnApplied, &d.tblNotes, &d.tblServFile})
            held_.push_back(std::make_unique<HeldTable>(d, *t));
    }
    ~DemandTables()
    {
        // This body runs before held_ is destroyed, so the filter comes off while the tables are
        // still held. An exception must not leave a destructor, as that would end the program, so
        // it is swallowed here.
        try {
            if (d_.tblIFund.isOpen())
                d_.tblIFund.setFilter("");
        } catch (const std::exception&) {
        }
    }
    DemandTables(const DemandTables&) = delete;
    DemandTables& operator=(const DemandTables&) = delete;

private:
    TData& d_;
    std::vector<std::unique_ptr<HeldTable>> held_;
};

// Puts the table in ACCOUNT order, even for an empty account, and looks for the account's row. The
// field is compared again after the search, so true means exactly this account; after false the
// current row must not be taken for it.
bool OnAccount(TData& d, xbase::Table& t, const std::string& account)
{
    d.SetIndexName(t, "ACCOUNT");
    return !account.empty() && t.findKey(records::AccountKey(account)) &&
           base::trim(t.asString("ACCOUNT")) == account;
}

} // namespace

TDlgOnDemand::TDlgOnDemand(QWidget* parent)
    : TReportDialog(DialogInputs{}, QStringLiteral("Borrower Request for Demand"), parent)
{
    setObjectName(QStringLiteral("DlgOnDemand"));
    auto* grid = new QGridLayout;
    int row = 0;
    // Adds a caption and its control as one grid row and moves on to the next, so the order of the
    // calls is the order on screen.
    auto pair = [&](const char* caption, QWidget* w) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        grid->addWidget(w, row++, 1);
    };
    lblAccount = new QLabel(this);
    lblAccount->setObjectName(QStringLiteral("lblAccount"));
    pair("Borrower Account#", lblAccount);
    AsOfDate = new ui::DatePicker(QStringLiteral("AsOfDate"), this);
    pair("As of Date", AsOfDate);
    ValidDate = new ui::DatePicker(QStringLiteral("ValidDate"), this);
    pair("Pay Off Valid Until", ValidDate);
    cbxAddressTo = Combo(this, "cbxAddressTo",
                         {QStringLiteral("Blank"), QStringLiteral("Title Company"),
                          QStringLiteral("Borrower Mailing Address")});
    pair("Address To", cbxAddressTo);
    cbxPrintOn = Combo(this, "cbxPrintOn", {QStringLiteral("Letter Head"), QStringLiteral("Plain Paper")});
    pair("Print On", cbxPrintOn);
    body()->addLayout(grid);
    ckbxInclText = Check(this, "ckbxInclText", "Include Additional Text Block", "Add comments at footer");
    ckbxPrintPastDue =
        Check(this, "ckbxPrintPastDue", "Print Past Due / Unapplied Entries", "Create a report of past due entries");
    ckbxPerDiemTtlDue = Check(this, "ckbxPerDiemTtlDue", "Per Diem on Total Due",
                              "Check box to calculate Per Diem on Total Due vs. Interest Amount");
    ckbx365 = Check(this, "ckbx365", "365 Day Per Diem", "Uncheck to calculate Per Diem Interest on a 360 day calendar");
    for (QCheckBox* b : {ckbxInclText, ckbxPrintPastDue, ckbxPerDiemTtlDue, ckbx365})
        body()->addWidget(b);
    // Called last because it fills the controls made above. Within a constructor the call reaches
    // this class's version, not one of a derived class.
    FormCreate();
}

void TDlgOnDemand::FormCreate()
{
    TReportDialog::FormCreate();
    // The dialog can be created without a data module; the account label is then empty.
    lblAccount->setText(ui::toQ(Data ? Data->CurAccount : std::string()));
    const base::Date today = base::Date::today();
    AsOfDate->setDate(today);
    // The letter is valid for 30 days by default: opened on 1 March, it offers 31 March.
    ValidDate->setDate(today.addDays(30));
    // In a list that cannot be edited, this selects the entry with exactly this text and changes
    // nothing when there is none, so it must match the constructor's wording. The same goes for
    // the next line.
    cbxAddressTo->setCurrentText(QStringLiteral("Borrower Mailing Address"));
    cbxPrintOn->setCurrentText(QStringLiteral("Plain Paper"));
    ckbxInclText->setChecked(false);
    ckbxPrintPastDue->setChecked(true);
    ckbxPerDiemTtlDue->setChecked(false);
    ckbx365->setChecked(true);
}

base::Currency TDlgOnDemand::UnappliedWithInterest()
{
    // The amounts are stored whether or not the report is wanted, and before it runs. The rate per
    // day follows the 365-day box as it stands now.
    const base::Currency total = StoreUnappliedWithInterest(Data->tblUnApplied, account_, AsOfDate->date(),
                                                            DemandPerDiemRate(rate_, ckbx365->isChecked()));
    if (ckbxPrintPastDue->isChecked())
        RunReport(UnappliedFundsRequest(account_, AsOfDate->date(), ValidDate->date()));
    return total;
}

void TDlgOnDemand::Run()
{
    TData& d = *Data;
    account_ = base::trim(d.CurAccount);
    // Without an account the payoff window would take whatever loan row stands current.
    if (account_.empty()) {
        ui::prompt().error("No borrower account is chosen.");
        return;
    }
    try {
        // Windows that show these tables keep their rows.
        KeepPositions keep(d, {&d.tblBorrowers, &d.tblLoans, &d.tblProperties, &d.tblUnApplied});
        DemandTables tables(d);
        // The results for borrower and property are not used; the run goes on without those rows.
        OnAccount(d, d.tblBorrowers, account_);
        OnAccount(d, d.tblProperties, account_);
        loanFound_ = OnAccount(d, d.tblLoans, account_);
        // The account is turned into an expression literal, not pasted in, and TRIM takes the
        // field's padding off before the comparison. The destructor of DemandTables removes the
        // filter.
        d.tblIFund.setFilter("TRIM(ACCOUNT) == " + core::XbaseTextLiteral(account_));
        // Without a loan row the default values of LoanRow are used, so no rate or balance of an
        // earlier run is carried over.
        const core::LoanRow loan = loanFound_ ? core::ReadLoanRow(d.tblLoans) : core::LoanRow{};
        rate_ = loan.RATE;
        remBal_ = loan.REM_BAL;
        loan_ = DemandLoanFactsOf(loan);

        // Done before the payoff window appears because its sum is offered there. The unapplied
        // funds report, when ticked, therefore runs even if that window is then cancelled.
        const base::Currency unapplied = UnappliedWithInterest();

        std::unique_ptr<QWidget> window(core::CreateWindowOf("TfrmPayoffInfo", this, true));
        // Gives null both when no window was made and when it is of another type, so one check
        // covers the two cases.
        auto* payoff = qobject_cast<ui::ModalWindow*>(window.get());
        if (!payoff)
            throw std::runtime_error("The payoff window is not available.");
        if (auto* other = payoff->findChild<QLineEdit*>(QStringLiteral("edtPayoffAmt4")))
            other->setText(ui::toQ(base::formatCurrency("####,###,##0.00", unapplied)));
        // An amount the letter cannot read is said and the window comes back with what was typed.
        while (payoff->showModal() == ui::mrOk) {
            try {
                PrintDemandLetter(*payoff);
                break;
            } catch (const PayoffAmountError& e) {
                ui::prompt().error(e.what());
            }
        }
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TDlgOnDemand::PrintDemandLetter(ui::ModalWindow& payoff)
{
    // Built anew from the controls on each try, so a corrected amount is picked up after an error.
    DemandLetterInput in;
    in.company = ReadCompany(*Data);
    in.asOf = AsOfDate->date();
    in.validUntil = ValidDate->date();
    for (int i = 0; i < 4; ++i)
        in.sendTo[i] = EditText(payoff, QStringLiteral("edtSendTo%1").arg(i + 1));
    in.account = account_;
    for (int i = 0; i < 12; ++i) {
        // The arrays count from 0 and the field names from 1: index 3 reads edtPayoffTitle4 and
        // edtPayoffAmt4.
        in.titles[i] = EditText(payoff, QStringLiteral("edtPayoffTitle%1").arg(i + 1));
        in.amounts[i] = EditText(payoff, QStringLiteral("edtPayoffAmt%1").arg(i + 1));
    }
    in.includeText = ckbxInclText->isChecked();
    if (const auto* footer = payoff.findChild<ui::DbMemo*>(QStringLiteral("dfltFooter")))
        in.footer = ui::fromQ(footer->toPlainText());
    // Compared by its wording, so the text must stay equal to the entry the constructor adds.
    in.letterHead = cbxPrintOn->currentText() == QStringLiteral("Letter Head");
    in.perDiemOnTotal = ckbxPerDiemTtlDue->isChecked();
    in.perDiem365 = ckbx365->isChecked();
    in.rate = rate_;
    in.remainingBalance = remBal_;
    in.loan = loan_;
    // Throws PayoffAmountError before any report is started, so an unreadable amount prints
    // nothing.
    const DemandLetter letter = BuildDemandLetter(in);
    RunReport(DemandLetterRequest(letter.formulas));
}

} // namespace reports
