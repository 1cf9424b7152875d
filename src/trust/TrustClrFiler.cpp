/*
 * Runs a modal window that edits a copy of a register filter: from and to values for date, check
 * number and borrower account. The caller hands the filter in with SetValues, FormActivate puts it
 * into the boxes, and a click on Filter copies the boxes back so that Values returns the new
 * ranges; Cancel leaves the handed-in values as they were. The borrowers table is held from
 * construction until the window closes, because both account boxes look up their rows in it.
 */
#include "trust/TrustClrFiler.h"

#include "core/DataMod.h"
#include "ui/DatePicker.h"
#include "ui/LookupCombo.h"
#include "ui/Text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

TfrmTrustClrFiler::TfrmTrustClrFiler(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmTrustClrFiler"));
    setWindowTitle(QStringLiteral("Filter checks"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    auto label = [&](const char* text, int row, int column) {
        grid->addWidget(new QLabel(QString::fromLatin1(text), this), row, column);
    };
    dtpFromDate = new ui::DatePicker(QStringLiteral("dtpFromDate"), this);
    dtpToDate = new ui::DatePicker(QStringLiteral("dtpToDate"), this);
    edtFromCheck = new QLineEdit(this);
    edtFromCheck->setObjectName(QStringLiteral("edtFromCheck"));
    edtToCheck = new QLineEdit(this);
    edtToCheck->setObjectName(QStringLiteral("edtToCheck"));
    for (QLineEdit* e : {edtFromCheck, edtToCheck})
        e->setMaxLength(10);
    auto account = [&](const char* name) {
        auto* c = new ui::LookupCombo(QString::fromLatin1(name), this);
        c->setLookupSource(&Data->srcBorrowers);
        c->setLookupField("ACCOUNT");
        c->setListFields({"ACCOUNT", "F_NAME", "L_NAME"}, {"Account#", "First Name", "Last Name"});
        return c;
    };
    cbxFromAccount = account("cbxFromAccount");
    cbxToAccount = account("cbxToAccount");
    label("From Date", 0, 0);
    grid->addWidget(dtpFromDate, 0, 1);
    label("To", 0, 2);
    grid->addWidget(dtpToDate, 0, 3);
    label("From Check #", 1, 0);
    grid->addWidget(edtFromCheck, 1, 1);
    label("To", 1, 2);
    grid->addWidget(edtToCheck, 1, 3);
    label("From Account #", 2, 0);
    grid->addWidget(cbxFromAccount, 2, 1);
    label("To", 2, 2);
    grid->addWidget(cbxToAccount, 2, 3);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FilterBtn = new QPushButton(QStringLiteral("Filter"), this);
    FilterBtn->setObjectName(QStringLiteral("FilterBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(FilterBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    setDefaultButton(FilterBtn);
    setCancelButton(CancelBtn);
    setButtonResult(FilterBtn, ui::mrOk);
    setButtonResult(CancelBtn, ui::mrCancel);
    connect(FilterBtn, &QPushButton::clicked, this, [this] { FilterBtnClick(); });
    FormCreate();
}

TfrmTrustClrFiler::~TfrmTrustClrFiler()
{
    FormClose();
}

// The table is taken before its index is chosen. A failing index choice is swallowed, so the
// window still opens and the table keeps the order it had.
void TfrmTrustClrFiler::FormCreate()
{
    created_ = true;
    Data->AcquireTable(Data->tblBorrowers);
    try {
        if (Data->tblBorrowers.isOpen())
            Data->SetIndexName(Data->tblBorrowers, "ACCOUNT");
    } catch (const std::exception&) {
    }
}

// Reached from done and again from the destructor; closed_ makes the second call do nothing, so
// one acquire is matched by one release. The boxes let go of the shared source first, so that
// neither looks into the table after it is given back.
void TfrmTrustClrFiler::FormClose()
{
    if (closed_ || !created_ || !Data)
        return;
    closed_ = true;
    cbxFromAccount->setLookupSource(nullptr);
    cbxToAccount->setLookupSource(nullptr);
    try {
        Data->ReleaseTable(Data->tblBorrowers);
    } catch (const std::exception&) {
    }
}

void TfrmTrustClrFiler::done(int r)
{
    ui::ModalWindow::done(r);
    // The result is read after the base class has dealt with the close; while it is still mrNone
    // the window must keep the table.
    if (modalResult() != ui::mrNone)
        FormClose();
}

void TfrmTrustClrFiler::SetValues(const trust::RegisterFilter& values)
{
    values_ = values;
    // Filling the boxes at once lets a caller hand in values while the window is already up. A
    // later show fills them again from values_, which drops edits not confirmed with Filter.
    FormActivate();
}

void TfrmTrustClrFiler::showEvent(QShowEvent* e)
{
    ui::ModalWindow::showEvent(e);
    FormActivate();
}

void TfrmTrustClrFiler::FormActivate()
{
    // The filter holds dates as text, which may not read as a date; that gives a blank date here
    // instead of an error out of showEvent.
    auto date = [](const std::string& text) {
        try {
            return base::Date::fromMdy(text);
        } catch (const std::exception&) {
            return base::Date();
        }
    };
    dtpFromDate->setDate(date(values_.fromDate));
    dtpToDate->setDate(date(values_.toDate));
    edtFromCheck->setText(ui::toQ(values_.fromCheck));
    edtToCheck->setText(ui::toQ(values_.toCheck));
    cbxFromAccount->setLookupValue(values_.fromAccount);
    cbxToAccount->setLookupValue(values_.toAccount);
}

void TfrmTrustClrFiler::FilterBtnClick()
{
    // A box that does not read as a date is handed over as typed, so the review can say so.
    auto date = [](const ui::DatePicker* p) {
        const base::Date d = p->date();
        return d.isBlank() ? ui::fromQ(p->text()) : d.toMdy();
    };
    values_.fromDate = date(dtpFromDate);
    values_.toDate = date(dtpToDate);
    values_.fromCheck = ui::fromQ(edtFromCheck->text());
    values_.toCheck = ui::fromQ(edtToCheck->text());
    values_.fromAccount = cbxFromAccount->lookupValue();
    values_.toAccount = cbxToAccount->lookupValue();
}
