#include "records/ActiveI.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "records/Investors.h"
#include "records/NewAccount.h"
#include "ui/DbGrid.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

namespace records {

std::string NewInvestorNumber(const std::string& typed)
{
    return base::trim(typed).substr(0, 8);
}

std::string MsgInvestorExists(const std::string& number)
{
    return "Investor " + number + " Already Exists!";
}

} // namespace records

namespace {

xbase::Table& Investors()
{
    return Data->tblInvestors;
}

records::PickerSetup InvestorPicker()
{
    return {
        .objectName = "frmActiveI",
        .caption = "Investor Selection",
        .table = &Data->tblInvestors,
        .source = &Data->srcInvestors,
        .keyField = "INV_NUM",
        .editName = "edtInvestor",
        .editHint = "Enter account number to find.",
        .gridName = "dbgInvestorSel",
        .gridHint = "Double click on an account to select or click Add",
        .inactiveCaption = "Show Inactive  *",
        .okHint = "Click OK to select account.",
        .addHint = "Enter an investor number above and click Add.",
        .sorts = {{"Investor Account Number", "ACCOUNT", "INV_NUM", "inv_num", "Enter Investor Account Number", false},
                  {"Investor Reference Name", "", "REF_NAME", "ref_name", "Enter Investor Reference Name", true},
                  {"Investor Counselor", "COUNSELOR", "COUNSELOR", "counselor", "Enter Counselor Name", true}},
        .columns = {{"INV_NUM", " ACCOUNT # "},
                    {"INV_NAME", " INVESTOR NAME "},
                    {"REF_NAME", " REFERENCE "},
                    {"COUNSELOR", "COUNSELOR"},
                    {"INACTIVE", "* INACTIVE"}},
    };
}

} // namespace

TfrmActiveI::TfrmActiveI(QWidget* parent) : records::TPicker(InvestorPicker(), parent)
{
    edtInvestor = edtSearch;
    dbgInvestorSel = dbgSelect;
    FormCreate();
}

TfrmActiveI::~TfrmActiveI()
{
    if (created_ && !closed_)
        FormClose();
    FormDestroy();
}

void TfrmActiveI::FormCreate()
{
    created_ = true;
    Data->AcquireTable(Investors());
    srcInvestors = &Data->srcInvestors;
    openPicker(Data->CurInvestor);
    // A read-only user's investor table refuses the insert itself.
    AddBtn->setEnabled(true);
}

void TfrmActiveI::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    removeFilter();
    xbase::Table& t = Investors();
    if (modalResult() != ui::mrCancel && t.isOpen()) {
        try {
            t.setIndexTag("inv_num");
            t.findKey(records::InvestorKey(Data->CurInvestor));
        } catch (const std::exception&) {
        }
    }
}

void TfrmActiveI::FormDestroy()
{
    if (destroyed_ || !created_)
        return;
    destroyed_ = true;
    if (frmMain)
        frmMain->SetPanelText(3, "Investor# " + Data->CurInvestor);
    xbase::Table& t = Investors();
    Data->ReleaseTable(t);
    try {
        Data->SetIndexName(t, "INV_NUM");
    } catch (const std::exception&) {
    }
}

void TfrmActiveI::done(int r)
{
    records::TPicker::done(r);
    if (modalResult() != ui::mrNone)
        FormClose();
}

bool TfrmActiveI::edtInvestorKeyPress(QChar key)
{
    return searchKeyPress(key);
}

void TfrmActiveI::cbxSortByChange()
{
    sortChange();
}

void TfrmActiveI::ckbxShowInactiveClick()
{
    showInactiveClick();
}

void TfrmActiveI::dbgInvestorselDblClick()
{
    const std::string number = chosenKey();
    if (base::trim(number).empty()) {
        ui::prompt().warning("Account # cannot be blank. Select or Add another account");
        focusSearch();
        setModalResult(ui::mrNone);
        return;
    }
    Data->CurInvestor = number;
    setModalResult(ui::mrOk);
}

void TfrmActiveI::btnCancelClick()
{
    setModalResult(ui::mrCancel);
}

void TfrmActiveI::AddBtnClick()
{
    const std::string number = records::NewInvestorNumber(ui::fromQ(edtInvestor->text()));
    if (number.empty()) {
        ui::prompt().warning(records::MsgEnterInvestor);
        focusSearch();
        return;
    }
    if (ui::prompt().yesNo(records::MsgAddNewInvestor, ui::Answer::Yes) != ui::Answer::Yes) {
        focusSearch();
        return;
    }
    xbase::Table& t = Investors();
    if (!t.isOpen())
        return;
    // Inactive investors count: the filter goes off first.
    ckbxShowInactive->setChecked(true);
    try {
        // Whatever the sort, the test is of investor numbers.
        t.setIndexTag("inv_num");
        const bool exists = t.findKey(records::InvestorKey(number));
        if (exists) {
            t.setIndexTag(currentSort().tag);
            ui::prompt().warning(records::MsgInvestorExists(number));
            focusSearch();
            return;
        }
        t.append();
        try {
            t.setString("INV_NUM", number);
            t.post();
        } catch (...) {
            if (t.state() != xbase::State::Browse)
                t.cancel();
            throw;
        }
        Data->CurInvestor = t.asString("INV_NUM");
        setModalResult(ui::mrYes);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        try {
            t.setIndexTag(currentSort().tag);
        } catch (const std::exception&) {
        }
        focusSearch();
    }
}
