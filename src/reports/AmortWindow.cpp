/*
 * Reads one loan with its borrower and investors, shows either one investor's part or the whole
 * loan, and prints an amortization schedule for the one shown. ReadAmortLoan fills loan_, and
 * showInvestor and ckbWholeLoanClick pick amount_ and payment_ from it. PreviewBtnClick checks the
 * input, BuildInvestorAmortSchedule writes the rows and stores their path in gnaPath_, and
 * RunReport prints from that path, so the build must succeed first. The window holds four tables
 * from its constructor until FormClose, with held_ recording that they are still to be released.
 */
#include "reports/AmortStatus.h"

#include "base/Error.h"
#include "core/DataMod.h"
#include "records/LoanPaymentRow.h"
#include "ui/DatePicker.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "base/Trim.h"
#include "records/NewAccount.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>
#include <exception>
#include <map>

using base::Currency;

namespace reports {
namespace {

} // namespace

AmortLoan ReadAmortLoan(TData& data, const std::string& account)
{
    // With an unknown account the result carries only the account and found == false. Terms,
    // payment and investors then keep their defaults, and callers see an empty investor list.
    AmortLoan out;
    out.account = account;
    HeldTable loans(data, data.tblLoans), borrowers(data, data.tblBorrowers), shares(data, data.tblShare),
        investors(data, data.tblInvestors);
    // Declared after the HeldTable objects, so it is destroyed before them and the positions are
    // put back while the tables are still held.
    KeepPositions keep(data, {&data.tblLoans, &data.tblBorrowers, &data.tblShare, &data.tblInvestors});
    data.SetIndexName(data.tblLoans, "ACCOUNT");
    data.SetIndexName(data.tblBorrowers, "ACCOUNT");
    data.SetIndexName(data.tblShare, "ACCOUNT");
    data.SetIndexName(data.tblInvestors, "INV_NUM");
    if (!data.tblLoans.findKey(records::AccountKey(account)))
        return out;
    out.found = true;
    out.terms = records::LoanTermsFromRow(data.tblLoans);
    if (data.tblBorrowers.findKey(records::AccountKey(account)))
        out.borrowerName = base::trim(data.tblBorrowers.asString("F_NAME")) + " " + base::trim(data.tblBorrowers.asString("L_NAME"));
    const WholeLoanPaymentResult whole =
        WholeLoanPayment(out.terms, data.Options.OptCanadianFeatures() == 'Y');
    out.payment = whole.payment;
    out.messages = whole.messages;

    // Keyed by the trimmed investor number, so several SHARE rows of one investor become one entry
    // and the map's order gives the INV_NUM order. Rows of 10,000 at 0.25 and 5,000 at 0.40 give
    // 15,000 invested and a share of 0.40, since amounts are added but the share is the largest
    // one.
    std::map<std::string, AmortInvestor> byNumber;
    xbase::Table& s = data.tblShare;
    s.setRange(records::AccountKey(account), records::AccountKey(account));
    for (s.first(); !s.eof(); s.next()) {
        AmortInvestor& inv = byNumber[base::trim(s.asString("INV_NUM"))];
        inv.INV_NUM = base::trim(s.asString("INV_NUM"));
        inv.invested += s.asCurrency("AMT_INVEST");
        inv.share = std::max(inv.share, s.asFloat("PRCT_SHARE"));
    }
    // The range would otherwise stay on the shared table and hide the other accounts' rows from
    // its next user.
    s.cancelRange();
    std::vector<Currency> invested;
    for (auto& [number, inv] : byNumber) {
        // The map key is trimmed, while the lookup is made with the number filled with blanks to
        // eight characters. An investor that is not found stays in the list with an empty name.
        std::string key = number;
        key.resize(8, ' ');
        if (data.tblInvestors.findKey(key))
            inv.INV_NAME = base::trim(data.tblInvestors.asString("INV_NAME"));
        // Amount and investor are appended in the same pass, so index i means the same investor in
        // both vectors. The payment loop below relies on that.
        invested.push_back(inv.invested);
        out.investors.push_back(inv);
    }
    const std::vector<Currency> payments = InvestorPayments(out.terms.LOANAMT, out.payment, invested);
    for (std::size_t i = 0; i < payments.size(); ++i)
        out.investors[i].payment = payments[i];
    return out;
}

core::ReportRequest AmortScheduleRequest(const AmortLoan& loan, const std::string& companyName, bool wholeLoan,
                                         const AmortInvestor* investor, Currency amount, Currency payment,
                                         const std::string& gnaPath)
{
    // Amount and payment are the caller's and must belong to the same choice as wholeLoan and
    // investor, because nothing here checks them against the loan.
    Formulas f;
    f.add("LoanAmount", NumberFormula(amount));
    f.add("IntRate", NumberFormula(static_cast<long double>(loan.terms.RATE), 3));
    f.add("LoanTerm", NumberFormula(static_cast<long long>(loan.terms.TERM)));
    f.add("LoanNumber", TextFormula(loan.account));
    f.add("Co_Name", TextFormula(companyName));
    f.add("WholeLoan", LogicalFormula(wholeLoan));
    // A null investor without the whole-loan choice falls back to the loan's account and the
    // borrower's name, so the pointer is read only when it is set.
    const bool asInvestor = !wholeLoan && investor;
    f.add("AccountNumber", TextFormula(asInvestor ? investor->INV_NUM : loan.account));
    f.add("AccountName", TextFormula(asInvestor ? investor->INV_NAME : loan.borrowerName));
    f.add("AmortizedPayment", NumberFormula(payment));
    core::ReportRequest r = Request("Amortization Schedule Report", "QX_BAMORT.RPT", ".", "", "", f);
    r.tableNames = {gnaPath};
    return r;
}

} // namespace reports

