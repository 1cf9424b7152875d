/*
 * Holds the windows through which the investor 1099s are listed, printed or written to a file. The
 * main dialog takes the investor range, year and income type from its base class, and RunReport
 * sends the choice either to the report or to Write1099File. The latter describes the filing in an
 * ElectronicFiling, with a walk that yields the reported investors, and leaves the rest to
 * RunElectronicFiling. The options window only collects its input, while the settings window reads
 * and saves its own data.
 */
#include "tax/Inve1099.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "tax/Filing.h"
#include "tax/FilingRun.h"
#include "tax/Inv1099.h"
#include "tax/IrsFile.h"
#include "tax/TaxReports.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// The object name is set along with the caption, so the button can be found by name; the parent
// owns it and deletes it.
QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The length limit stops typing at the width of the stored or filed field, so the user sees the
// cut instead of finding it later in the record.
QLineEdit* Edit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

const char* const kNote =
    "To file information returns electronically you need a Transmitter Control Code (TCC) of your own: "
    "request it from the IRS with an IR Application for TCC through the IRS's online application, well "
    "before the filing season. Electronic files are due by March 31.\n\n"
    "This file follows the FIRE layout of Publication 1220. FIRE is to be retired at the end of 2026, "
    "which makes tax year 2025 its last year; later years are filed in the IRS's XML format, which this "
    "program does not write.";

} // namespace

// ---- filing options

