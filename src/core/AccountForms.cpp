#include "core/AccountForms.h"

#include "core/AuditLog.h"
#include "core/DataMod.h"
#include "core/UpperEdit.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Query.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

void Audit(const std::string& account, const char* kind, const std::string& entry)
{
    try {
        core::WriteAuditLog(*Data, account, kind, entry);
    } catch (const std::exception& e) {
        ui::prompt().error(std::string("The audit row could not be written: ") + e.what());
    }
}

} // namespace

TfrmAccountUtility::TfrmAccountUtility(QWidget* parent, const char* objectName, const char* caption,
                                       const char* keyLabel)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(QString::fromLatin1(caption));
    body_ = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral(" Selection "), this);
    auto* g = new QVBoxLayout(group);
    rbGrp = new QButtonGroup(this);
    rbBorrower = new QRadioButton(QStringLiteral("Borrower Account"), group);
    rbInvestor = new QRadioButton(QStringLiteral("Investor Account"), group);
    rbVendor = new QRadioButton(QStringLiteral("Vendor Account"), group);
    int id = 0;
    for (QRadioButton* b : {rbBorrower, rbInvestor, rbVendor}) {
        rbGrp->addButton(b, id++);
        g->addWidget(b);
    }
    body_->addWidget(group);
    body_->addWidget(new QLabel(QString::fromLatin1(keyLabel), this));
    cbxAccount = new TAccountCombo(this);
    cbxAccount->setObjectName(QStringLiteral("cbxAccount"));
    cbxAccount->setEnabled(false);
    cbxAccount->onCloseUp = [this] { cbxAccountCloseUp(); };
    body_->addWidget(cbxAccount);
    Warning = new QPlainTextEdit(this);
    Warning->setReadOnly(true);
    Warning->setPlainText(QStringLiteral(
        "!!! WARNING !!!\n\nEVERYONE IS LOCKED OUT FROM \nTHE SYSTEM\nPLEASE DO THIS AS FAST AS YOU CAN!"));
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(rbGrp, &QButtonGroup::idClicked, this, [this](int) { rbGrpClick(); });
}

void TfrmAccountUtility::setReady(bool ready)
{
    ready_ = ready;
    released_ = !ready;
    setProperty("Ready", ready);
}

void TfrmAccountUtility::done(int r)
{
    if (!released_) {
        released_ = true;
        core::ReleaseExclusiveTables(*Data);
    }
    QDialog::done(r);
}

bool TfrmAccountUtility::KindChosen() const { return rbGrp->checkedId() >= 0; }

core::AccountKind TfrmAccountUtility::Kind() const
{
    switch (rbGrp->checkedId()) {
    case 1: return core::AccountKind::Investor;
    case 2: return core::AccountKind::Vendor;
    default: return core::AccountKind::Borrower;
    }
}

std::string TfrmAccountUtility::ChosenKey() const
{
    if (cbxAccount->currentIndex() < 0)
        return {};
    return ui::fromQ(cbxAccount->currentData().toString());
}

