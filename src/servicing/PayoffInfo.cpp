/*
 * Fills an editable payoff window from the account's open tables. The constructor first builds the
 * controls; FormCreate then acquires the tables, stands them on the account, gathers plain values
 * for FigurePayoff and writes its twelve lines into the boxes. The footer is different: its memo
 * edits the notes table directly, so a pending edit is settled when the memo is left and again on
 * Print. The tables stay acquired for the window's whole life and are given back in the
 * destructor, with held_ recording whether there is anything to give back.
 */
#include "servicing/PayoffInfo.h"

#include "core/ServRow.h"
#include "core/DataMod.h"
#include "core/UpperEdit.h"
#include "records/NewAccount.h"
#include "records/Notes.h"
#include "records/PrepaymentPenalty.h"
#include "ui/DataSource.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// The calling dialog's choices, read from its controls.
servicing::PayoffChoice ChoiceOf(const QWidget* dialog)
{
    servicing::PayoffChoice c;
    c.asOf = base::Date::today();
    if (!dialog)
        return c;
    if (const auto* d = dialog->findChild<ui::DatePicker*>(QStringLiteral("AsOfDate")))
        c.asOf = d->date();
    if (const auto* b = dialog->findChild<QCheckBox*>(QStringLiteral("ckbx365")))
        c.perDiem365 = b->isChecked();
    if (const auto* a = dialog->findChild<QComboBox*>(QStringLiteral("cbxAddressTo")))
        c.address = servicing::PayoffAddressOf(ui::fromQ(a->currentText()));
    if (const auto* t = dialog->findChild<QCheckBox*>(QStringLiteral("ckbxInclText")))
        c.includeText = t->isChecked();
    return c;
}

// Acquiring and releasing both walk this one list, so a table added here is covered on both sides.
std::vector<xbase::Table*> Tables(TData& d)
{
    return {&d.tblCompany, &d.tblLoans, &d.tblBorrowers, &d.tblProperties, &d.tblServFile, &d.tblIFund, &d.tblNotes};
}

// Puts a table on the account's row unless it already stands there (the demand dialog positions
// them; opened otherwise, the window finds the row itself). Whether it stands on it.
bool StandOnAccount(xbase::Table& t, const std::string& account)
{
    if (!t.isOpen())
        return false;
    // With no account to look for, whatever row the table stands on is accepted; only a table at
    // its end is refused.
    if (account.empty())
        return !t.atEnd();
    // The test comes before the tag change, so a table already on the account keeps its order and
    // its place. Otherwise the search leaves it on the ACCOUNT tag.
    if (!t.atEnd() && base::trim(t.asString("ACCOUNT")) == account)
        return true;
    t.setIndexTag("ACCOUNT");
    return t.findKey(records::AccountKey(account));
}

// A table that is not on the account yields empty text, so fields of another account's row never
// reach the letter.
std::string Field(const xbase::Table& t, bool onAccount, const char* name)
{
    return onAccount ? t.asString(name) : std::string();
}

// The two flags are independent: without a property row only the title fields are empty, and the
// borrower's address is still filled.
servicing::SendToSource SendToOf(const TData& d, bool borrower, bool property)
{
    servicing::SendToSource s;
    const xbase::Table& b = d.tblBorrowers;
    s.MR_MRS = Field(b, borrower, "MR_MRS");
    s.F_NAME = Field(b, borrower, "F_NAME");
    s.L_NAME = Field(b, borrower, "L_NAME");
    s.PRES_STRET = Field(b, borrower, "PRES_STRET");
    s.PRES_ADD2 = Field(b, borrower, "PRES_ADD2");
    s.PRES_CITY = Field(b, borrower, "PRES_CITY");
    s.PRES_ST = Field(b, borrower, "PRES_ST");
    s.PRES_ZIP = Field(b, borrower, "PRES_ZIP");
    const xbase::Table& p = d.tblProperties;
    s.TITLE_AGT = Field(p, property, "TITLE_AGT");
    s.TITLE_CO = Field(p, property, "TITLE_CO");
    s.TITLE_STR = Field(p, property, "TITLE_STR");
    s.TITLE_CITY = Field(p, property, "TITLE_CITY");
    return s;
}

