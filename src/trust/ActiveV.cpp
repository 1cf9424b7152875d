#include "trust/ActiveV.h"

#include "base/Text1252.h"
#include "core/DataMod.h"
#include "records/NewAccount.h"
#include "ui/DbGrid.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <QLineEdit>
#include <QPushButton>

#include <exception>

namespace trust {

std::string NewVendorNumber(const std::string& typed)
{
    return base::cp1252::upper(base::trim(typed)).substr(0, 8);
}

std::string VendorKey(const std::string& number)
{
    std::string key = base::cp1252::upper(number);
    key.resize(8, ' ');
    return key;
}

std::string MsgVendorExists(const std::string& number)
{
    return "Vendor " + number + " Already Exists!";
}

} // namespace trust

namespace {

xbase::Table& Vendors()
{
    return Data->tblVendors;
}

records::PickerSetup VendorPicker()
{
    return {
        .objectName = "frmActiveV",
        .caption = "Vendor Selection",
        .table = &Data->tblVendors,
        .source = &Data->srcVendors,
        .keyField = "VEND_NUM",
        .editName = "edtVendor",
        .editHint = "Enter account number to find.",
        .gridName = "dbgVendorSel",
        .gridHint = "",
        .inactiveCaption = "",
        .okHint = "Click OK to select account.",
        .addHint = "",
        .sorts = {{"Vendor Account Number", "", "VEND_NUM", "VEND_NUM", "Enter Vendor Account Number", true}},
        .columns = {{"VEND_NUM", "Vendor #"},
                    {"VEND_NAME", "Name"},
                    {"VEND_WHO", "Contact"},
                    {"VEND_STR", "Street Address"},
                    {"VEND_CTY", "City"},
                    {"VEND_ST", "State"},
                    {"VEND_ZIP", "ZIP"}},
    };
}

} // namespace

TfrmActiveV::TfrmActiveV(QWidget* parent) : records::TPicker(VendorPicker(), parent)
{
    edtVendor = edtSearch;
    dbgVendorSel = dbgSelect;
    btnCancel->setToolTip(QStringLiteral("Click CANCEL to exit without selecting an account."));
    FormCreate();
}

TfrmActiveV::~TfrmActiveV()
{
    FormDestroy();
}

void TfrmActiveV::FormCreate()
{
    created_ = true;
    Data->AcquireTable(Vendors());
    openPicker(Data->CurVendor);
}

void TfrmActiveV::FormDestroy()
{
    if (destroyed_ || !created_)
        return;
    destroyed_ = true;
    xbase::Table& t = Vendors();
    Data->ReleaseTable(t);
    try {
        Data->SetIndexName(t, "VEND_NUM");
    } catch (const std::exception&) {
    }
}

bool TfrmActiveV::edtVendorKeyPress(QChar key)
{
    return searchKeyPress(key);
}

void TfrmActiveV::dbgVendorSelDblClick()
{
    const std::string number = chosenKey();
    Data->CurVendor = number;
    if (base::trim(number).empty()) {
        ui::prompt().warning("Account # cannot be blank. Select or Add another account");
        focusSearch();
        setModalResult(ui::mrNone);
        return;
    }
    setModalResult(ui::mrOk);
}

void TfrmActiveV::btnCancelClick()
{
    setModalResult(ui::mrCancel);
}

void TfrmActiveV::AddBtnClick()
{
    const std::string number = trust::NewVendorNumber(ui::fromQ(edtVendor->text()));
    if (number.empty()) {
        ui::prompt().warning(trust::MsgEnterVendor);
        focusSearch();
        return;
    }
    if (ui::prompt().yesNo(trust::MsgAddNewVendor, ui::Answer::Yes) != ui::Answer::Yes) {
        focusSearch();
        return;
    }
    xbase::Table& t = Vendors();
    if (!t.isOpen())
        return;
    try {
        if (t.findKey(trust::VendorKey(number))) {
            ui::prompt().warning(trust::MsgVendorExists(number));
            focusSearch();
            return;
        }
        t.append();
        try {
            t.setString("VEND_NUM", number);
            t.post();
        } catch (...) {
            if (t.state() != xbase::State::Browse)
                t.cancel();
            throw;
        }
        Data->CurVendor = t.asString("VEND_NUM");
        setModalResult(ui::mrYes);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        focusSearch();
    }
}