void TfrmAccountUtility::rbGrpClick()
{
    if (!KindChosen())
        return;
    cbxAccount->clear();
    // The list is read from our own exclusive cursor: the query could not open the file now.
    xbase::Table* t = Kind() == core::AccountKind::Borrower   ? &Data->tblBorrowers
                      : Kind() == core::AccountKind::Investor ? &Data->tblInvestors
                                                              : &Data->tblVendors;
    const char* keyField = Kind() == core::AccountKind::Borrower ? "ACCOUNT"
                           : Kind() == core::AccountKind::Investor ? "INV_NUM"
                                                                   : "VEND_NUM";
    const char* nameField = Kind() == core::AccountKind::Borrower ? "L_NAME"
                            : Kind() == core::AccountKind::Investor ? "INV_NAME"
                                                                    : "VEND_NAME";
    std::vector<std::pair<std::string, std::string>> rows;
    try {
        if (t->isOpen()) {
            const bool hasInactive = t->hasField("INACTIVE") && Kind() != core::AccountKind::Vendor;
            for (t->first(); !t->eof(); t->next())
                if (!hasInactive || !t->asBoolean("INACTIVE"))
                    rows.emplace_back(t->asString(keyField), t->asString(nameField));
            t->first();
        }
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    std::sort(rows.begin(), rows.end());
    for (const auto& [key, name] : rows)
        cbxAccount->addItem(ui::toQ(key + "  " + name), ui::toQ(key));
    cbxAccount->setCurrentIndex(-1);
    cbxAccount->setEnabled(true);
}

// ---- delete ----------------------------------------------------------------------------------

TfrmDeleteAcct::TfrmDeleteAcct(QWidget* parent)
    : TfrmAccountUtility(parent, "frmDeleteAcct", "Delete Account Utility", "Account To Delete")
{
    DeleteBtn = new QPushButton(QStringLiteral("Delete"), this);
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    DeleteBtn->setToolTip(QStringLiteral("Click To Delete"));
    DeleteBtn->setEnabled(false);
    auto* row = new QHBoxLayout;
    row->addWidget(DeleteBtn);
    row->addWidget(CloseBtn);
    body_->addWidget(Warning);
    body_->addLayout(row);
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(rbGrp, &QButtonGroup::idClicked, this, [this](int) { DeleteBtn->setEnabled(false); });
    std::string refusal;
    const bool ready = core::OpenExclusiveTables(*Data, &refusal);
    setReady(ready);
    if (!ready)
        ui::prompt().warning(std::string(core::ExclusiveUseText) + (refusal.empty() ? "" : "\n\n" + refusal));
}

void TfrmDeleteAcct::cbxAccountCloseUp()
{
    if (KindChosen())
        DeleteBtn->setEnabled(true);
}

void TfrmDeleteAcct::DeleteBtnClick()
{
    if (!KindChosen())
        return;
    const std::string key = ChosenKey();
    const std::string question = key.empty() ? "THIS WILL DELETE ORPHAN RECORDS. ARE YOU SURE YOU WANT TO CONTINUE?"
                                             : "ARE YOU SURE YOU WANT TO CONTINUE?";
    if (ui::prompt().yesNo(question, ui::Answer::No) != ui::Answer::Yes)
        return;
    core::AccountRunResult r;
    {
        BusyCursor busy;
        r = core::DeleteAccount(*Data, Kind(), key);
    }
    if (r.rolledBack) {
        ui::prompt().error(core::RolledBackMessage("The delete of account " + key, r.failedTables));
        rbGrpClick();
        return;
    }
    if (!r.failedTables.empty())
        ui::prompt().error(core::FailedTablesMessage(key.empty() ? std::string("The orphan cleaning")
                                                                 : "The delete of account " + key,
                                                     r.failedTables));
    else if (key.empty())
        ui::prompt().information("Operation complete!");
    else
        ui::prompt().information("Account " + key + " was successfully deleted!");
    if (key.empty())
        Audit("", "DEL", "ORPHAN RECORDS DELETED");
    else
        Audit(key, "DEL", "ACCOUNT DELETED");
    rbGrpClick();
}

// ---- change ----------------------------------------------------------------------------------

TfrmChangeAcct::TfrmChangeAcct(QWidget* parent)
    : TfrmAccountUtility(parent, "frmChangeAcct", "Change Account Utility", "Account To Change")
{
    body_->addWidget(new QLabel(QStringLiteral("New Account "), this));
    edtNewAcct = new core::UpperEdit(QStringLiteral("edtNewAcct"), this);
    edtNewAcct->setMaxLength(10);
    body_->addWidget(edtNewAcct);
    ChangeBtn = new QPushButton(QStringLiteral("Change"), this);
    ChangeBtn->setObjectName(QStringLiteral("ChangeBtn"));
    ChangeBtn->setEnabled(false);
    auto* row = new QHBoxLayout;
    row->addWidget(ChangeBtn);
    row->addWidget(CloseBtn);
    body_->addWidget(Warning);
    body_->addLayout(row);
    connect(ChangeBtn, &QPushButton::clicked, this, [this] { ChangeBtnClick(); });
    connect(rbGrp, &QButtonGroup::idClicked, this, [this](int) { ChangeBtn->setEnabled(false); });
    std::string refusal;
    const bool ready = core::OpenExclusiveTables(*Data, &refusal);
    setReady(ready);
    if (!ready)
        ui::prompt().warning(std::string(core::ExclusiveUseText) + (refusal.empty() ? "" : "\n\n" + refusal));
    edtNewAcct->clear();
}

void TfrmChangeAcct::cbxAccountCloseUp()
{
    ChangeBtn->setEnabled(KindChosen() && !ChosenKey().empty());
}

void TfrmChangeAcct::ChangeBtnClick()
{
    const std::string oldKey = ChosenKey();
    if (!KindChosen() || oldKey.empty())
        return;
    std::string newKey = static_cast<core::UpperEdit*>(edtNewAcct)->value();
    if (newKey.size() > core::AccountKeyWidth(Kind()))
        newKey.resize(core::AccountKeyWidth(Kind()));
    while (!newKey.empty() && newKey.back() == ' ')
        newKey.pop_back();
    edtNewAcct->setText(ui::toQ(newKey));
    if (newKey.empty())
        return;
    if (ui::prompt().yesNo("ARE YOU SURE YOU WANT TO CONTINUE?", ui::Answer::No) != ui::Answer::Yes)
        return;
    core::AccountRunResult r;
    {
        BusyCursor busy;
        r = core::ChangeAccount(*Data, Kind(), oldKey, newKey);
        Data->CurAccount.clear();
    }
    if (r.refused && r.failedTables.empty()) {
        ui::prompt().error("Change account failed! Account " + newKey + " already exist in database!");
        return;
    }
    if (r.refused) {
        ui::prompt().error(core::FailedTablesMessage("The check of account " + newKey, r.failedTables) +
                           " Nothing was changed.");
        return;
    }
    if (r.rolledBack) {
        ui::prompt().error(core::RolledBackMessage("The change of account " + oldKey, r.failedTables));
        rbGrpClick();
        return;
    }
    if (!r.failedTables.empty())
        ui::prompt().error(core::FailedTablesMessage("The change of account " + oldKey, r.failedTables));
    else
        ui::prompt().information("Account " + oldKey + " is successfully changed to new account " + newKey + "!");
    Audit(oldKey, "EDIT", "ACCOUNT CHANGED TO " + newKey);
    rbGrpClick();
}
