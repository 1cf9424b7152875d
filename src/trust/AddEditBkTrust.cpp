#include "trust/AddEditBkTrust.h"

#include "core/DataMod.h"
#include "trust/BankAccounts.h"
#include "ui/DbControls.h"
#include "ui/DbNavigator.h"
#include "ui/Dataset.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

struct FieldRow {
    const char* label;
    const char* field;
    const char* hint;
    bool upper;
    ui::DbEdit* TfrmAddEditBkTrust::*edit;
};

} // namespace

TfrmAddEditBkTrust::TfrmAddEditBkTrust(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmAddEditBkTrust"));
    setWindowTitle(QStringLiteral("Add/Edit Bank Trust Information"));
    ui::DataSource* src = &Data->srcBankTrust;
    auto* layout = new QVBoxLayout(this);
    DBNavigator1 = new ui::DbNavigator(QStringLiteral("DBNavigator1"), this);
    DBNavigator1->setVisibleButtons({ui::NavButton::First, ui::NavButton::Prior, ui::NavButton::Next,
                                     ui::NavButton::Last, ui::NavButton::Insert, ui::NavButton::Delete,
                                     ui::NavButton::Post, ui::NavButton::Cancel});
    DBNavigator1->setDataSource(src);
    DBNavigator1->beforeAction = [this](ui::NavButton b) { return DBNavigator1BeforeAction(b); };
    layout->addWidget(DBNavigator1);

    // The run numbers its first check from the stored number + 1, so the field holds the last
    // number used.
    static const FieldRow rows[] = {
        {"Trust Name", "TRUST_NAME", "", true, &TfrmAddEditBkTrust::EditTRUST_NAME},
        {"Account #", "TRCKG_ACCT", "Bank account number", false, &TfrmAddEditBkTrust::EditTRCKG_ACCT},
        {"Account Definition", "ACCT_DEF", "", false, &TfrmAddEditBkTrust::EditACCT_DEF},
        {"Bank ABA #", "TR_BKID", "Routing Number. Shows on the top of the check", false,
         &TfrmAddEditBkTrust::EditTR_BKID},
        {"Bank MICR ABA#", "TR_BKIDM", "Routing Number used for MICR encoding (usually same as Bank ABA #)", false,
         &TfrmAddEditBkTrust::EditTR_BKIDM},
        {"Bank Name", "TR_BKNAME", "", false, &TfrmAddEditBkTrust::EditTR_BKNAME},
        {"Street Address", "TR_BKSTRET", "", false, &TfrmAddEditBkTrust::EditTR_BKSTRET},
        {"City", "TR_BKCITY", "", false, &TfrmAddEditBkTrust::EditTR_BKCITY},
        {"State", "TR_BKSTATE", "", false, &TfrmAddEditBkTrust::EditTR_BKSTATE},
        {"ZIP Code", "TR_BKZIP", "", false, &TfrmAddEditBkTrust::EditTR_BKZIP},
        {"Branch# / Info", "TR_BRANCH", "", false, &TfrmAddEditBkTrust::EditTR_BRANCH},
        {"Check #", "TR_CHK_NUM", "Last check number used (the next check gets the number after it)", false,
         &TfrmAddEditBkTrust::EditTR_CHK_NUM},
        {"Bank Code", "TR_BKCODE", "Optional numeric MICR field required by some banks", true,
         &TfrmAddEditBkTrust::EditTR_BKCODE},
    };
    auto* grid = new QGridLayout;
    int r = 0;
    for (const FieldRow& row : rows) {
        auto* label = new QLabel(QString::fromLatin1(row.label), this);
        auto* edit = new ui::DbEdit(QStringLiteral("Edit") + QString::fromLatin1(row.field), this);
        edit->setDataSource(src);
        edit->setDataField(row.field);
        if (row.upper)
            edit->setUpperCase(true);
        if (*row.hint)
            edit->setToolTip(QString::fromLatin1(row.hint));
        label->setBuddy(edit);
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
        this->*row.edit = edit;
        ++r;
    }
    layout->addLayout(grid);
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    setButtonResult(CloseBtn, ui::mrOk);
    setCancelButton(CloseBtn);
    layout->addWidget(CloseBtn, 0, Qt::AlignRight);

    connect(src, &ui::DataSource::recordChanged, this, [this] { noteStoredName(); });
    connect(src, &ui::DataSource::stateChanged, this, [this] { noteStoredName(); });
    noteStoredName();
    setFixedSize(sizeHint());
    EditTRUST_NAME->setFocus();
}

TfrmAddEditBkTrust::~TfrmAddEditBkTrust()
{
    if (!settled_ && Data) {
        try {
            settleRow(true);
        } catch (const std::exception&) {
        }
    }
}

void TfrmAddEditBkTrust::noteStoredName()
{
    const xbase::Table& t = Data->tblBankTrust;
    if (!t.isOpen())
        return;
    if (t.state() == xbase::State::Insert)
        storedName_.clear();
    else if (t.state() == xbase::State::Browse)
        storedName_ = t.recNo() == 0 ? std::string() : t.asString("TRUST_NAME");
}

void TfrmAddEditBkTrust::CloseBtnClick()
{
    // The result given to the button closes the window; the close does the work.
}

bool TfrmAddEditBkTrust::canClose()
{
    if (!settleRow(true))
        return false;
    FormClose();
    return true;
}

void TfrmAddEditBkTrust::FormClose()
{
    settled_ = true;
}

bool TfrmAddEditBkTrust::settleRow(bool cancelNameless)
{
    xbase::Table& t = Data->tblBankTrust;
    if (!t.editing())
        return true;
    const std::string name = trust::StoredTrustName(ui::fromQ(EditTRUST_NAME->text()));
    ui::Dataset* ds = Data->srcBankTrust.dataset();
    try {
        if (name.empty()) {
            if (!cancelNameless) {
                ui::prompt().warning("Enter a trust name.");
                return false;
            }
            // A row without a name is never stored.
            ds ? ds->cancel() : t.cancel();
            return true;
        }
        const std::string refusal = trust::TrustNameRefusal(*Data, storedName_, name);
        if (!refusal.empty()) {
            ui::prompt().warning(refusal);
            EditTRUST_NAME->setFocus();
            return false;
        }
        if (t.asString("TRUST_NAME") != name)
            t.setString("TRUST_NAME", name);
        EditTRUST_NAME->setText(ui::toQ(name));
        if (!cancelNameless)
            return true;  // the navigator posts
        ds ? ds->post() : t.post();
        return true;
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return false;
    }
}

bool TfrmAddEditBkTrust::DBNavigator1BeforeAction(ui::NavButton button)
{
    xbase::Table& t = Data->tblBankTrust;
    switch (button) {
    case ui::NavButton::Cancel:
    case ui::NavButton::Refresh:
        return true;
    case ui::NavButton::Delete: {
        if (t.state() == xbase::State::Insert)
            return true;
        try {
            const std::string refusal = trust::TrustDeleteRefusal(*Data, storedName_);
            if (!refusal.empty()) {
                ui::prompt().warning(refusal);
                return false;
            }
        } catch (const std::exception& e) {
            ui::prompt().error(e.what());
            return false;
        }
        return true;
    }
    case ui::NavButton::Post:
        return settleRow(false);
    default:
        // Moving settles the row: the same rules as a post, a nameless row cancelled.
        if (!t.editing())
            return true;
        if (trust::StoredTrustName(ui::fromQ(EditTRUST_NAME->text())).empty())
            return settleRow(true);
        return settleRow(false);
    }
}