TdlgReplacement::TdlgReplacement(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("dlgReplacement"));
    setWindowTitle(QStringLiteral("Investor 1099 Dialog"));
    auto* box = new QVBoxLayout(this);
    mNote = new QPlainTextEdit(this);
    mNote->setObjectName(QStringLiteral("mNote"));
    mNote->setReadOnly(true);
    mNote->setPlainText(QString::fromLatin1(kNote));
    mNote->move(24, 16);
    box->addWidget(mNote);
    Label3 = new QLabel(QStringLiteral("Enter your Transmitter Control Code"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    box->addWidget(Label3);
    // Five characters, the exact length CheckFilingTcc asks for.
    DBEdit1 = Edit(this, "DBEdit1", 5);
    DBEdit1->setToolTip(QStringLiteral("Be sure that there are NO DASHES in your Social Security #s"));
    // Upper-cases while the user types. textEdited fires only for the user's edits, so the setText
    // below does not call this again; setText does move the cursor to the end, so the old position
    // is put back to keep typing in the middle of the code possible.
    connect(DBEdit1, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int at = DBEdit1->cursorPosition();
        DBEdit1->setText(t.toUpper());
        DBEdit1->setCursorPosition(at);
    });
    box->addWidget(DBEdit1);
    Label4 = new QLabel(QStringLiteral("Printing 1099s to File"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    box->addWidget(Label4);
    edtFName = Edit(this, "edtFName", 15);
    box->addWidget(edtFName);
    ckbxPreviousYear = new QCheckBox(QStringLiteral("This is for Previous Year"), this);
    ckbxPreviousYear->setObjectName(QStringLiteral("ckbxPreviousYear"));
    // Created hidden: nothing in this window shows it, so the box stays unseen unless the caller
    // makes it visible.
    ckbxPreviousYear->setVisible(false);
    box->addWidget(ckbxPreviousYear);
    auto* row = new QHBoxLayout;
    btnSettings = Button(this, "btnSettings", "Filing Settings...");
    OkBtn = Button(this, "OkBtn", "OK");
    BitBtn1 = Button(this, "BitBtn1", "Cancel");
    row->addWidget(btnSettings);
    row->addStretch();
    row->addWidget(OkBtn);
    row->addWidget(BitBtn1);
    box->addLayout(row);
    // OK closes the window at once, without checking or storing anything here; the caller reads
    // the fields afterwards.
    setButtonResult(OkBtn, ui::mrOk);
    setButtonResult(BitBtn1, ui::mrCancel);
    setDefaultButton(OkBtn);
    setCancelButton(BitBtn1);
    connect(btnSettings, &QPushButton::clicked, this, [this] { btnSettingsClick(); });
    FormCreate();
}

void TdlgReplacement::FormCreate()
{
    mNote->move(24, 16);
    mNote->setVisible(true);
}

void TdlgReplacement::btnSettingsClick()
{
    // Without the data module or below level 4 the settings stay closed and the user is told so.
    if (!Data || Data->UserLevel < 4) {
        ui::prompt().error(tax::kNotAuthorized);
        return;
    }
    // The settings window saves for itself on OK, so its result is not needed here.
    TdlgFilingSettings dlg(this);
    core::ShowModalWindow(dlg);
}

// ---- filing settings

TdlgFilingSettings::TdlgFilingSettings(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("dlgFilingSettings"));
    setWindowTitle(QStringLiteral("Filing Settings"));
    auto* box = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // The widths follow the fields of the T record: e-mail 50, names and addresses 40, state 2,
    // telephone 15. The ZIP takes 10 characters to leave room for a dash; "12345-6789" is filed as
    // its nine digits.
    edtEmail = Edit(this, "edtEmail", 50);
    cbxVendorInd = new QComboBox(this);
    cbxVendorInd->setObjectName(QStringLiteral("cbxVendorInd"));
    // The order matters: index 0 is V and index 1 is I, both when the setting is loaded and in
    // OkBtnClick.
    cbxVendorInd->addItems({QStringLiteral("V"), QStringLiteral("I")});
    edtVName = Edit(this, "edtVName", 40);
    edtVStreet = Edit(this, "edtVStreet", 40);
    edtVCity = Edit(this, "edtVCity", 40);
    edtVState = Edit(this, "edtVState", 2);
    edtVZip = Edit(this, "edtVZip", 10);
    edtVContact = Edit(this, "edtVContact", 40);
    edtVPhone = Edit(this, "edtVPhone", 15);
    ckbxCombined = new QCheckBox(QStringLiteral("Combined Federal/State Filing (approved by the IRS)"), this);
    ckbxCombined->setObjectName(QStringLiteral("ckbxCombined"));
    form->addRow(QStringLiteral("Contact E-mail"), edtEmail);
    form->addRow(QStringLiteral("Software (V vendor, I in-house)"), cbxVendorInd);
    form->addRow(QStringLiteral("Vendor Name"), edtVName);
    form->addRow(QStringLiteral("Vendor Address"), edtVStreet);
    form->addRow(QStringLiteral("Vendor City"), edtVCity);
    form->addRow(QStringLiteral("Vendor State"), edtVState);
    form->addRow(QStringLiteral("Vendor ZIP"), edtVZip);
    form->addRow(QStringLiteral("Vendor Contact"), edtVContact);
    form->addRow(QStringLiteral("Vendor Telephone"), edtVPhone);
    form->addRow(QString(), ckbxCombined);
    box->addLayout(form);
    auto* row = new QHBoxLayout;
    OkBtn = Button(this, "OkBtn", "OK");
    CancelBtn = Button(this, "CancelBtn", "Cancel");
    row->addStretch();
    row->addWidget(OkBtn);
    row->addWidget(CancelBtn);
    box->addLayout(row);
    setButtonResult(CancelBtn, ui::mrCancel);
    setCancelButton(CancelBtn);
    // OK gets a handler and no button result, unlike Cancel, because the window may close only
    // after the settings have been saved.
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    // An exception leaving the constructor would keep the window from opening at all, so a failed
    // read is shown as a message instead.
    try {
        const tax::FilingCompany c = tax::ReadFilingCompany(*Data);
        edtEmail->setText(ui::toQ(c.email));
        // Only an exact "I" selects in-house; a blank or other value shows as V, in line with
        // TRecord, which treats whatever is not "I" as a vendor.
        cbxVendorInd->setCurrentIndex(c.vendorIndicator == "I" ? 1 : 0);
        edtVName->setText(ui::toQ(c.vendorName));
        edtVStreet->setText(ui::toQ(c.vendorStreet));
        edtVCity->setText(ui::toQ(c.vendorCity));
        edtVState->setText(ui::toQ(c.vendorState));
        edtVZip->setText(ui::toQ(c.vendorZip));
        edtVContact->setText(ui::toQ(c.vendorContact));
        edtVPhone->setText(ui::toQ(c.vendorPhone));
        ckbxCombined->setChecked(c.combinedFederalState);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TdlgFilingSettings::OkBtnClick()
{
    // Only the fields of this window are filled; the company's own name, tax ID and address keep
    // their defaults in this object.
    tax::FilingCompany c;
    c.email = ui::fromQ(edtEmail->text());
    c.vendorIndicator = cbxVendorInd->currentIndex() == 1 ? "I" : "V";
    c.vendorName = ui::fromQ(edtVName->text());
    c.vendorStreet = ui::fromQ(edtVStreet->text());
    c.vendorCity = ui::fromQ(edtVCity->text());
    c.vendorState = ui::fromQ(edtVState->text().toUpper());
    c.vendorZip = ui::fromQ(edtVZip->text());
    c.vendorContact = ui::fromQ(edtVContact->text());
    c.vendorPhone = ui::fromQ(edtVPhone->text());
    c.combinedFederalState = ckbxCombined->isChecked();
    try {
        // Saving comes first: if it throws, the result is not set and the window stays open with
        // the user's input.
        tax::SaveFilingSettings(*Data, c);
        setModalResult(ui::mrOk);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

// ---- the investor 1099 dialog

TDlgInve1099::TDlgInve1099(QWidget* parent) : tax::TInvestorYearDialog(QStringLiteral("Investor 1099 "), parent)
{
    setObjectName(QStringLiteral("DlgInve1099"));
    Label5 = new QLabel(QStringLiteral("This will prepare 1099s for None-Excluded Investors. Including Prepayment "
                                       "Penalties and Points. Be sure to examine the REPORT Listing first to see "
                                       "that TAX  ID Numbers have been entered."),
                        this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(true);
    body()->addWidget(Label5);
    // The order of these items is the choice number RunReport receives: 0 the listing, 1 the form,
    // 2 the file. The call has to come before FormCreate, which fills the inputs created here.
    addYearInputs({QStringLiteral("1099 Report"), QStringLiteral("1099 Form"), QStringLiteral("Electronic Filing")});
    pgBar = new QProgressBar(this);
    pgBar->setObjectName(QStringLiteral("pgBar"));
    // Stays hidden until a filing run, which receives the bar as an argument.
    pgBar->setVisible(false);
    body()->addWidget(pgBar);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    FormCreate();
}

void TDlgInve1099::CancelBtnClick() { setModalResult(ui::mrCancel); }

// A report leaves the dialog open for the next one; only an electronic filing run closes it.
void TDlgInve1099::Run()
{
    // Comes before RunReport, so that the mrOk set there after a filing run has the last word.
    keepOpen();
    RunReport(cbxSelection->currentIndex());
}

// The year is checked before the choice is looked at, since the reports and the file both select
// checks by it.
void TDlgInve1099::RunReport(int choice)
{
    const std::string year = ui::fromQ(RptYear->text().trimmed());
    if (!tax::ValidTaxYear(year)) {
        ui::prompt().error(tax::kTaxYearError);
        return;
    }
    if (choice == 2) {
        Write1099File();
        setModalResult(ui::mrOk);
        return;
    }
    try {
        tax::Inv1099Options o{startInv(), endInv(), year, gross()};
        // The last argument chooses the form (true) or the listing (false); both take the same
        // range, year and income type.
        tax::Run1099Report(*Data, o, choice == 1);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TDlgInve1099::Write1099File()
{
    TData& d = *Data;
    const std::string year = ui::fromQ(RptYear->text().trimmed());
    // Checked here as well, because this method is public and can be called without RunReport.
    if (!tax::ValidTaxYear(year)) {
        ui::prompt().error(tax::kTaxYearError);
        return;
    }
    const tax::Inv1099Options o{startInv(), endInv(), year, gross()};
    tax::ElectronicFiling f;
    f.caption = "Investor 1099 Dialog";
    f.defaultName = "IRSTAX.002";
    f.form = tax::Form1099Int();
    f.formType = "1099-INT";
    f.sheetTitle = "FORM 5064  -- Electonic Filing";
    f.payeeWord = "investor";
    f.payeeTable = &d.tblInvestors;
    // The lambda holds o and d by reference, so it may be called only while this method runs. It
    // passes on just the investors marked as reported, turned into file payees, while step still
    // gets every investor row, including those outside the range.
    f.walk = [&d, &o](const std::function<void(const tax::Payee&)>& put,
                         const std::function<void(const std::string&)>& step) {
        tax::Walk1099Payees(
            d, o,
            [&put](const tax::Inv1099Payee& p) {
                if (p.reported)
                    put(tax::FilePayee(p));
            },
            step);
    };
    tax::RunElectronicFiling(this, pgBar, year, f);
}
