/*
 * Runs the vendor dialog from filling its inputs to starting a report or an electronic file. The
 * constructor builds the widgets and calls FormCreate, which loads the vendor numbers from the
 * shared query qryActiveV; FormClose closes that query again. Run passes the selected index to
 * RunReport, which checks the year and the end of the range before any work starts. Indexes 0 and
 * 1 go to RunVendorReport, while 2 goes through WriteVendor1099File to RunElectronicFiling.
 */
#include "tax/Serv1099.h"

#include "core/DataMod.h"
#include "core/UpperComboBox.h"
#include "tax/Filing.h"
#include "tax/FilingRun.h"
#include "tax/FormReports.h"
#include "tax/IrsFile.h"
#include "tax/Vend1099.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <exception>

namespace {

// Brings typed and picked numbers to one form, so " abc " and "ABC" name the same end of the
// range.
std::string Typed(const QComboBox* box) { return ui::fromQ(box->currentText().trimmed().toUpper()); }

const char* const kNecNote =
    "To file information returns electronically you need a Transmitter Control Code (TCC) of your own: "
    "request it from the IRS with an IR Application for TCC through the IRS's online application, well "
    "before the filing season.\n\n"
    "Form 1099-NEC is due January 31, to the IRS (electronically or on paper) and to the vendors; it has no "
    "later due date for electronic files.\n\n"
    "This file follows the FIRE layout of Publication 1220. FIRE is to be retired at the end of 2026, "
    "which makes tax year 2025 its last year; later years are filed in the IRS's XML format, which this "
    "program does not write.";

} // namespace