TfrmBorrInvAmort::TfrmBorrInvAmort(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmBorrInvAmort"));
    setWindowTitle(QStringLiteral("Amortization Schedule"));
    auto* box = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lbl_InvNum = label("lbl_InvNum", "Investor Number");
    lblAccountNumber = label("lblAccountNumber", "");
    lblInvName = label("lblInvName", "Investor Name");
    lblAccountName = label("lblAccountName", "");
    grid->addWidget(lbl_InvNum, 0, 0);
    grid->addWidget(lblAccountNumber, 0, 1);
    grid->addWidget(lblInvName, 1, 0);
    grid->addWidget(lblAccountName, 1, 1);
    ckbWholeLoan = new QCheckBox(this);
    ckbWholeLoan->setObjectName(QStringLiteral("ckbWholeLoan"));
    Label1 = new QPushButton(QStringLiteral("Whole Loan"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFlat(true);
    grid->addWidget(ckbWholeLoan, 2, 0);
    grid->addWidget(Label1, 2, 1);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    grid->addWidget(label("lblMonths", "Print how many months"), 3, 0);
    grid->addWidget(Edit1, 3, 1);
    DateTimePicker1 = new ui::DatePicker(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    grid->addWidget(label("lblStart", "Start Amortization Date"), 4, 0);
    grid->addWidget(DateTimePicker1, 4, 1);
    box->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    PreviewBtn = new QPushButton(QStringLiteral("Pre&view"), this);
    PreviewBtn->setObjectName(QStringLiteral("PreviewBtn"));
    NextBtn = new QPushButton(QStringLiteral("&Next"), this);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(PreviewBtn);
    buttons->addWidget(NextBtn);
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    box->addLayout(buttons);
    setDefaultButton(PreviewBtn);
    setCancelButton(CancelBtn);
    // The clicked signal comes from the user's clicks and not from setChecked, so code that
    // changes the box must call ckbWholeLoanClick itself, as Label1Click does.
    connect(ckbWholeLoan, &QCheckBox::clicked, this, [this] { ckbWholeLoanClick(); });
    connect(Label1, &QPushButton::clicked, this, [this] { Label1Click(); });
    connect(NextBtn, &QPushButton::clicked, this, [this] { NextBtnClick(); });
    connect(PreviewBtn, &QPushButton::clicked, this, [this] { PreviewBtnClick(); });
    // The four tables are held once for the window's life, not again at every activation.
    TData& d = *Data;
    for (xbase::Table* t : {&d.tblLoans, &d.tblShare, &d.tblInvestors, &d.tblBorrowers})
        d.AcquireTable(*t);
    // Set only after all four tables are acquired. changeEvent and FormClose do nothing while it
    // is false.
    held_ = true;
    FormActivate();
}

// Covers a window destroyed without done(). After a normal close held_ is already false and the
// call has no effect.
TfrmBorrInvAmort::~TfrmBorrInvAmort() { FormClose(); }

void TfrmBorrInvAmort::done(int r)
{
    FormClose();
    ui::ModalWindow::done(r);
}

// Each time the window becomes active again the loan is reread, so changes made elsewhere show up.
// The held_ test keeps out activations before the tables are acquired and after they are released.
void TfrmBorrInvAmort::changeEvent(QEvent* e)
{
    ui::ModalWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && held_)
        FormActivate();
}

void TfrmBorrInvAmort::FormActivate()
{
    try {
        // When the reading throws, the assignment does not happen, so loan_ and the fields on
        // screen keep their former content.
        loan_ = reports::ReadAmortLoan(*Data, Data->CurAccount);
    } catch (const std::exception& e) {
        ui::prompt().warning(std::string("Error with SELECT DISTINCT INV_NUM.  The error was: \n") + e.what());
        return;
    }
    investor_ = 0;
    // Needed before ckbWholeLoanClick, which sets neither the start date nor the months when the
    // box is checked. The later call then replaces the investor's labels and amounts with the
    // borrower's in that case.
    showInvestor();
    ckbWholeLoanClick();
}

void TfrmBorrInvAmort::showInvestor()
{
    DateTimePicker1->setDate(loan_.terms.DATE_PMT_1);
    Edit1->setText(QString::number(loan_.terms.BALLON_MOS));
    // Without an investor at this index the labels, amount_ and payment_ are left alone, which is
    // why ckbWholeLoanClick clears them before calling here.
    if (investor_ < loan_.investors.size()) {
        lblAccountNumber->setText(ui::toQ(loan_.investors[investor_].INV_NUM));
        lblAccountName->setText(ui::toQ(loan_.investors[investor_].INV_NAME));
        amount_ = loan_.investors[investor_].invested;
        payment_ = loan_.investors[investor_].payment;
    }
}

// Switches labels, amount_ and payment_ together, so the schedule and the report work on the same
// choice. Going back to investors starts again at the first one.
void TfrmBorrInvAmort::ckbWholeLoanClick()
{
    if (ckbWholeLoan->isChecked()) {
        lbl_InvNum->setText(QStringLiteral("Borrower Number"));
        lblInvName->setText(QStringLiteral("Borrower Name"));
        lblAccountName->setText(ui::toQ(loan_.borrowerName));
        lblAccountNumber->setText(ui::toQ(loan_.account));
        NextBtn->setEnabled(false);
        amount_ = loan_.terms.LOANAMT;
        payment_ = loan_.payment;
    } else {
        lbl_InvNum->setText(QStringLiteral("Investor Number"));
        lblInvName->setText(QStringLiteral("Investor Name"));
        investor_ = 0;
        NextBtn->setEnabled(true);
        lblAccountNumber->clear();
        lblAccountName->clear();
        amount_ = Currency();
        payment_ = Currency();
        showInvestor();
    }
}

void TfrmBorrInvAmort::Label1Click()
{
    ckbWholeLoan->setChecked(!ckbWholeLoan->isChecked());
    ckbWholeLoanClick();
}

void TfrmBorrInvAmort::NextBtnClick()
{
    // Written as an addition because size() - 1 would wrap around on an empty list. With three
    // investors, index 2 gives 3 >= 3 and the message appears.
    if (investor_ + 1 >= loan_.investors.size()) {
        ui::prompt().information("This is the last investor");
        return;
    }
    ++investor_;
    showInvestor();
}

void TfrmBorrInvAmort::PreviewBtnClick()
{
    const std::string text = ui::fromQ(Edit1->text().trimmed());
    int months = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), months);
    // The number must use up the whole text: "12x" stops at the x and is refused, as is a value
    // too large for an int, which from_chars reports through ec.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        ui::prompt().error(" Please enter a valid Term (months) ");
        Edit1->setFocus();
        return;
    }
    if (loan_.terms.RATE < 0) {
        ui::prompt().error("Interest cannot be negative.");
        return;
    }
    const bool whole = ckbWholeLoan->isChecked();
    const double share = whole || investor_ >= loan_.investors.size() ? 1 : loan_.investors[investor_].share;
    if (BuildInvestorAmortSchedule(amount_, share))
        RunReport();
    // Tested after the report has run. A zero amount, as when the loan has no investors, ends the
    // window with the cancel result.
    if (amount_.isZero())
        setModalResult(ui::mrCancel);
}

