/*
 * Shows the unapplied entries in a grid with a navigator and makes sure a row added there carries
 * the current loan's account. Grid movement, the navigator's Insert and a listener on the table
 * all lead to wwDBGrid1ColEnter, which fills the account if it is still blank. The table and data
 * source belong to the shared Data module, so Data must exist before the window is built and the
 * window must detach when it goes.
 */
#include "servicing/UnappliedEditor.h"

#include "core/DataMod.h"
#include "servicing/Unapplied.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Prompt.h"
#include "xbase/Table.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QVBoxLayout>

#include <exception>

TfrmUnapplied::TfrmUnapplied(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("frmUnapplied"));
    setWindowTitle(QStringLiteral("Edit Unapplied Entries"));
    auto* layout = new QVBoxLayout(this);
    wwDBGrid1 = new ui::DbGrid(QStringLiteral("wwDBGrid1"), this);
    wwDBGrid1->setColumns({{"DATE", "DATE"},
                           {"AMOUNT", "AMOUNT"},
                           {"CODE", "CODE"},
                           {"CHARGE_INT", "CHARGE INT"},
                           {"DESC", "DESC"},
                           {"PAID", "PAID"},
                           {"ACCOUNT", "ACCOUNT"},
                           {"USER", "USER"}});
    wwDBGrid1->setDataSource(&Data->srcUnApplied);
    layout->addWidget(wwDBGrid1, 1);
    auto* bottom = new QHBoxLayout;
    DBNavigator1 = new ui::DbNavigator(QStringLiteral("DBNavigator1"), this);
    DBNavigator1->setDataSource(&Data->srcUnApplied);
    bottom->addWidget(DBNavigator1);
    bottom->addStretch();
    NextBtn = new QPushButton(QStringLiteral("&OK"), this);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    bottom->addWidget(NextBtn);
    layout->addLayout(bottom);
    resize(760, 360);

    connect(NextBtn, &QPushButton::clicked, this, [this] { NextBtnClick(); });
    if (QItemSelectionModel* sel = wwDBGrid1->selectionModel())
        connect(sel, &QItemSelectionModel::currentChanged, this, [this] { wwDBGrid1ColEnter(); });
    connect(wwDBGrid1, &ui::DbGrid::entered, this, [this] { wwDBGrid1ColEnter(); });
    connect(DBNavigator1, &ui::DbNavigator::clicked, this, [this](ui::NavButton b) {
        if (b == ui::NavButton::Insert)
            wwDBGrid1ColEnter();
    });
    // A new row posted before any of its columns was entered still belongs to the loan.
    listener_ = Data->tblUnApplied.addListener([this](xbase::Table& t, xbase::TableEvent e, int) {
        if (e == xbase::TableEvent::BeforePost && t.state() == xbase::State::Insert)
            wwDBGrid1ColEnter();
    });
}

TfrmUnapplied::~TfrmUnapplied()
{
    // The listener captures this window; left registered, it would be called on a destroyed object
    // at the next table event. Data may already be gone at shutdown, hence the test.
    if (Data)
        Data->tblUnApplied.removeListener(listener_);
    // Qt deletes the child widgets only after this body, so they are unhooked from the shared
    // source first.
    wwDBGrid1->setDataSource(nullptr);
    DBNavigator1->setDataSource(nullptr);
}

// Running this repeatedly does no harm, because TakeLoanAccount acts only on a new row whose
// account is blank.
void TfrmUnapplied::wwDBGrid1ColEnter()
{
    xbase::Table& t = Data->tblUnApplied;
    const xbase::Table& loan = Data->tblLoans;
    // Without a current loan record there is no account to hand over, so the row stays as it is.
    if (!t.isOpen() || !loan.isOpen() || loan.recNo() == 0)
        return;
    try {
        servicing::TakeLoanAccount(t, loan.asString("ACCOUNT"));
    } catch (const std::exception& e) {
        // Caught here because the callers are Qt signals and a table event, and Qt does not
        // support exceptions leaving a slot.
        ui::prompt().error(e.what());
    }
}

void TfrmUnapplied::NextBtnClick()
{
    // The result is set before closing; a window shown without a modal loop has to be closed
    // explicitly.
    setModalResult(ui::mrOk);
    if (!isModal())
        close();
}
