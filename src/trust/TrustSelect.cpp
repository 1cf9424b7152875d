#include "trust/TrustSelect.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/Placeholders.h"
#include "trust/AddEditBkTrust.h"
#include "trust/BankAccounts.h"
#include "ui/DbGrid.h"
#include "ui/Prompt.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

TfrmTrustSelect::TfrmTrustSelect(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmTrustSelect"));
    setWindowTitle(QStringLiteral("Bank Account Selection"));
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new ui::DbGrid(QStringLiteral("DBGrid1"), this);
    DBGrid1->setReadOnly(true);
    DBGrid1->setToolTip(QStringLiteral("Double Click To Select The Trust Account"));
    DBGrid1->setColumns({{"TRUST_NAME", "Trust Name"},
                         {"TRCKG_ACCT", "Account#"},
                         {"ACCT_DEF", "Account Definition"},
                         {"TR_BKID", "Bank ABA#"},
                         {"TR_BKIDM", "Bank MICR ABA#"},
                         {"TR_BKNAME", "Bank Name"},
                         {"TR_BRANCH", "Branch# / Info"},
                         {"TR_BKSTRET", "Street Address"},
                         {"TR_BKCITY", "City"},
                         {"TR_BKSTATE", "State"},
                         {"TR_BKZIP", "ZIP"},
                         {"TR_CHK_NUM", "Check#"}});
    layout->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
    };
    button(SelectBtn, "SelectBtn", "&Select");
    button(AddBtn, "AddBtn", "&Add");
    button(EditBtn, "EditBtn", "&Edit");
    button(CloseBtn, "CloseBtn", "&Close");
    layout->addLayout(buttons);
    setDefaultButton(SelectBtn);
    setCancelButton(CloseBtn);
    setButtonResult(CloseBtn, ui::mrOk);
    connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddEditClick(true); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { AddEditClick(false); });
    connect(DBGrid1, &ui::DbGrid::dblClick, this, [this] { SelectBtnClick(); });
    resize(760, 320);
    FormCreate();
}

TfrmTrustSelect::~TfrmTrustSelect()
{
    FormClose();
}

void TfrmTrustSelect::FormCreate()
{
    created_ = true;
    Data->AcquireTable(Data->tblBankTrust);
    try {
        if (Data->tblBankTrust.isOpen())
            Data->SetIndexName(Data->tblBankTrust, "TRUST_NAME");
        trust::ToCurrentTrustAccount(*Data);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    DBGrid1->setDataSource(&Data->srcBankTrust);
}

void TfrmTrustSelect::FormClose()
{
    if (closed_ || !created_ || !Data)
        return;
    closed_ = true;
    if (frmMain)
        frmMain->SetPanelText(4, Data->TrustAccount);
    DBGrid1->setDataSource(nullptr);
    try {
        Data->ReleaseTable(Data->tblBankTrust);
    } catch (const std::exception&) {
    }
}

void TfrmTrustSelect::done(int r)
{
    ui::ModalWindow::done(r);
    if (modalResult() != ui::mrNone)
        FormClose();
}

bool TfrmTrustSelect::hasCurrentRow() const
{
    const xbase::Table& t = Data->tblBankTrust;
    // eof() is also true on the last row after last(): a row is current whenever the cursor has one.
    return t.isOpen() && !t.isEmpty() && t.recNo() > 0;
}

void TfrmTrustSelect::SelectBtnClick()
{
    if (!hasCurrentRow()) {
        ui::prompt().information("No record available");
        return;
    }
    try {
        trust::MakeCurrentTrustAccount(*Data, Data->tblBankTrust.asString("TRUST_NAME"));
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    std::unique_ptr<QWidget> review(core::CreateWindowOf("TfrmReview", this, true));
    core::NotifyWindowCreated(*review);
    if (auto* dialog = qobject_cast<QDialog*>(review.get()))
        core::ShowModalWindow(*dialog);
}

void TfrmTrustSelect::AddEditClick(bool add)
{
    xbase::Table& t = Data->tblBankTrust;
    if (!add && !hasCurrentRow()) {
        ui::prompt().information("No record selected.");
        return;
    }
    if (!t.isOpen())
        return;
    auto window = std::make_unique<TfrmAddEditBkTrust>(this);
    try {
        if (add) {
            window->setWindowTitle(QStringLiteral("Add Bank Trust Information"));
            t.append();
        } else {
            window->setWindowTitle(QStringLiteral("Edit Bank Trust Information"));
            t.edit();
        }
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    core::ShowModalWindow(*window);
}