// Takes the payment from payment_ and the term and start date from the controls, so these must
// still match the amount passed in.
bool TfrmBorrInvAmort::BuildInvestorAmortSchedule(Currency amount, double)
{
    const std::string text = ui::fromQ(Edit1->text().trimmed());
    reports::AmortScheduleInput in;
    in.loan = loan_.terms;
    in.canadianFeatures = Data->Options.OptCanadianFeatures() == 'Y';
    in.amount = amount;
    in.payment = payment_;
    in.start = DateTimePicker1->date();
    // atoi reports no errors and gives 0 for text without a number. PreviewBtnClick has already
    // refused such text.
    in.months = std::atoi(text.c_str());
    try {
        records::LoanPaymentResult shown;
        shown.messages = loan_.messages;
        records::ShowLoanPaymentMessages(shown);
        // Created after the loan's messages have been shown, so the busy cursor covers only the
        // filling of the table and goes away on return or exception.
        ui::BusyCursor busy;
        gnaPath_ = reports::FillScheduleTable(*Data, reports::AmortScheduleRows(in));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return false;
    }
    return true;
}

void TfrmBorrInvAmort::RunReport()
{
    const bool whole = ckbWholeLoan->isChecked();
    // Points into loan_.investors and is valid only until loan_ is read again.
    const reports::AmortInvestor* inv = investor_ < loan_.investors.size() ? &loan_.investors[investor_] : nullptr;
    try {
        // The qualification is required: inside the class a plain RunReport would name this
        // member, which takes no arguments.
        reports::RunReport(
            reports::AmortScheduleRequest(loan_, Data->CompanyName, whole, inv, amount_, payment_, gnaPath_));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmBorrInvAmort::FormClose()
{
    if (!held_ || !Data)
        return;
    // Cleared before the release, so an error halfway does not make the destructor release the
    // tables a second time. The catch below also keeps exceptions from leaving the destructor,
    // which would end the program.
    held_ = false;
    TData& d = *Data;
    try {
        for (xbase::Table* t : {&d.tblLoans, &d.tblShare, &d.tblInvestors, &d.tblBorrowers})
            d.ReleaseTable(*t);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}
