/*
 * Steps through the loans that have a monthly impound, shows the escrow analysis of each for a
 * computation year and prints its statement. The current row of tblLoans is the loan on screen:
 * showLoan places the borrower and property tables on it, then LoadBtnxClick reads its items and
 * register rows, runs the analysis and fills the labels. The results stay in items_, analysis_ and
 * newImpound_, from which showNewImpound and PreviewBtnClick work, so a change of loan or year
 * must go through LoadBtnxClick first. The tables are held from FormCreate to FormClose.
 */
#include "trust/ImpoundStatement.h"

#include "base/Format.h"
#include "core/DataMod.h"
#include "core/LoanRow.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "platform/Shell.h"
#include "reports/ReportDialog.h"
#include "trust/EscrowReports.h"
#include "ui/DatePicker.h"
#include "ui/Prompt.h"
#include "xbase/Transaction.h"
#include "ui/Text.h"
#include "xbase/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using base::Currency;
using base::Date;

namespace {

std::string Money(Currency c) { return base::formatCurrency("$#,###,##0.00", c); }
// Text for the edit boxes: 1234.5 becomes "1234.50", without dollar sign or grouping, so that
// TypedAmount can read it back.
QString Plain(Currency c) { return ui::toQ(base::formatCurrency("######0.00", c)); }

// A typed amount; nothing, with the conversion message shown, when the text is not one.
std::optional<Currency> TypedAmount(const QLineEdit* e)
{
    const std::string text = ui::fromQ(e->text());
    if (const auto n = base::parseNumber(text))
        return Currency::fromReal(*n);
    ui::prompt().error("'" + text + "' is not a valid floating point value");
    return std::nullopt;
}

// Fills the account with blanks to the width of the table's ACCOUNT field, so that findKey gets a
// key of full length. Without that field the text is used as it is.
std::string Padded(const xbase::Table& t, std::string s)
{
    const int i = t.fieldIndex("ACCOUNT");
    if (i >= 0)
        s.resize(static_cast<std::size_t>(t.fields()[static_cast<std::size_t>(i)].width), ' ');
    return s;
}

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

} // namespace

