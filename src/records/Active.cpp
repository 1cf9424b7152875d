#include "records/Active.h"

#include "base/Text1252.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/Placeholders.h"
#include "records/NewAccount.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "base/Trim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace {

xbase::Table& Borrowers()
{
    return Data->tblBorrowers;
}

records::PickerSetup BorrowerPicker()
{
    return {
        .objectName = "frmActive",
        .caption = "Select A Borrower",
        .table = &Data->tblBorrowers,
        .source = &Data->srcBorrowers,
        .keyField = "ACCOUNT",
        .editName = "edtBorrower",
        .editHint = "Enter account number to find.",
        .gridName = "dbgBorrowerSel",
        .gridHint = "Double click on an accout to select or click Add",
        .inactiveCaption = "Show Inactive *",
        .okHint = "",
        .addHint = "Enter an account number above and click add.\nOr just press Add to auto-number",
        .sorts = {{"Borrower Account Number", "ACCOUNT", "ACCOUNT", "ACCOUNT", "Enter Borrower Account Number", false},
                  {"Borrower Last Name", "", "L_NAME", "L_NAME", "Enter Borrower Last Name", true},
                  {"Borrower Property", "PROPERTY", "PROP_STRET", "PROP_STRET", "Enter Borrower Property Street", false}},
        .columns = {{"ACCOUNT", "ACCOUNT"},
                    {"F_NAME", "FIRST NAME"},
                    {"L_NAME", "LAST NAME"},
                    {"PROP_STRET", "PROPERTY STREET"},
                    {"INACTIVE", "* INACTIVE"}},
    };
}

} // namespace

TfrmActive::TfrmActive(QWidget* parent) : records::TPicker(BorrowerPicker(), parent)
{
    edtBorrower = edtSearch;
    dbgBorrowerSel = dbgSelect;
    btnTextSearch = new QPushButton(QStringLiteral("Text &Search"), this);
    btnTextSearch->setObjectName(QStringLiteral("btnTextSearch"));
    btnTextSearch->setToolTip(QStringLiteral("Search on multiple fields"));
    btnTextSearch->setAutoDefault(false);
    topLayout->addWidget(btnTextSearch, 1, 3);
    ui::setTabOrder({edtBorrower, cbxSortBy, ckbxShowInactive, btnTextSearch, dbgBorrowerSel, btnSelect, btnCancel,
                     AddBtn});
    connect(btnTextSearch, &QPushButton::clicked, this, [this] { btnTextSearchClick(); });

    FormCreate();
}

TfrmActive::~TfrmActive()
{
    if (created_ && !closed_)
        FormClose();
}

void TfrmActive::FormCreate()
{
    created_ = true;
    Data->AcquireTable(Borrowers());
    srcBorrowers = &Data->srcBorrowers;
    openPicker(Data->CurAccount);
    AddBtn->setEnabled(!Data->ReadOnlyUser);
}

void TfrmActive::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    if (frmMain)
        frmMain->SetPanelText(2, "Account# " + Data->CurAccount);
    xbase::Table& t = Borrowers();
    removeFilter();
    Data->ReleaseTable(t);
    try {
        Data->SetIndexName(t, "ACCOUNT");
    } catch (const std::exception&) {
    }
}

void TfrmActive::done(int r)
{
    records::TPicker::done(r);
    if (modalResult() != ui::mrNone)
        FormClose();
}

bool TfrmActive::edtBorrowerKeyPress(QChar key)
{
    return searchKeyPress(key);
}

void TfrmActive::cbxSortByChange()
{
    sortChange();
}

void TfrmActive::ckbxShowInactiveClick()
{
    showInactiveClick();
}

void TfrmActive::dbgBorrowerselDblClick()
{
    const std::string account = chosenKey();
    if (base::trim(account).empty()) {
        // Nothing chosen: the current account stays as it was.
        ui::prompt().warning("Account # cannot be blank. Select or Add another account");
        focusSearch();
        setModalResult(ui::mrNone);
        return;
    }
    Data->CurAccount = account;
    setModalResult(ui::mrOk);
}

void TfrmActive::btnCancelClick()
{
    setModalResult(ui::mrCancel);
}

void TfrmActive::btnTextSearchClick()
{
    if (!core::IsRegisteredWindowClass("TfrmTextSearch")) {
        ui::prompt().information("The text search is not available in this version yet.");
        return;
    }
    int result = ui::mrCancel;
    {
        std::unique_ptr<QWidget> window(core::CreateWindowOf("TfrmTextSearch", this, true));
        if (auto* dialog = qobject_cast<QDialog*>(window.get()))
            result = core::ShowModalWindow(*dialog);
    }
    if (result != ui::mrOk)
        return;
    xbase::Table& t = Borrowers();
    if (t.isOpen()) {
        try {
            t.setIndexTag("ACCOUNT");
            t.findKey(records::AccountKey(Data->CurAccount));
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
        }
    }
    setModalResult(ui::mrOk);
}

void TfrmActive::AddBtnClick()
{
    HeldTable company(*Data, Data->tblCompany);
    xbase::Table& co = Data->tblCompany;
    if (!co.isOpen())
        return;
    try {
        co.first();
        std::string account = base::trim(ui::fromQ(edtBorrower->text()));
        if (account.empty()) {
            // The number is taken before the question: a No leaves a gap in the numbering.
            if (std::optional<std::string> n = records::TakeAutoAccountNumber(co)) {
                account = *n;
                setSearchText(account);
            }
        }
        if (account.empty()) {
            ui::prompt().warning(records::MsgEnterAccount);
            focusSearch();
            return;
        }
        if (ui::prompt().yesNo(records::MsgAddNewAccount, ui::Answer::Yes) != ui::Answer::Yes) {
            focusSearch();
            return;
        }
        if (records::BorrowerExists(Borrowers(), account)) {
            ui::prompt().warning(records::MsgAccountExists(account));
            focusSearch();
            return;
        }
        const records::NewAccountRows made = records::CreateAccountRows(*Data, account, base::Date::today());
        if (!made.borrower) {
            focusSearch();
            return;
        }
        // The account as the borrower row holds it (cut to the field's width).
        Data->CurAccount = base::trim(records::AccountKey(account));
        setModalResult(ui::mrYes);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        focusSearch();
    }
}
