/*
 * Runs the borrower 1098 dialog: a listing, the printed forms or the electronic file, chosen by
 * the position in one combo box. The dialog acquires the borrower table in FormCreate and holds it
 * until FormClose, with the destructor as a second way to that release. Run passes the choice to
 * RunReport, which checks the year and either prints or goes to Write1098File. That method
 * describes the filing in an ElectronicFiling record and leaves the work to RunElectronicFiling.
 */
#include "tax/Serv1098.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "tax/Borr1098.h"
#include "tax/Filing.h"
#include "tax/FilingRun.h"
#include "tax/FormReports.h"
#include "tax/IrsFile.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <exception>

TDlgBorr1098::TDlgBorr1098(QWidget* parent)
    : reports::TReportDialog(reports::DialogInputs{.accounts = true}, QStringLiteral("Borrower 1098"), parent)
{
    setObjectName(QStringLiteral("DlgBorr1098"));
    Label5 = new QLabel(QStringLiteral("This will prepare 1098s for None-Excluded Borrowers. \nBe sure to examine the "
                                       "REPORT Listing first to see that Social Security Numbers have been entered."),
                        this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(true);
    body()->addWidget(Label5);
    auto* form = new QFormLayout;
    RptYear = new QLineEdit(this);
    RptYear->setObjectName(QStringLiteral("RptYear"));
    RptYear->setMaxLength(4);
    cbxSelection = new QComboBox(this);
    cbxSelection->setObjectName(QStringLiteral("cbxSelection"));
    // RunReport decides by position, 0 listing, 1 form and 2 electronic filing, so a new entry
    // must not shift these.
    cbxSelection->addItems({QStringLiteral("1098 Report"), QStringLiteral("1098 Form"), QStringLiteral("Electronic Filing")});
    form->addRow(QStringLiteral("Calendar Year"), RptYear);
    form->addRow(QStringLiteral("Create"), cbxSelection);
    body()->addLayout(form);
    ckbxInclLate = new QCheckBox(QStringLiteral("Include Late Fees In Interest Expense"), this);
    ckbxInclLate->setObjectName(QStringLiteral("ckbxInclLate"));
    body()->addWidget(ckbxInclLate);
    ckbxInclBorrColl = new QCheckBox(QStringLiteral("Include Borrower Collection Fees"), this);
    ckbxInclBorrColl->setObjectName(QStringLiteral("ckbxInclBorrColl"));
    ckbxInclBorrColl->setToolTip(QStringLiteral("Only if collecting a borrower fee."));
    body()->addWidget(ckbxInclBorrColl);
    cbxIncludePoints = new QCheckBox(QStringLiteral("Include Loan Origination Fees"), this);
    cbxIncludePoints->setObjectName(QStringLiteral("cbxIncludePoints"));
    cbxIncludePoints->setToolTip(QStringLiteral("From first line of closing costs"));
    // Starts hidden, yet its state is still passed to each printed 1098 report.
    cbxIncludePoints->setVisible(false);
    body()->addWidget(cbxIncludePoints);
    pgBar = new QProgressBar(this);
    pgBar->setObjectName(QStringLiteral("pgBar"));
    pgBar->setVisible(false);
    body()->addWidget(pgBar);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    FormCreate();
}

// Covers a dialog destroyed without having been closed, which would otherwise keep the borrower
// table acquired.
TDlgBorr1098::~TDlgBorr1098()
{
    if (!formClosed())
        FormClose();
}

void TDlgBorr1098::FormCreate()
{
    TData& d = *Data;
    d.SetIndexName(d.tblBorrowers, "ACCOUNT");
    d.AcquireTable(d.tblBorrowers);
    // Set only once AcquireTable has returned, so a failed acquire leaves FormClose nothing to
    // release.
    acquired_ = true;
    reports::TReportDialog::FormCreate();
    // Proposes last year for nearly the whole year, as 1098s are prepared after the year has
    // ended. On 26 December 2025 the result is still 2024; from 27 December it is 2025.
    RptYear->setText(QString::number(base::Date::today().addDays(-360).year()));
    cbxSelection->setCurrentIndex(0);
    // Late charges that pay for no particular service of the loan count as mortgage interest.
    ckbxInclLate->setChecked(true);
    ckbxInclBorrColl->setChecked(false);
    // The box is offered only under option 'B'. Hidden, it stays unchecked and so adds no
    // collection fees.
    ckbxInclBorrColl->setVisible(d.Options.OptBorrowerCollectionFee() == 'B');
    cbxIncludePoints->setChecked(false);
}

void TDlgBorr1098::FormClose()
{
    reports::TReportDialog::FormClose();
    if (acquired_ && Data) {
        // Cleared before the release, so that a second call does not release the table again, even
        // if this one fails. The error is shown and not thrown on, because the destructor may be
        // the caller.
        acquired_ = false;
        try {
            Data->ReleaseTable(Data->tblBorrowers);
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
        }
    }
}

void TDlgBorr1098::CancelBtnClick() { setModalResult(ui::mrCancel); }

// A report leaves the dialog open for the next one; only an electronic filing run closes it.
void TDlgBorr1098::Run()
{
    // Must precede RunReport, whose filing branch then sets a modal result to close the dialog
    // after all.
    keepOpen();
    RunReport(cbxSelection->currentIndex());
}

void TDlgBorr1098::RunReport(int choice)
{
    const std::string year = ui::fromQ(RptYear->text().trimmed());
    if (!tax::ValidTaxYear(year)) {
        ui::prompt().error(tax::kTaxYearError);
        return;
    }
    // Write1098File reports no outcome, so the dialog closes with mrOk however the filing ended.
    // An invalid year has already returned above and leaves it open for correction.
    if (choice == 2) {
        Write1098File();
        setModalResult(ui::mrOk);
        return;
    }
    try {
        if (choice == 0 || choice == 1) {
            // The listing and the forms share these options; only the flag choice == 1 tells them
            // apart.
            const tax::Borr1098Options o{startAcct(), endAcct(), year, ckbxInclLate->isChecked()};
            tax::Run1098Report(*Data, o, choice == 1, ckbxInclBorrColl->isChecked(), cbxIncludePoints->isChecked());
        } else {
            reports::RunReport(reports::Request("", "QX_TEMP.Rpt", TfrmMain::DataPath(), "", "", {}));
        }
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TDlgBorr1098::Write1098File()
{
    TData& d = *Data;
    const std::string year = ui::fromQ(RptYear->text().trimmed());
    // Repeats the check of RunReport, so the method also holds its rule when called directly.
    if (!tax::ValidTaxYear(year)) {
        ui::prompt().error(tax::kTaxYearError);
        return;
    }
    // The collection-fee box has no part in the file.
    const tax::Borr1098Options o{startAcct(), endAcct(), year, ckbxInclLate->isChecked()};
    tax::ElectronicFiling f;
    f.caption = "Borrower 1098";
    f.defaultName = "IRSTAX.001";
    f.idEmptyMessage = "Please fill-in your Tax ID # in Utilities, Setup";
    f.form = tax::Form1098();
    f.formType = "1098";
    f.sheetTitle = "FORM 5064  -- Electonic Filing";
    f.payeeWord = "borrower";
    f.payeeTable = &d.tblBorrowers;
    // The walk captures d and o by reference. That works because RunElectronicFiling is called
    // before this method returns, so f must not be kept beyond it.
    f.walk = [&d, &o](const std::function<void(const tax::Payee&)>& put,
                         const std::function<void(const std::string&)>& step) {
        tax::Walk1098Payees(
            d, o,
            [&put](const tax::Borr1098Payee& p) {
                // Walk1098Payees also hands over borrowers not marked as reported. They are
                // dropped here, so the file gets records of reported ones only, while step passes
                // through unchanged.
                if (p.reported)
                    put(tax::File1098Payee(p));
            },
            step);
    };
    tax::RunElectronicFiling(this, pgBar, year, f);
}