// Builds the controls, connects them and calls FormCreate last, since that fills the pickers, the
// cushion box and the labels made here.
TfrmImpoundStatement::TfrmImpoundStatement(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmImpoundStatement"));
    setWindowTitle(QStringLiteral("Escrow Analysis"));
    auto* box = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    box->addLayout(grid);
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto caption = [this](const char* text) { return new QLabel(QString::fromLatin1(text), this); };
    // The row counter of the grid; the last widget placed on a line steps it on, so a new line has
    // to do the same or the next one lands on top of it.
    int row = 0;
    lblAccount = label("lblAccount");
    grid->addWidget(caption("Account"), row, 0);
    grid->addWidget(lblAccount, row++, 1, 1, 3);
    lblDateFunded = label("lblDateFunded");
    grid->addWidget(caption("Date Funded"), row, 0);
    grid->addWidget(lblDateFunded, row++, 1);
    CompStart = new ui::DatePicker(QStringLiteral("CompStart"), this);
    CompEnd = new ui::DatePicker(QStringLiteral("CompEnd"), this);
    grid->addWidget(caption("Computation Year"), row, 0);
    grid->addWidget(CompStart, row, 1);
    grid->addWidget(caption("To"), row, 2);
    grid->addWidget(CompEnd, row++, 3);
    StatementDate = new ui::DatePicker(QStringLiteral("StatementDate"), this);
    StatementDate->setToolTip(QStringLiteral("The date new impound amounts will begin"));
    grid->addWidget(caption("Statement Date"), row, 0);
    grid->addWidget(StatementDate, row++, 1);
    grid->addWidget(caption("Annualized"), row++, 2);
    // A null annual pointer means the line has no figure in the "Annualized" column, and name12 is
    // then not used.
    auto amountRow = [&](const char* text, QLabel*& value, QLabel** annual, const char* name, const char* name12) {
        value = label(name);
        value->setAlignment(Qt::AlignRight);
        grid->addWidget(caption(text), row, 0);
        grid->addWidget(value, row, 1);
        if (annual) {
            *annual = label(name12);
            (*annual)->setAlignment(Qt::AlignRight);
            grid->addWidget(*annual, row, 2);
        }
        ++row;
    };
    amountRow("Current Monthly Impound Amount", lblCurImpound, &lblCurImpound12, "lblCurImpound", "lblCurImpound12");
    lblCurImpound->setToolTip(QStringLiteral("Current amount set in Borrower Input"));
    amountRow("Amount Collected", lblCollected, nullptr, "lblCollected", nullptr);
    amountRow("Amount Paid Out", lblPaidOut, nullptr, "lblPaidOut", nullptr);
    amountRow("Starting Balance", lblStartBal, nullptr, "lblStartBal", nullptr);
    amountRow("Ending Balance", lblEndBal, nullptr, "lblEndBal", nullptr);
    amountRow("Amount Needed for Expenses", lblNeeded, &lblNeeded12, "lblNeeded", "lblNeeded12");
    lblOverage = label("lblOverage");
    grid->addWidget(lblOverage, row++, 0);
    edtOverage = new QLineEdit(this);
    edtOverage->setObjectName(QStringLiteral("edtOverage"));
    edtOverage->setToolTip(QStringLiteral("This can be adjusted. See FAQ"));
    grid->addWidget(caption("Overage to Retun"), row, 0);
    grid->addWidget(edtOverage, row++, 1);
    edtNewImpound = new QLineEdit(this);
    edtNewImpound->setObjectName(QStringLiteral("edtNewImpound"));
    edtNewImpound->setToolTip(QStringLiteral("Amount needed for expenses\n+ Cushion\n+ / - Ending Balance"));
    lblNewImpound12 = label("lblNewImpound12");
    lblNewImpound12->setAlignment(Qt::AlignRight);
    grid->addWidget(caption("Next Year's Impound Amount *"), row, 0);
    grid->addWidget(edtNewImpound, row, 1);
    grid->addWidget(lblNewImpound12, row++, 2);
    lblLowest = label("lblLowest");
    grid->addWidget(lblLowest, row++, 0, 1, 4);
    lblWarning = label("lblWarning");
    lblWarning->setStyleSheet(QStringLiteral("color: #b00000"));
    grid->addWidget(lblWarning, row++, 0, 1, 4);
    cbxCushion = new QComboBox(this);
    cbxCushion->setObjectName(QStringLiteral("cbxCushion"));
    // The position of an entry is also its number of payments, because cushionPayments returns the
    // index. Entries must stay in this order, starting at 0.
    cbxCushion->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    cbxCushion->setToolTip(QStringLiteral("Number of payments\nreserved as a cushion"));
    grid->addWidget(caption("Cushion"), row, 0);
    grid->addWidget(cbxCushion, row++, 1);
    box->addWidget(new QLabel(QStringLiteral("*  New impound amount = amount needed + cushion + ending balance up to $50 "),
                              this));

    auto check = [&](const char* name, const char* text, const char* hint) {
        auto* c = new QCheckBox(QString::fromLatin1(text), this);
        c->setObjectName(QString::fromLatin1(name));
        if (hint)
            c->setToolTip(QString::fromLatin1(hint));
        box->addWidget(c);
        return c;
    };
    ckSave = check("ckSave", "Save New Impound Amount ", "Set next year's collection amount\n (don't check if a test run)");
    ckHistory = check("ckHistory", "Account History and Projections", nullptr);
    ckInitial = check("ckInitial", "Initial Statement", nullptr);
    ckInitial->setChecked(true);

    auto* buttons = new QHBoxLayout;
    box->addLayout(buttons);
    auto button = [&](const char* name, const char* text, const char* hint) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        if (hint)
            b->setToolTip(QString::fromLatin1(hint));
        buttons->addWidget(b);
        return b;
    };
    HelpBtn = button("HelpBtn", "?", "Click for Impound FAQ");
    BackBtn = button("BackBtn", "&Back", "Next Impounded Loan");
    NextBtn = button("NextBtn", "&Next", "Next Impounded Loan");
    lblCounter = label("lblCounter");
    buttons->addWidget(lblCounter);
    CancelBtn = button("CancelBtn", "Cancel", nullptr);
    PreviewBtn = button("PreviewBtn", "Create Statement", "Create requested disclosures");
    setCancelButton(CancelBtn);
    setButtonResult(CancelBtn, ui::mrCancel);

    connect(NextBtn, &QPushButton::clicked, this, [this] { NextBtnClick(); });
    connect(BackBtn, &QPushButton::clicked, this, [this] { BackBtnClick(); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    connect(PreviewBtn, &QPushButton::clicked, this, [this] { PreviewBtnClick(); });
    // The signals clicked and activated come from the user's actions only. Calls of setChecked and
    // setCurrentIndex in the code below therefore don't run these handlers.
    connect(ckInitial, &QCheckBox::clicked, this, [this] { ckInitialClick(); });
    connect(ckHistory, &QCheckBox::clicked, this, [this] { ckHistoryClick(); });
    connect(cbxCushion, &QComboBox::activated, this, [this] { cbxCushionChange(); });
    connect(CompStart, &ui::DatePicker::changed, this, [this] { compYearChanged(); });
    connect(CompEnd, &ui::DatePicker::changed, this, [this] { compYearChanged(); });
    edtOverage->installEventFilter(this);
    edtNewImpound->installEventFilter(this);
    FormCreate();
}

TfrmImpoundStatement::~TfrmImpoundStatement() { FormClose(); }

std::string TfrmImpoundStatement::account() const { return Data->tblLoans.asString("ACCOUNT"); }

// With nothing selected the index is -1, which counts as no cushion.
int TfrmImpoundStatement::cushionPayments() const { return cbxCushion->currentIndex() < 0 ? 0 : cbxCushion->currentIndex(); }

void TfrmImpoundStatement::FormCreate()
{
    TData& d = *Data;
    xbase::Table& loans = d.tblLoans;
    d.SetIndexName(loans, "ACCOUNT");
    d.AcquireTable(loans);
    acquired_ = true;
    // The filter stays on while the window is open, so next and prior step only through loans with
    // a monthly impound. FormClose takes it off again.
    loans.setFilter("DRE_IMP_MO <> 0");
    loanCount_ = 0;
    // Walking the filtered table gives the number of loans that counter_ is compared with to
    // enable Next and Back.
    for (loans.first(); !loans.eof(); loans.next())
        ++loanCount_;
    // Only the loan table is held at this point, so it is released here and acquired_ is cleared,
    // which leaves nothing for FormClose to do. The flag noLoans_ makes the handlers return early,
    // as no loan row stands behind the window.
    if (loanCount_ == 0) {
        loans.setFilter("");
        d.ReleaseTable(loans);
        acquired_ = false;
        ui::prompt().information(trust::kNoImpoundLoans);
        noLoans_ = true;
        return;
    }
    loans.first();
    d.CurAccount = account();
    d.AcquireTable(d.tblCompany);
    d.SetIndexName(d.tblBorrowers, "ACCOUNT");
    d.AcquireTable(d.tblBorrowers);
    d.SetIndexName(d.tblProperties, "ACCOUNT");
    d.AcquireTable(d.tblProperties);
    d.SetIndexName(d.tblTrust1, "ACCT_DATE");
    d.AcquireTable(d.tblTrust1);
    d.tblCompany.first();
    const int cushion = d.tblCompany.eof() ? 0 : static_cast<int>(d.tblCompany.asInteger("DEF_CUSH"));
    // The box offers 0 to 2 only; a stored value outside that, such as 3, is shown and used as 0.
    cbxCushion->setCurrentIndex(cushion >= 0 && cushion <= 2 ? cushion : 0);
    // A cushion change writes to the company table and the save writes to the loan, so both are
    // closed to a read-only user. PreviewBtnClick tests the enabled state of ckSave as well.
    if (d.ReadOnlyUser) {
        cbxCushion->setEnabled(false);
        ckSave->setEnabled(false);
    }
    const Date today = Date::today();
    // During 2025 this gives 1 January to 31 December 2024, with a statement date of 1 January
    // 2025.
    CompStart->setDate(Date::fromYmd(today.year() - 1, 1, 1));
    CompEnd->setDate(Date::fromYmd(today.year() - 1, 12, 31));
    StatementDate->setDate(Date::fromYmd(today.year(), 1, 1));
    counter_ = 1;
    BackBtn->setEnabled(false);
    NextBtn->setEnabled(loanCount_ > 1);
    // The order matters: showLoan prints counter_ and finds the property row, and the load that
    // follows takes the taxes from that row.
    showLoan();
    LoadBtnxClick(true);
}

// Brings the other tables and the heading to the current loan row. A loan without a borrower
// record is shown with an empty name.
void TfrmImpoundStatement::showLoan()
{
    TData& d = *Data;
    const std::string acct = account();
    d.CurAccount = acct;
    std::string name;
    if (d.tblBorrowers.findKey(Padded(d.tblBorrowers, acct)))
        name = d.tblBorrowers.asString("F_NAME") + " " + d.tblBorrowers.asString("L_NAME");
    // When the search fails, the property table does not stand on this loan's record. The flag
    // then makes the load pass nullptr, so that no other property's taxes are counted.
    propertyFound_ = d.tblProperties.findKey(Padded(d.tblProperties, acct));
    lblAccount->setText(ui::toQ(acct + "  " + name));
    lblDateFunded->setText(ui::toQ(base::formatDate("mm/dd/yyyy", d.tblLoans.asDate("DATE_FUND"))));
    lblCounter->setText(QString::number(counter_));
}

// With fresh set, the analysis works out the overage itself and the box is filled from it.
// Otherwise the box's text is used as the typed overage and left as it is. Text that is no amount,
// or a failed reading, ends the call with the earlier figures still in place.
void TfrmImpoundStatement::LoadBtnxClick(bool fresh)
{
    if (noLoans_ || closed_)
        return;
    ui::BusyCursor busy;
    TData& d = *Data;
    std::optional<Currency> typed;
    if (!fresh) {
        typed = TypedAmount(edtOverage);
        if (!typed)
            return;
    }
    std::vector<trust::ImpoundEntry> entries;
    try {
        items_ = trust::ReadImpoundItems(d.tblLoans, propertyFound_ ? &d.tblProperties : nullptr);
        entries = trust::ReadImpoundEntries(d.tblTrust1, account());
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    // With an ending balance of 180.00, a fresh load carries 50.00 and returns 130.00. If the user
    // types 100.00 instead, 80.00 is carried, and the 30.00 more in the account lowers the new
    // monthly impound by 2.50.
    analysis_ = trust::AnalyseEscrow(items_, entries, CompStart->date(), CompEnd->date(), cushionPayments(), typed);
    // Notes the year these figures belong to. As this is reached only after a successful reading,
    // a failed load leaves the old dates, and figuresMatchYear shows the difference.
    figuresStart_ = CompStart->date();
    figuresEnd_ = CompEnd->date();
    const Currency current = d.tblLoans.asCurrency("DRE_IMP_MO");
    lblCurImpound->setText(ui::toQ(Money(current)));
    lblCurImpound12->setText(ui::toQ(Money(current * 12)));
    lblCollected->setText(ui::toQ(Money(analysis_.totals.collected)));
    lblPaidOut->setText(ui::toQ(Money(analysis_.totals.paidOut)));
    lblStartBal->setText(ui::toQ(Money(analysis_.totals.starting)));
    lblEndBal->setText(ui::toQ(Money(analysis_.totals.ending())));
    lblNeeded->setText(ui::toQ(Money(analysis_.monthlyNeed)));
    lblNeeded12->setText(ui::toQ(Money(analysis_.annualNeed)));
    lblOverage->setVisible(analysis_.split.showOverage);
    // The excess of the ending balance over the threshold, whatever overage is typed: 180.00 gives
    // 130.00. At 50.00 or less the label is hidden, so the negative or zero result is not seen.
    lblOverage->setText(ui::toQ("Overage " + Money(analysis_.totals.ending() - trust::kOverageThreshold)));
    if (fresh)
        edtOverage->setText(Plain(analysis_.split.overage));
    newImpound_ = analysis_.newImpound;
    edtNewImpound->setText(Plain(newImpound_));
    // The day after the year's end: 31 December 2024 gives 1 January 2025. Each recomputation sets
    // it again, so a date picked by hand lasts only until the next one.
    StatementDate->setDate(CompEnd->date().addDays(1));
    // A loan funded before the last day of the year gets a history; one funded on that day or
    // later gets an initial statement. The user can switch the boxes afterwards, until the next
    // load sets them again.
    const bool history = d.tblLoans.asDate("DATE_FUND") < CompEnd->date();
    ckHistory->setChecked(history);
    ckInitial->setChecked(!history);
    showNewImpound();
}

// Redoes what depends on the new impound and on the kind of statement, without reading any table:
// the annualized amount, the lowest projected balance and the warning. With a history the
// projection starts from the carried balance, otherwise from zero, just as PreviewBtnClick writes
// it.
void TfrmImpoundStatement::showNewImpound()
{
    lblNewImpound12->setText(ui::toQ(Money(newImpound_ * 12)));
    const bool history = ckHistory->isChecked();
    const auto rows = trust::ProjectionRows(items_, CompStart->date().month(), newImpound_,
                                            history ? analysis_.split.carried : Currency(), history ? 'P' : 'I');
    const auto x = trust::Extremes(rows);
    // The range check keeps a month of 0, which Extremes starts from, from indexing before the
    // array.
    const std::string month = x.lowMonth >= 1 && x.lowMonth <= 12 ? kMonths[x.lowMonth - 1] : "";
    lblLowest->setText(ui::toQ("Lowest projected balance " + base::formatCurrency("#,##0.00", x.low) + " in " + month));
    const std::string warning = trust::OverdrawnWarning(x);
    lblWarning->setText(ui::toQ(warning));
    lblWarning->setVisible(!warning.empty());
}

// A step past either end is pulled back, so that a loan row stays current. The counter moves
// regardless; it keeps in step with the row because both callers check it against the ends before
// they call.
void TfrmImpoundStatement::moveTo(bool forward)
{
    xbase::Table& loans = Data->tblLoans;
    if (forward)
        loans.next();
    else
        loans.prior();
    if (loans.eof())
        loans.last();
    if (loans.bof())
        loans.first();
    counter_ += forward ? 1 : -1;
    showLoan();
    LoadBtnxClick(true);
}

void TfrmImpoundStatement::NextBtnClick()
{
    if (noLoans_ || counter_ >= loanCount_)
        return;
    BackBtn->setEnabled(true);
    moveTo(true);
    // On loan 3 of 3 the button goes off; Back was enabled above, since there is now a loan
    // behind.
    NextBtn->setEnabled(counter_ < loanCount_);
}

void TfrmImpoundStatement::BackBtnClick()
{
    if (noLoans_ || counter_ <= 1)
        return;
    moveTo(false);
    NextBtn->setEnabled(true);
    BackBtn->setEnabled(counter_ > 1);
}

void TfrmImpoundStatement::cbxCushionChange()
{
    if (noLoans_)
        return;
    xbase::Table& c = Data->tblCompany;
    try {
        c.first();
        // The choice is kept in the company record, so it applies to the other loans too and is
        // preselected the next time. The record is edited only when the value differs.
        if (!c.eof() && c.asInteger("DEF_CUSH") != cushionPayments()) {
            c.edit();
            c.setInteger("DEF_CUSH", cushionPayments());
            c.post();
        }
    } catch (const std::exception& e) {
        // Drops the pending edit. The figures are still recomputed below with the cushion chosen
        // on screen, even though it was not stored.
        c.cancel();
        ui::prompt().error(e.what());
    }
    LoadBtnxClick(true);
}

// Leaving the overage box recomputes with the typed overage, which also replaces a new impound
// typed by hand with the computed one.
void TfrmImpoundStatement::edtOverageExit() { LoadBtnxClick(false); }

bool TfrmImpoundStatement::figuresMatchYear() const
{
    return figuresStart_ == CompStart->date() && figuresEnd_ == CompEnd->date();
}

// A statement never mixes two years: a new computation year recomputes every figure (the
// balances, the overage, the new impound and the statement date) from that year's rows.
void TfrmImpoundStatement::compYearChanged()
{
    // A change signal that leaves both dates as they were is ignored, so typed amounts are not
    // overwritten for nothing.
    if (noLoans_ || closed_ || figuresMatchYear())
        return;
    LoadBtnxClick(true);
}

void TfrmImpoundStatement::edtNewImpoundExit()
{
    if (noLoans_ || closed_)
        return;
    const auto typed = TypedAmount(edtNewImpound);
    if (!typed)
        return;
    // Only newImpound_ changes; analysis_ keeps the computed amount. Text that is no amount leaves
    // the previous value in force.
    newImpound_ = *typed;
    showNewImpound();
}

void TfrmImpoundStatement::ckInitialClick()
{
    // The two boxes always show opposite states, so exactly one kind of statement is chosen. The
    // kind decides the projection's starting balance, hence the refresh.
    ckHistory->setChecked(!ckInitial->isChecked());
    if (!noLoans_)
        showNewImpound();
}

void TfrmImpoundStatement::ckHistoryClick()
{
    ckInitial->setChecked(!ckHistory->isChecked());
    if (!noLoans_)
        showNewImpound();
}

void TfrmImpoundStatement::HelpBtnClick()
{
    if (core::commandHost().Options().OptLocalHelp() == 'Y') {
        ui::prompt().information("Internet access required");
        return;
    }
    const std::string address = core::settings::Text(trust::kImpoundFaqSetting);
    if (platform::openWithDesktop(address) != platform::ShellOk)
        ui::prompt().error(" Error Opening Link - " + address);
}

// Works in a fixed order: bring the figures up to date, take the work table, save if asked, write
// the rows, give the work table back and run the report. An exception on the way is shown and ends
// the call, but a save already committed stays.
void TfrmImpoundStatement::PreviewBtnClick()
{
    if (noLoans_ || closed_)
        return;
    TData& d = *Data;
    // Dates set without leaving their box (or by a program) have not recomputed the figures yet.
    if (!figuresMatchYear()) {
        LoadBtnxClick(true);
        // Still no match means that the load failed and has shown its own message; a statement
        // would carry the new dates over the old year's figures.
        if (!figuresMatchYear())
            return;
    }
    // The box is read again here, so an amount that edtNewImpoundExit has not taken over yet still
    // counts.
    const auto typedImpound = TypedAmount(edtNewImpound);
    if (!typedImpound)
        return;
    newImpound_ = *typedImpound;
    xbase::Table& loans = d.tblLoans;
    const std::string acct = account();
    d.CurAccount = acct;
    const std::string folder = TfrmMain::DataPath();
    std::string built;
    try {
        // Held in an optional so that it can be given back before the report runs. It is taken
        // before the save, so a work table in use by someone else stops the call with the loan
        // unchanged.
        std::optional<reports::GenTable> gen;
        try {
            gen.emplace(d, folder);
        } catch (const std::exception&) {
            ui::prompt().error(trust::kEscrowGenLocked);
            return;
        }
        trust::EscrowStatementValues v;
        v.account = acct;
        v.yearStart = CompStart->date();
        v.yearEnd = CompEnd->date();
        v.statementDate = StatementDate->date();
        const core::LoanRow loan = core::ReadLoanRow(loans);
        // Read before the save overwrites DRE_IMP_MO, so that the statement and DRE_IMP_LA both
        // get the former amount.
        v.oldImpound = loan.DRE_IMP_MO;
        v.paymentAndFee = loan.PAYMENT + loan.BORR_FEE;
        v.newImpound = newImpound_;
        v.analysis = analysis_;
        // The save is one transaction, made before the statement shows: the new impound, the old
        // one kept, and the marks of changed items cleared (the statement's rows were computed
        // from the items as they were).
        const bool save = ckSave->isChecked() && ckSave->isEnabled();
        if (save) {
            xbase::Transaction tx;
            loans.edit();
            try {
                loans.setCurrency("DRE_IMP_LA", v.oldImpound);
                loans.setCurrency("DRE_IMP_MO", newImpound_);
                for (const char* mark : {"CH_IMP_HZ", "CH_IMP_FL", "CH_IMP_MI", "CH_IMP_TX", "CH_IMP_OT"})
                    loans.setBoolean(mark, false);
                loans.post();
            } catch (...) {
                // Takes back the pending edit before the exception leaves for the outer handler.
                // The commit is then not reached and no statement is printed.
                loans.cancel();
                throw;
            }
            tx.commit();
        }
        const bool history = ckHistory->isChecked();
        const int startMonth = v.yearStart.month();
        if (history) {
            // The load keeps only the totals, so the single entries are read again for the monthly
            // rows.
            const auto entries = trust::ReadImpoundEntries(d.tblTrust1, acct);
            trust::WriteEscrowRows(gen->table(), acct,
                                   trust::HistoryRows(items_, entries, v.yearStart, v.yearEnd,
                                                      analysis_.totals.starting));
        }
        // With a history the account gets 24 rows, 12 of kind H followed by 12 of kind P; an
        // initial statement gets 12 of kind I.
        trust::WriteEscrowRows(gen->table(), acct,
                               trust::ProjectionRows(items_, startMonth, newImpound_,
                                                     history ? analysis_.split.carried : Currency(), history ? 'P' : 'I'));
        // Gives up the work table now that the rows are posted, ahead of the report that prints
        // them.
        gen.reset();
        const auto f = trust::EscrowAnalysisFormulas(trust::ReadEscrowCompany(d), v);
        reports::RunReport(reports::Request("", reports::ReportFile("EscrowAnalysis.rpt"), folder, "", "", f));
        // The save has cleared the change marks in the loan, so the items are read again;
        // otherwise a second statement would still carry the "*" marks.
        if (save)
            items_ = trust::ReadImpoundItems(loans, propertyFound_ ? &d.tblProperties : nullptr);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    // Offers the next loan for the Enter or space key, except on the last one.
    if (counter_ < loanCount_)
        NextBtn->setFocus();
}

// Reached from done and again from the destructor; closed_ lets the first call alone do the work.
void TfrmImpoundStatement::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    if (!acquired_ || !Data)
        return;
    acquired_ = false;
    TData& d = *Data;
    try {
        // The table belongs to the data module and outlives this window, so a filter left on it
        // would go on hiding the loans without an impound.
        d.tblLoans.setFilter("");
    } catch (const std::exception&) {
    }
    // One try per table, so that a failed release does not leave the remaining ones held.
    for (xbase::Table* t : {&d.tblCompany, &d.tblBorrowers, &d.tblLoans, &d.tblProperties, &d.tblTrust1}) {
        try {
            d.ReleaseTable(*t);
        } catch (const std::exception&) {
        }
    }
}

// The timer fires from the event loop after the show event has been handled, so the window is not
// closed in the middle of being shown.
void TfrmImpoundStatement::showEvent(QShowEvent* e)
{
    ui::ModalWindow::showEvent(e);
    // Without an impounded loan the window closes itself once it is up.
    if (noLoans_)
        QTimer::singleShot(0, this, [this] { setModalResult(ui::mrCancel); });
}

// Turns the loss of focus in the two amount boxes into their exit handlers. The event is still
// passed on, so the boxes do their own focus handling too.
bool TfrmImpoundStatement::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == edtOverage)
            edtOverageExit();
        else if (watched == edtNewImpound)
            edtNewImpoundExit();
    }
    return ui::ModalWindow::eventFilter(watched, event);
}

void TfrmImpoundStatement::done(int r)
{
    ui::ModalWindow::done(r);
    // The tables are given back only when the window has really gone; if it is still visible after
    // the base call, it needs them.
    if (!isVisible())
        FormClose();
}