// The account's rows of the payment ledger; the table's tag is given back.
std::vector<servicing::PayoffLedgerRow> LedgerOf(xbase::Table& sf, const std::string& account)
{
    std::vector<servicing::PayoffLedgerRow> rows;
    if (!sf.isOpen() || account.empty())
        return rows;
    // The order and the place are noted because the walk below changes both on a table shared with
    // the rest of the program.
    const std::string tag = sf.indexTag();
    const xbase::Bookmark at = sf.bookmark();
    // Under this tag an account's rows are expected to lie together: the walk starts at the first
    // match and ends at the first row of another account.
    sf.setIndexTag("ACCOUNT2");
    if (sf.findKey(records::AccountKey(account)))
        for (; !sf.eof(); sf.next()) {
            const core::ServRow r = core::ReadServRow(sf);
            if (base::trim(r.ACCOUNT) != account)  // blanks at both ends do not count
                break;
            rows.push_back({r.PMT_NUM, r.PMT_NUM_2, r.INT_PAID_2, r.NEXT_DUE});
        }
    // The tag goes back before the bookmark, so the old row is returned to under the caller's own
    // order.
    sf.setIndexTag(tag);
    if (at.valid())
        sf.gotoBookmark(at);
    return rows;
}

// The account's fundings among the rows the caller left visible.
std::vector<servicing::PayoffFunding> FundingsOf(xbase::Table& f, const std::string& account)
{
    std::vector<servicing::PayoffFunding> rows;
    if (!f.isOpen())
        return rows;
    const xbase::Bookmark at = f.bookmark();
    // This reads every visible row from the top and relies on no index, so rows of other accounts
    // are skipped rather than ending the loop.
    for (f.first(); !f.eof(); f.next())
        if (base::trim(f.asString("ACCOUNT")) == account)
            rows.push_back({f.asDate("FUND_DATE"), f.asCurrency("FUND_AMT")});
    if (at.valid())
        f.gotoBookmark(at);
    return rows;
}

} // namespace

TfrmPayoffInfo::TfrmPayoffInfo(QWidget* parent) : TfrmPayoffInfo(ChoiceOf(parent), parent) {}

// The controls must exist before FormCreate runs, since it writes straight into them.
TfrmPayoffInfo::TfrmPayoffInfo(const servicing::PayoffChoice& choice, QWidget* parent)
    : ui::ModalWindow(parent), Choice(choice)
{
    build();
    FormCreate();
}

// The body runs before Qt deletes the child widgets, so the memo that releaseTables detaches still
// exists here.
TfrmPayoffInfo::~TfrmPayoffInfo()
{
    releaseTables();
}

void TfrmPayoffInfo::build()
{
    setObjectName(QStringLiteral("frmPayoffInfo"));
    setWindowTitle(QStringLiteral("Payoff Information"));
    auto* box = new QVBoxLayout(this);

    grpSendTo = new QGroupBox(QStringLiteral(" Send To Address "), this);
    auto* sendTo = new QVBoxLayout(grpSendTo);
    for (int i = 0; i < 4; ++i) {
        edtSendTo[i] = new QLineEdit(grpSendTo);
        // Object names count from 1 while the arrays count from 0: edtSendTo[0] is named
        // "edtSendTo1".
        edtSendTo[i]->setObjectName(QStringLiteral("edtSendTo%1").arg(i + 1));
        sendTo->addWidget(edtSendTo[i]);
    }
    box->addWidget(grpSendTo);

    grpFooter = new QGroupBox(QStringLiteral(" Footer Text "), this);
    auto* footer = new QVBoxLayout(grpFooter);
    dfltFooter = new ui::DbMemo(QStringLiteral("dfltFooter"), grpFooter);
    footer->addWidget(dfltFooter);
    // The group stays hidden until FormCreate has bound the memo to a note; settleFooter takes its
    // visibility as the sign that there is a footer to settle.
    grpFooter->hide();
    box->addWidget(grpFooter);
    connect(dfltFooter, &ui::DbMemo::exited, this, [this] { dfltFooterExit(); });

    grpPayoffItems = new QGroupBox(QStringLiteral(" Payoff Items "), this);
    auto* items = new QGridLayout(grpPayoffItems);
    for (int i = 0; i < 12; ++i) {
        edtPayoffTitle[i] = new core::UpperEdit(QStringLiteral("edtPayoffTitle%1").arg(i + 1), grpPayoffItems);
        edtPayoffAmt[i] = new QLineEdit(grpPayoffItems);
        edtPayoffAmt[i]->setObjectName(QStringLiteral("edtPayoffAmt%1").arg(i + 1));
        edtPayoffAmt[i]->setAlignment(Qt::AlignRight);
        items->addWidget(edtPayoffTitle[i], i, 0);
        items->addWidget(edtPayoffAmt[i], i, 1);
    }
    box->addWidget(grpPayoffItems);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    NextBtn = new QPushButton(QStringLiteral("Print"), this);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(NextBtn);
    buttons->addWidget(CancelBtn);
    box->addLayout(buttons);
    setCancelButton(CancelBtn);
    setButtonResult(NextBtn, ui::mrOk);
    setButtonResult(CancelBtn, ui::mrCancel);
    connect(NextBtn, &QPushButton::clicked, this, [this] { NextBtnClick(); });
}

