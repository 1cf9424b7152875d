/*
 * Builds two modal dialogs and the checks that decide whether they may close. In the category
 * dialog the button group's ids are the item positions, so filling, preselecting and reading back
 * share one numbering. In the hold dialog the payment numbers are checked when OK gets the focus,
 * through the event filter, and again when it is clicked. The flag refusedOnEnter_ links the two
 * checks, so that one click does not show the same message twice.
 */
#include "servicing/PaymentDialogs.h"

#include "servicing/Unapplied.h"
#include "ui/DatePicker.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

// ---- TdlgCategory -------------------------------------------------------------------------------

TdlgCategory::TdlgCategory(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("dlgCategory"));
    setWindowTitle(QStringLiteral("Select Category"));
    auto* layout = new QVBoxLayout(this);
    rbgrpItems = new QGroupBox(this);
    rbgrpItems->setObjectName(QStringLiteral("rbgrpItems"));
    rbgrpItems->setLayout(new QVBoxLayout);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    layout->addWidget(rbgrpItems);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons);
    setDefaultButton(BitBtn1);
    setButtonResult(BitBtn1, ui::mrOk);
}

// Replaces the earlier choices and numbers the new ones from 0. The new radio buttons start
// unchecked, so setItemIndex has to come after this call.
void TdlgCategory::setItems(const std::vector<std::string>& items)
{
    // buttons() returns a list of its own, so taking buttons out of the group does not disturb the
    // loop.
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    int id = 0;
    for (const std::string& item : items) {
        auto* b = new QRadioButton(ui::toQ(item), rbgrpItems);
        group_->addButton(b, id++);
        rbgrpItems->layout()->addWidget(b);
    }
}

// An index with no button, such as -1 or one past the end, leaves the selection as it was.
void TdlgCategory::setItemIndex(int index)
{
    if (QAbstractButton* b = group_->button(index))
        b->setChecked(true);
}

int TdlgCategory::itemIndex() const
{
    return group_->checkedId();
}

// ---- TdlgPmtHold --------------------------------------------------------------------------------

TdlgPmtHold::TdlgPmtHold(QWidget* parent) : ui::ModalWindow(parent)
{
    setObjectName(QStringLiteral("dlgPmtHold"));
    setWindowTitle(QStringLiteral("Payment Hold Date"));
    auto* layout = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Payment #"), this), 0, 0);
    edtPmt1 = new QLineEdit(this);
    edtPmt1->setObjectName(QStringLiteral("edtPmt1"));
    g->addWidget(edtPmt1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Add'l Payment #"), this), 1, 0);
    edtPmt2 = new QLineEdit(this);
    edtPmt2->setObjectName(QStringLiteral("edtPmt2"));
    g->addWidget(edtPmt2, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Hold Date"), this), 2, 0);
    edtHoldDate = new ui::DatePicker(QStringLiteral("edtHoldDate"), this);
    g->addWidget(edtHoldDate, 2, 1);
    layout->addLayout(g);
    lblNote = new QLabel(QStringLiteral("To prevent payment of this check, reset the \rHold Date of Investor entries here."),
                         this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setStyleSheet(QStringLiteral("color: blue"));
    lblNote->setWordWrap(true);
    layout->addWidget(lblNote);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    setDefaultButton(BitBtn1);
    setCancelButton(BitBtn2);
    setButtonResult(BitBtn1, ui::mrOk);
    setButtonResult(BitBtn2, ui::mrCancel);
    // The filter must be in place before showEvent moves the focus here, or the first focus would
    // go unchecked.
    BitBtn1->installEventFilter(this);
    // An edit makes the earlier refusal stale. If the flag stayed set, pressing Enter on a number
    // that is still wrong would keep the dialog open without saying why.
    for (QLineEdit* e : {edtPmt1, edtPmt2})
        connect(e, &QLineEdit::textEdited, this, [this] { refusedOnEnter_ = false; });
    // A click passes through the button's focus, which checked the numbers already and said why
    // it refused them; a press of Enter from a field does not.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        // The fields are read afresh, because the flag alone tells what they held when OK last got
        // the focus.
        const bool valid = servicing::ReadPaymentNumber(ui::fromQ(edtPmt1->text())) &&
                           servicing::ReadPaymentNumber(ui::fromQ(edtPmt2->text()));
        if (refusedOnEnter_) {
            // The message was just shown.
            refusedOnEnter_ = false;
            if (!valid)
                setModalResult(ui::mrNone);
        } else if (!valid) {
            // No message has been shown for this text yet, as when Enter is pressed in a field, so
            // the check runs here and shows it.
            BitBtn1Enter();
            setModalResult(ui::mrNone);
        }
    });
}

// Stops at the first unreadable field, "Payment #" before "Add'l Payment #", so two bad numbers
// bring one message at a time.
bool TdlgPmtHold::BitBtn1Enter()
{
    for (QLineEdit* e : {edtPmt1, edtPmt2}) {
        if (!servicing::ReadPaymentNumber(ui::fromQ(e->text()))) {
            ui::prompt().warning("Please enter a valid payment number!");
            e->setFocus();
            return false;
        }
    }
    return true;
}

void TdlgPmtHold::showEvent(QShowEvent* e)
{
    ui::ModalWindow::showEvent(e);
    // Giving OK the focus sends it through the event filter, so numbers filled in beforehand are
    // checked without the user touching a field.
    BitBtn1->setFocus();
}

bool TdlgPmtHold::eventFilter(QObject* watched, QEvent* e)
{
    // Set on each arrival of the focus, so a check that passes also clears an older refusal. The
    // event still goes on to the base class.
    if (watched == BitBtn1 && e->type() == QEvent::FocusIn)
        refusedOnEnter_ = !BitBtn1Enter();
    return ui::ModalWindow::eventFilter(watched, e);
}
