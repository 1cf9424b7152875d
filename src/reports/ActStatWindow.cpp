/*
 * Runs the borrower status report from a dialog. The constructor builds the controls and then
 * calls FormCreate, which acquires the borrowers table; FormClose gives it back. Run gathers the
 * controls into an ActStatChoice, fills the projection work table when the amortization attachment
 * is chosen, and passes the request built by the free functions to RunReport.
 */
#include "reports/AmortStatus.h"

#include "base/Date.h"
#include "core/DataMod.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <charconv>
#include <exception>

namespace reports {

// The texts must match the items of the attachment box letter for letter. "None" and anything
// unknown fall through to the plain report.
std::string ActStatReportFile(const std::string& attachment)
{
    if (attachment == "Distribution")
        return ReportFile("BSTAD.RPT");
    if (attachment == "Amortization")
        return ReportFile("BSTAA.RPT");
    if (attachment == "Investor Address")
        return ReportFile("BSTAI.RPT");
    if (attachment == "Vesting")
        return ReportFile("BSTAV.RPT");
    return ReportFile("BSTAT.RPT");
}

// Each clause brings its own leading " And ", so the account range must stay first. With
// multiInvestor set and the other two flags off, the range is followed by: And {Loan.BENE_NUM} > 1
// And {Loan.PIPESTAT} <> "P".
std::string ActStatSelection(const ActStatChoice& c)
{
    std::string s = TextRange(FieldRef("Borrower", "ACCOUNT"), c.startAcct, c.endAcct);
    if (c.multiInvestor)
        s += " And {Loan.BENE_NUM} > 1";
    // The flag works in reverse: a filter is added when paid-off loans are not wanted.
    if (!c.paidOff)
        s += " And {Loan.PIPESTAT} <> \"P\"";
    if (c.nonPerforming)
        s += " And {Borrower.FORECLOSE}";
    return s;
}

core::ReportRequest ActStatRequest(const ActStatChoice& c, const std::string& companyName)
{
    Formulas f;
    f.add("Co_Name", DoubleTextFormula(companyName));
    return Request("Borrower Status Report", ActStatReportFile(c.attachment), ".", ActStatSelection(c), "", f);
}

} // namespace reports

namespace {

// The months of the projection: asked until the text is a whole number; a cancelled box gives
// the default.
int AskMonths()
{
    for (;;) {
        const std::optional<std::string> text = ui::prompt().input("Amortization Payments", "Number of Months", "12");
        if (!text)
            return 12;
        int v = 0;
        // The whole text must be consumed: "12a" stops before the end, and " 12" or "+12" does not
        // parse. A number too large for int sets ec and is asked again. Zero and negative numbers
        // are accepted, and ProjectionRows then yields no rows.
        const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
        if (!text->empty() && ec == std::errc() && end == text->data() + text->size())
            return v;
        ui::prompt().warning("Please enter a valid entry!");
    }
}

} // namespace

TDlgActStat::TDlgActStat(QWidget* parent)
    : reports::TReportDialog(reports::DialogInputs{.accounts = true}, QStringLiteral("Borrower Account Status "),
                             parent)
{
    setObjectName(QStringLiteral("DlgActStat"));
    auto* grid = new QGridLayout;
    cbxAttachment = new QComboBox(this);
    cbxAttachment->setObjectName(QStringLiteral("cbxAttachment"));
    for (const char* item : {"None", "Distribution", "Amortization", "Investor Address", "Vesting"})
        cbxAttachment->addItem(QString::fromLatin1(item));
    grid->addWidget(new QLabel(QStringLiteral("Attachment"), this), 0, 0);
    grid->addWidget(cbxAttachment, 0, 1);
    body()->addLayout(grid);
    auto check = [this](const char* name, const char* caption) {
        auto* c = new QCheckBox(QString::fromLatin1(caption), this);
        c->setObjectName(QString::fromLatin1(name));
        body()->addWidget(c);
        return c;
    };
    ckbxMultiInv = check("ckbxMultiInv", "List Multi Investors Loans Only");
    ckbxPaidOff = check("ckbxPaidOff", "Include Paid Off Loans");
    ckbxNonPerforming = check("ckbxNonPerforming", "Non-perfoming Loans Only");
    // Comes last because FormCreate uses the attachment box created above.
    FormCreate();
}

TDlgActStat::~TDlgActStat()
{
    // A dialog already closed has released its table, so only an open one is closed here.
    if (!formClosed())
        FormClose();
}

void TDlgActStat::FormCreate()
{
    TData& d = *Data;
    d.SetIndexName(d.tblBorrowers, "ACCOUNT");
    d.AcquireTable(d.tblBorrowers);
    // Set only once the table is acquired, so FormClose never releases one that was not.
    acquired_ = true;
    reports::TReportDialog::FormCreate();
    cbxAttachment->setCurrentIndex(0);
}

void TDlgActStat::FormClose()
{
    reports::TReportDialog::FormClose();
    if (!acquired_ || !Data)
        return;
    // Cleared before the release, so a second close does not release again even if this one fails.
    acquired_ = false;
    // The destructor can reach this code, and an exception leaving a destructor would end the
    // program.
    try {
        Data->ReleaseTable(Data->tblBorrowers);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

bool TDlgActStat::OKBtnEnter()
{
    reports::TReportDialog::OKBtnEnter();
    // The non-performing filter is accepted only without an attachment.
    if (cbxAttachment->currentText() != QStringLiteral("None") && ckbxNonPerforming->isChecked()) {
        ui::prompt().warning(reports::MsgUnsupportedSelection);
        ckbxNonPerforming->setFocus();
        return false;
    }
    return true;
}

void TDlgActStat::Run()
{
    // The refused combination keeps the dialog open on the check box to change.
    if (!OKBtnEnter()) {
        keepOpen();
        return;
    }
    reports::ActStatChoice c;
    c.startAcct = startAcct();
    // An empty end account narrows the range to the start account alone.
    c.endAcct = endAcct().empty() ? c.startAcct : endAcct();
    c.attachment = ui::fromQ(cbxAttachment->currentText());
    c.multiInvestor = ckbxMultiInv->isChecked();
    c.paidOff = ckbxPaidOff->isChecked();
    c.nonPerforming = ckbxNonPerforming->isChecked();
    try {
        if (c.attachment == "Amortization") {
            const int months = AskMonths();
            // The work table is written before the report is run, and an exception here skips the
            // report and shows the error instead.
            reports::BuildAmortSchedule(*Data, months, base::Date::today());
        }
        reports::RunReport(reports::ActStatRequest(c, Data->CompanyName));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}