void TfrmPayoffInfo::FormCreate()
{
    if (!Data)
        return;
    TData& d = *Data;
    for (xbase::Table* t : Tables(d))
        d.AcquireTable(*t);
    // Set ahead of the try block: an error while filling is only shown, the window still opens,
    // and the destructor must release the tables all the same.
    held_ = true;
    try {
        std::string account = base::trim(d.CurAccount);
        const bool loan = StandOnAccount(d.tblLoans, account);
        // Without a current account the loan row supplies it. This has to precede the borrower and
        // property lookups, which would otherwise accept any row they stand on.
        if (account.empty() && loan)
            account = base::trim(d.tblLoans.asString("ACCOUNT"));
        const bool borrower = StandOnAccount(d.tblBorrowers, account);
        const bool property = StandOnAccount(d.tblProperties, account);

        const auto lines = servicing::SendToLines(Choice.address, SendToOf(d, borrower, property));
        for (int i = 0; i < 4; ++i)
            edtSendTo[i]->setText(ui::toQ(lines[i]));

        if (Choice.includeText && d.tblNotes.isOpen()) {
            xbase::Table& notes = d.tblNotes;
            notes.setIndexTag("ACCOUNT");
            const records::NoteKey key{servicing::kPayoffFooterKey, servicing::kPayoffFooterKey, false};
            // When the footer note does not exist yet, an empty one is saved and loaded again, so
            // the memo has a row to edit.
            if (!records::LoadNote(notes, key)) {
                records::SaveNote(notes, key, "");
                records::LoadNote(notes, key);
            }
            dfltFooter->setDataSource(&d.srcNotes);
            dfltFooter->setDataField("COMMENT");
            grpFooter->show();
        }

        // Without a loan row the loan, ledger, fundings and penalty keep their defaults, while the
        // company's demand items are still read.
        servicing::PayoffInput in;
        if (loan) {
            in.loan = servicing::PayoffLoanFromRow(d.tblLoans);
            in.ledger = LedgerOf(d.tblServFile, account);
            in.fundings = FundingsOf(d.tblIFund, account);
            in.penalty = records::PrepaymentPenalty(d.tblLoans, Choice.asOf, d.CompanyAccount);
        }
        if (d.tblCompany.isOpen())
            d.tblCompany.first();
        if (!d.tblCompany.atEnd()) {
            const xbase::Table& co = d.tblCompany;
            for (int i = 0; i < 3; ++i) {
                const std::string n = std::to_string(i + 1);
                // Field names are built by number: i = 0 reads DEF_DMDT1 for the title and
                // DEF_DMDN1 for the amount.
                in.demandItems[i] = {co.asString("DEF_DMDT" + n), co.asCurrency("DEF_DMDN" + n)};
            }
        }
        // Figures keeps the computed values; later typing changes only the boxes.
        Figures = servicing::FigurePayoff(Choice, in);
        if (d.DebugMode())
            ui::prompt().information("mdays_late = " + std::to_string(Figures.lateDays) + "\n" +
                                     "intdays    = " + std::to_string(Figures.interestDays));
        for (int i = 0; i < 12; ++i) {
            edtPayoffTitle[i]->setText(ui::toQ(Figures.lines[i].title));
            edtPayoffAmt[i]->setText(ui::toQ(Figures.lines[i].amount));
        }
    } catch (const std::exception& e) {
        // Boxes filled before the error keep their text. If reading the ledger fails, for example,
        // the send-to lines are there and the twelve payoff lines are blank.
        ui::prompt().error(e.what());
    }
}

void TfrmPayoffInfo::settleFooter()
{
    // isVisibleTo asks whether the group would show with its window, so the answer does not depend
    // on the window being on screen at that moment. Errors are shown here because an exception
    // must not escape into Qt's event handling.
    if (Data && Data->tblNotes.isOpen() && grpFooter->isVisibleTo(this)) {
        try {
            ui::DataSource::settleEdit(Data->tblNotes);
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
        }
    }
}

void TfrmPayoffInfo::dfltFooterExit()
{
    settleFooter();
}

void TfrmPayoffInfo::NextBtnClick()
{
    // A button can fire while the focus is still in the memo, so Print does not count on the exit
    // handler having run.
    settleFooter();
}

void TfrmPayoffInfo::releaseTables()
{
    if (!held_ || !Data)
        return;
    // Cleared first, so a second call does nothing.
    held_ = false;
    // The memo lets go of the notes table before that table is released.
    dfltFooter->setDataSource(nullptr);
    for (xbase::Table* t : Tables(*Data)) {
        // Each release has its own try: one failure does not keep the remaining tables held, and
        // nothing may be thrown out of the destructor that calls this.
        try {
            Data->ReleaseTable(*t);
        } catch (const std::exception&) {
        }
    }
}