TDlg1099::TDlg1099(QWidget* parent)
    : reports::TReportDialog(reports::DialogInputs{}, QStringLiteral("Vendor's 1099-NEC"), parent)
{
    setObjectName(QStringLiteral("Dlg1099"));
    pgBar = new QProgressBar(this);
    pgBar->setObjectName(QStringLiteral("pgBar"));
    pgBar->setVisible(false);
    body()->addWidget(pgBar);
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setWordWrap(true);
    body()->addWidget(Label5);
    auto* form = new QFormLayout;
    cbxYear = new QComboBox(this);
    cbxYear->setObjectName(QStringLiteral("cbxYear"));
    cbxYear->setEditable(true);
    cbxYear->setInsertPolicy(QComboBox::NoInsert);
    StartAcct = core::UpperComboBox(this, "StartAcct");
    EndAcct = core::UpperComboBox(this, "EndAcct");
    cbxSelection = new QComboBox(this);
    cbxSelection->setObjectName(QStringLiteral("cbxSelection"));
    // The order of these items is the choice number of RunReport: 0 is the listing, 1 the form, 2
    // the electronic file. Moving an item means changing the tests there too.
    cbxSelection->addItems(
        {QStringLiteral("1099-NEC Report"), QStringLiteral("1099-NECForm"), QStringLiteral("Electronic Filing")});
    form->addRow(QStringLiteral("Calendar Year"), cbxYear);
    form->addRow(QStringLiteral("From Account"), StartAcct);
    form->addRow(QStringLiteral("To"), EndAcct);
    form->addRow(QStringLiteral("Create"), cbxSelection);
    body()->addLayout(form);
    connect(cbxYear, &QComboBox::currentTextChanged, this, [this] { cbxYearChange(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    // Comes last because it fills the widgets made above. Called from a constructor, it runs this
    // class's own version, even for an object of a derived class.
    FormCreate();
}

TDlg1099::~TDlg1099()
{
    // Covers a dialog destroyed without having been closed, so the query opened in FormCreate does
    // not stay open.
    if (!formClosed())
        FormClose();
}

void TDlg1099::FormCreate()
{
    reports::TReportDialog::FormCreate();
    TData& d = *Data;
    try {
        if (!d.qryActiveV.isOpen())
            d.qryActiveV.open();
        // Set only once the query is known to be open; if open() throws, FormClose has nothing to
        // close.
        queryOpened_ = true;
        QStringList keys;
        for (d.qryActiveV.first(); !d.qryActiveV.eof(); d.qryActiveV.next()) {
            std::string key = d.qryActiveV.asString("VEND_NUM");
            // Drops the blanks that fill the field's width, so a picked item reads the same as a
            // typed number.
            while (!key.empty() && key.back() == ' ')
                key.pop_back();
            keys << ui::toQ(key);
        }
        // The lists are filled only after the whole query has been read, so a failure midway
        // leaves both empty rather than cut short.
        StartAcct->addItems(keys);
        EndAcct->addItems(keys);
    } catch (const std::exception& e) {
        // Without the pick list the range is still typed.
        ui::prompt().error(e.what());
    }
    // An empty start sorts before every vendor number; with the open end below, the untouched
    // range takes in all vendors.
    StartAcct->setCurrentText(QString());
    EndAcct->setCurrentText(QString::fromLatin1(reports::kOpenEnd));
    const base::Date today = base::Date::today();
    cbxYear->clear();
    // In the middle of 2025 this offers 2023, 2024 and 2025, and the line after it preselects
    // 2024.
    for (int days : {720, 360, 0})
        cbxYear->addItem(QString::number(today.addDays(-days).year()));
    cbxYear->setCurrentText(QString::number(today.addDays(-360).year()));
    cbxSelection->setCurrentIndex(0);
    // Called directly because the signal comes only when the text changes; Label5 must be right
    // even if the year set above was already showing.
    cbxYearChange();
}

void TDlg1099::FormClose()
{
    reports::TReportDialog::FormClose();
    if (queryOpened_ && Data) {
        // Cleared before the close, so a second FormClose does not close the query again.
        queryOpened_ = false;
        Data->qryActiveV.close();
    }
}

void TDlg1099::CancelBtnClick() { setModalResult(ui::mrCancel); }

void TDlg1099::cbxYearChange()
{
    const std::string y = year();
    // This runs on every keystroke, so the year may be half typed. ValidTaxYear keeps such text
    // away from stoi, and the current year's threshold is shown meanwhile: "2025" gives $600.00,
    // while "20" gives the amount for today's year.
    const std::string amount = tax::ThresholdText(tax::ValidTaxYear(y) ? std::stoi(y) : base::Date::today().year());
    Label5->setText(ui::toQ("This will prepare 1099-NEC for Vendor that earn " + amount +
                            " or more in the fiscal period. Be sure to examine the REPORT Listing to see that Tax "
                            "ID Numbers have been entered."));
}

std::string TDlg1099::year() const { return ui::fromQ(cbxYear->currentText().trimmed()); }
std::string TDlg1099::startVend() const { return Typed(StartAcct); }
std::string TDlg1099::endVend() const { return Typed(EndAcct); }

// A report leaves the dialog open for the next one; only an electronic filing run closes it.
void TDlg1099::Run()
{
    keepOpen();
    RunReport(cbxSelection->currentIndex());
}

void TDlg1099::RunReport(int choice)
{
    // The index is -1 when the list has no current item.
    if (choice < 0 || choice > 2) {
        ui::prompt().error(kInvalidChoice);
        return;
    }
    const std::string y = year();
    if (!tax::ValidTaxYear(y)) {
        ui::prompt().error(tax::kTaxYearError);
        return;
    }
    // Every vendor number sorts after the empty text: such a range holds no vendor.
    if (endVend().empty()) {
        ui::prompt().error(kEmptyTo);
        return;
    }
    if (choice == 2) {
        WriteVendor1099File();
        setModalResult(ui::mrOk);
        return;
    }
    try {
        tax::RunVendorReport(*Data, tax::Vend1099Options{startVend(), endVend(), y}, choice == 1);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TDlg1099::WriteVendor1099File()
{
    TData& d = *Data;
    const std::string y = year();
    // The checks of RunReport are repeated because this method is public and can be called without
    // it. This one must also come before the stoi below, which throws on text that is not a
    // number.
    if (!tax::ValidTaxYear(y)) {
        ui::prompt().error(tax::kTaxYearError);
        return;
    }
    if (std::stoi(y) < tax::kFirstNecYear) {
        ui::prompt().error(kBeforeNec);
        return;
    }
    if (endVend().empty()) {
        ui::prompt().error(kEmptyTo);
        return;
    }
    // The walk below holds references to o and d, so it may be used only while this method is
    // running.
    const tax::Vend1099Options o{startVend(), endVend(), y};
    tax::ElectronicFiling f;
    f.caption = "Vendor 1099-NEC";
    f.defaultName = "IRSTAX.003";
    f.note = kNecNote;
    f.form = tax::Form1099Nec();
    f.formType = "1099-NEC";
    f.sheetTitle = "Electronic Filing Instructions";
    f.electronicFormula = true;
    f.payeeWord = "vendor";
    f.payeeTable = &d.tblVendors;
    // Adapts the vendor walk to the filing run. Vendors below the threshold are dropped here, so
    // put gets only payees that belong in the file; step is passed on unchanged and still hears of
    // every vendor row, which lets progress cover the whole table.
    f.walk = [&d, &o](const std::function<void(const tax::Payee&)>& put,
                         const std::function<void(const std::string&)>& step) {
        tax::WalkVendorPayees(
            d, o,
            [&put](const tax::Vend1099Payee& p) {
                if (p.reported)
                    put(tax::FileVendorPayee(p));
            },
            step);
    };
    tax::RunElectronicFiling(this, pgBar, y, f);
}
