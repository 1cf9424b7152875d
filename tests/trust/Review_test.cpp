// The register windows headless: the review of the current account (its caption, the newest row
// current, the filter dialog's remembered values, Reset), a review refused without a bank
// account, new entries from either navigator with the account's name, pool code and today, the
// vendor, loan and investor lookups with and without the payee, a cancelled picker, the deposit
// date, the transfer and batch-print warnings and the notepad's key.
#include "trust/EditCheck.h"
#include "trust/Review.h"
#include "trust/TrustClrFiler.h"
#include "TrustFixture.h"

#include "core/MainCommands.h"
#include "records/InveNote.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/LookupCombo.h"

#include <QLineEdit>
#include <QPushButton>

#include <deque>

using rectest::K;

namespace {

// Modal windows would block a headless test, so the fixture replaces the modal runner with a queue
// of steps. A test queues what should happen in the next window, then clicks the button that opens
// it; the step runs inside that click and its return value becomes the window's result.
class Review : public trusttest::TrustTest {
protected:
    void SetUp() override
    {
        TrustTest::SetUp();
        folder.addRow("BANKTRST", {{"TRUST_NAME", "TR2"}, {"POOL_NUM", "P1"}, {"ACCT_DEF", "Escrow checking"}});
        folder.addRow("BANKTRST", {{"TRUST_NAME", "OTHER"}});
        // The two TR2 rows differ by date, and the row of OTHER is later than both. A review that
        // looked for the newest row of the whole table would land on "elsewhere".
        folder.addRow("TRUST1", {{"TRUST_NAME", "TR2"}, {"POOL_NUM", "P1"}, {"REC_DATE", "20260102"}, {"DESC", "older"}});
        // The check number and the loan exist only on this row, so a filter on either one
        // separates it from "older".
        folder.addRow("TRUST1", {{"TRUST_NAME", "TR2"}, {"POOL_NUM", "P1"}, {"REC_DATE", "20260201"}, {"DESC", "newest"},
                                 {"CHK_NUM", "1500000"}, {"ACCOUNT", "L1"}});
        folder.addRow("TRUST1", {{"TRUST_NAME", "OTHER"}, {"REC_DATE", "20260301"}, {"DESC", "elsewhere"}});
        folder.addRow("VENDOR", {{"VEND_NUM", "V1"},
                                 {"VEND_NAME", "County Tax"},
                                 {"VEND_STR", "1 Main St"},
                                 {"VEND_ADDR2", "Suite 2"},
                                 {"VEND_CTY", "Fresno"},
                                 {"VEND_ST", "CA"},
                                 {"VEND_ZIP", "12345"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "L1"},
                                   {"F_NAME", "Fay"},
                                   {"M_NAME", "May"},
                                   {"L_NAME", "Lee"},
                                   {"PRES_STRET", "9 Oak Rd"},
                                   {"PRES_CITY", "Davis"},
                                   {"PRES_ST", "CA"},
                                   {"PRES_ZIP", "95616"}});
        folder.addRow("INVESTOR", {{"INV_NUM", "I1"}, {"PAY_TO_1", "Ivy Fund"}, {"PAY_TO_4", "Reno, NV 89501"}});
        data->TrustAccount = "TR2";
        // Each modal window the code shows takes the next step.
        core::setModalRunner([this](QDialog& d) {
            // A window nobody planned for fails the test and is cancelled, so the run goes on
            // instead of waiting for input.
            if (steps.empty()) {
                ADD_FAILURE() << "unexpected window " << d.objectName().toStdString();
                return int(ui::mrCancel);
            }
            // The step leaves the queue before it runs. A running step can queue further steps and
            // open windows of its own, and those must find their own step at the front, not this
            // one again.
            auto step = std::move(steps.front());
            steps.pop_front();
            // Focus changes drive much of what the entry window does, and a widget takes focus
            // only in a visible, active window; hence the show and activation before the step.
            d.show();
            QApplication::setActiveWindow(&d);
            QApplication::processEvents();
            return step(d);
        });
    }
    // The caller owns the window, so a test can destroy it with reset() and then check what was
    // released or stored.
    std::unique_ptr<TfrmReview> open()
    {
        auto w = std::make_unique<TfrmReview>(main.get());
        w->show();
        settle();
        return w;
    }
    template <class W>
    void then(std::function<int(W&)> step)
    {
        // The wrong kind of window fails the test and is cancelled without running the step. Steps
        // mostly capture locals by reference, which holds because they run while the test function
        // is still active.
        steps.push_back([step](QDialog& d) {
            auto* w = qobject_cast<W*>(&d);
            EXPECT_NE(w, nullptr) << d.objectName().toStdString();
            return w ? step(*w) : int(ui::mrCancel);
        });
    }
    // A picker answered: the current value set as if chosen (or the picker cancelled).
    void pick(std::string* current, const char* value)
    {
        // The picker itself is not operated: the step only writes the current value that the
        // caller reads afterwards. A null value stands for Cancel and leaves the current value
        // untouched.
        steps.push_back([current, value](QDialog&) {
            if (!value)
                return int(ui::mrCancel);
            *current = value;
            return int(ui::mrOk);
        });
    }
    // Reads the current row of the table shared with the windows, including values of a row being
    // inserted that are not stored yet.
    std::string field(const char* name) const { return data->tblTrust1.asString(name); }
    // The first widget is focused explicitly, so that it really has a focus to lose and its leave
    // handling runs even if the focus was elsewhere.
    static void leave(QWidget* from, QWidget* to)
    {
        from->setFocus(Qt::TabFocusReason);
        to->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Selecting the old text first makes the typed keys replace it, not add to it.
    static void type(ui::DbEdit* e, const char* text)
    {
        e->setFocus(Qt::TabFocusReason);
        e->selectAll();
        QTest::keyClicks(e, QString::fromLatin1(text));
    }

    // Taken from the front, filled at the back: windows must appear in the order in which their
    // steps were queued.
    std::deque<std::function<int(QDialog&)>> steps;
};

TEST_F(Review, OpensOnTheNewestRowOfTheCurrentAccount)
{
    auto w = open();
    EXPECT_EQ(w->windowTitle().toStdString(), "Review Entries Form (Double Click To Select)  TR2 - Escrow checking");
    EXPECT_EQ(w->DBGrid1->rows(), 2);
    EXPECT_EQ(field("DESC"), "newest");
    EXPECT_TRUE(w->DBGrid1->isColumnHidden(3)) << "Inv Ref. is hidden";
    // "&Select" opens the entry window on the row, and the review closes after it.
    then<TfrmEditCheck>([&](TfrmEditCheck& e) {
        EXPECT_EQ(e.EditDESC->text().toStdString(), "newest");
        EXPECT_EQ(e.lblTrustName->text().toStdString(), "TR2");
        return int(ui::mrOk);
    });
    // The click returns only after the queued step has run. The empty queue checked below proves
    // that the entry window did open.
    w->SelectBtn->click();
    QApplication::processEvents();
    EXPECT_EQ(w->modalResult(), ui::mrOk);
    EXPECT_TRUE(steps.empty());
    // Destroying the review must give back its hold on the table, so the use count falls to 0.
    w.reset();
    EXPECT_EQ(data->UseCount(data->tblTrust1), 0);
}

TEST_F(Review, WithoutABankAccountNothingOpens)
{
    data->TrustAccount = "TR";  // no such row; "TR2" only begins with it
    qvtest::prompts().expectMessage(K::Warning, "Choose a bank account first (Escrow > Choose Bank Account).");
    main->ReviewEntries1Click();
    // Nothing pending means the warning was shown. No step is queued either, so a window opening
    // here would be reported by the modal runner.
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(data->UseCount(data->tblTrust1), 0);
}

TEST_F(Review, TheFilterValuesComeBackAndResetShowsTheWholeAccount)
{
    auto w = open();
    const std::string today = base::Date::today().toMdy();
    then<TfrmTrustClrFiler>([&](TfrmTrustClrFiler& f) {
        EXPECT_EQ(f.windowTitle().toStdString(), "Filter checks");
        // The first opening shows the defaults: up to today, up to the highest check number and up
        // to account ZZZ.
        EXPECT_EQ(f.dtpToDate->date().toMdy(), today);
        EXPECT_EQ(f.edtToCheck->text().toStdString(), "9999999999");
        EXPECT_EQ(f.cbxToAccount->lookupValue(), "ZZZ");
        // The date alone would keep both rows, since "older" is from 2 January 2026. The check
        // number from 1000000 and the account L1 leave only "newest", whose check is 1500000. The
        // to-account is emptied so that the from-account stands alone.
        f.dtpFromDate->setDate(base::Date::fromYmd(2026, 1, 1));
        f.edtFromCheck->setText(QStringLiteral("1000000"));
        f.cbxFromAccount->setLookupValue("L1");
        f.cbxToAccount->setLookupValue("");
        f.FilterBtn->click();
        // The runner needs a result to hand back. Should the button have left the window without
        // one, the step answers OK so the filter is still applied.
        return f.modalResult() == ui::mrNone ? int(ui::mrOk) : f.modalResult();
    });
    w->FilterBtn->click();
    settle();
    EXPECT_EQ(w->DBGrid1->rows(), 1);
    EXPECT_EQ(field("DESC"), "newest");

    // Reset takes the filter off the view and returns to the newest row, but does not forget the
    // dialog's values, as the next opening shows.
    w->ResetBtn->click();
    settle();
    EXPECT_EQ(w->DBGrid1->rows(), 2);
    EXPECT_EQ(field("DESC"), "newest");

    then<TfrmTrustClrFiler>([&](TfrmTrustClrFiler& f) {
        EXPECT_EQ(f.edtFromCheck->text().toStdString(), "1000000");
        EXPECT_EQ(f.cbxFromAccount->lookupValue(), "L1");
        EXPECT_EQ(f.cbxToAccount->lookupValue(), "");
        f.CancelBtn->click();
        return int(ui::mrCancel);
    });
    w->FilterBtn->click();
    settle();
    // The dialog still held values that would narrow the view to one row, so two rows prove that
    // Cancel did not apply them.
    EXPECT_EQ(w->DBGrid1->rows(), 2) << "Cancel changes nothing";
    w.reset();
    // The table is shared, so a filter must not outlive the review; once closed, the table needs
    // no check.
    EXPECT_TRUE(data->tblTrust1.isOpen() == false || data->tblTrust1.filter().empty());
}

TEST_F(Review, NewEntriesCarryTheAccountAndToday)
{
    auto w = open();
    // From the review's navigator: the entry window opens on the new row.
    then<TfrmEditCheck>([&](TfrmEditCheck& e) {
        EXPECT_EQ(e.windowTitle().toStdString(), "Add or Edit Trust Account Entries");
        // The entry window opens while the row is still being inserted; account, pool code and
        // date are already in its fields.
        EXPECT_EQ(data->tblTrust1.state(), xbase::State::Insert);
        EXPECT_EQ(field("TRUST_NAME"), "TR2");
        EXPECT_EQ(field("POOL_NUM"), "P1");
        EXPECT_EQ(data->tblTrust1.asDate("REC_DATE"), base::Date::today());
        type(e.EditDEP_AMOUNT, "250");
        leave(e.EditDEP_AMOUNT, e.EditPAID_TO);
        // The date is checked only after the focus has left the amount, when the entry has been
        // taken over.
        EXPECT_EQ(data->tblTrust1.asDate("DEP_DATE"), base::Date::today()) << "a deposit stamps its date";
        // The entry window's own navigator: the deposit is stored, the next row starts alike.
        e.DBNavigator1->click(ui::NavButton::Insert);
        // Moving to a new row stores the previous one; the account and pool code must be filled in
        // again here, as they were from the review's navigator.
        EXPECT_EQ(field("TRUST_NAME"), "TR2");
        EXPECT_EQ(field("POOL_NUM"), "P1");
        type(e.EditCHK_AMOUNT, "40");
        leave(e.EditCHK_AMOUNT, e.EditPAID_TO);
        // A new row left empty is not stored, and Delete on it deletes nothing else.
        e.DBNavigator1->click(ui::NavButton::Insert);
        e.DBNavigator1->click(ui::NavButton::Delete);
        // Browse shows that Delete merely dropped the unsaved row and left no insert open.
        EXPECT_EQ(data->tblTrust1.state(), xbase::State::Browse);
        // This third row serves only for the F8 check. It isn't stored on Close, as the row counts
        // below show.
        e.DBNavigator1->click(ui::NavButton::Insert);
        // F8 puts today's date into the date picker's field.
        data->tblTrust1.setDate("REC_DATE", base::Date::fromYmd(2020, 5, 1));
        e.DateREC_DATE->setFocus(Qt::TabFocusReason);
        QTest::keyClick(e.DateREC_DATE, Qt::Key_F8);
        EXPECT_EQ(data->tblTrust1.asDate("REC_DATE"), base::Date::today());
        e.CloseBtn->click();
        return int(ui::mrOk);
    });
    w->DBNavigator1->click(ui::NavButton::Insert);
    settle();
    // Two rows from the setup plus the deposit and the check; the row of OTHER lies outside the
    // view.
    EXPECT_EQ(w->DBGrid1->rows(), 4);
    w.reset();
    const auto names = folder.column("TRUST1", "TRUST_NAME");
    const auto pools = folder.column("TRUST1", "POOL_NUM");
    const auto deps = folder.column("TRUST1", "DEP_AMOUNT");
    const auto checks = folder.column("TRUST1", "CHK_AMOUNT");
    // Three rows come from the setup, so the new ones are at positions 3 and 4. The size is
    // asserted first because those positions are read next.
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[3], "TR2");
    EXPECT_EQ(pools[3], "P1");
    EXPECT_EQ(deps[3], "250");
    EXPECT_EQ(names[4], "TR2");
    EXPECT_EQ(pools[4], "P1");
    EXPECT_EQ(checks[4], "40");
}

TEST_F(Review, LookupsFillThePayeeOnlyWhenAsked)
{
    // The step below works through several lookups on one row, so each check relies on what the
    // earlier lookups left there.
    auto w = open();
    then<TfrmEditCheck>([&](TfrmEditCheck& e) {
        // Vendor, Yes: name, both address lines, the city line and the code "9".
        pick(&data->CurVendor, "V1");
        // The click runs the picker and the question before it returns, so both answers must be
        // queued beforehand. The picker's step is queued from inside the entry window's own step.
        qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Insert name and address in Paid To?");
        e.BtnVendor->click();
        EXPECT_EQ(field("VENDOR_NUM"), "V1");
        EXPECT_EQ(field("PAID_TO"), "County Tax");
        EXPECT_EQ(field("ADDRESS"), "1 Main St");
        EXPECT_EQ(field("ADDRESS2"), "Suite 2");
        EXPECT_EQ(field("CITY_ST"), "Fresno, CA 12345");
        EXPECT_EQ(field("CODE"), "9");
        // Loan, Yes: "F M L" and the borrower's address; the choice stays current.
        pick(&data->CurAccount, "L1");
        qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Insert name and address in Paid To?");
        e.BtnLoan->click();
        EXPECT_EQ(field("ACCOUNT"), "L1");
        EXPECT_EQ(field("PAID_TO"), "Fay May Lee");
        EXPECT_EQ(field("CITY_ST"), "Davis, CA 95616");
        EXPECT_EQ(data->CurAccount, "L1");
        // A cancelled loan picker keeps the loan and asks nothing.
        pick(&data->CurAccount, nullptr);
        // No answer is queued for the payee question; the prompt must not come up after a
        // cancelled picker.
        e.BtnLoan->click();
        EXPECT_EQ(field("ACCOUNT"), "L1");
        EXPECT_EQ(data->CurAccount, "L1");
        // Investor, No: the number only.
        pick(&data->CurInvestor, "I1");
        qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Insert name and address in Paid To?");
        e.BtnInvestor->click();
        EXPECT_EQ(field("INV_NUM"), "I1");
        // The payee is still the borrower from the loan lookup, so answering No left it alone.
        EXPECT_EQ(field("PAID_TO"), "Fay May Lee");
        // Vendor, No: the number only, the code as it was.
        data->tblTrust1.setString("CODE", "");
        pick(&data->CurVendor, "V1");
        qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Insert name and address in Paid To?");
        e.BtnVendor->click();
        EXPECT_EQ(field("CODE"), "");
        e.CloseBtn->click();
        return int(ui::mrOk);
    });
    emit w->DBGrid1->dblClick();
    settle();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

TEST_F(Review, WarningsOfTransfersBatchPrintAndTheNotepad)
{
    auto w = open();
    // The setup gave this row no account, and the notepad needs one for its key.
    w->DBNavigator1->click(ui::NavButton::First);  // the older row, without a loan
    then<TfrmEditCheck>([&](TfrmEditCheck& e) {
        qvtest::prompts().expectMessage(K::Warning, "Please select the loan account#!");
        e.BtnMoreDesc->click();
        // After the warning no key may have been given out, or the row would point to a note that
        // belongs to no loan.
        EXPECT_EQ(field("NOTE_CTR"), "");

        // The row has to be in edit state before a field can be set from code. With the code TR
        // and no loan, investor or amounts, closing must bring up the transfer warning.
        data->tblTrust1.edit();
        data->tblTrust1.setString("CODE", "TR");
        qvtest::prompts().expectMessage(K::Warning, "Transfers need Loan #, Investor, Check Amount, and Deposit Amount");
        e.CloseBtn->click();
        QApplication::processEvents();
        return int(ui::mrOk);
    });
    emit w->DBGrid1->dblClick();
    settle();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);

    // A zero check marked for the batch run: a warning, the mark stays.
    then<TfrmEditCheck>([&](TfrmEditCheck& e) {
        // The box is toggled with the space key, which needs the focus. The warning is expected
        // when the focus moves on to the description, since the row has no check amount.
        e.CheckTO_PRINT->setFocus(Qt::TabFocusReason);
        QTest::keyClick(e.CheckTO_PRINT, Qt::Key_Space);
        qvtest::prompts().expectMessage(K::Warning, "Check amount should not be Zero");
        e.EditDESC->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_TRUE(data->tblTrust1.asBoolean("TO_PRINT"));
        // The row kept its code TR from the first visit, so closing warns of the transfer again;
        // here only the start of the message is given.
        qvtest::prompts().expectMessage(K::Warning, "Transfers need");
        e.CloseBtn->click();
        return int(ui::mrOk);
    });
    emit w->DBGrid1->dblClick();
    settle();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

// Neither notepad gets any text, so the second entry can learn that TR000001 is taken only from
// the key kept in the first entry's NOTE_CTR.
TEST_F(Review, TwoEntriesOfOneLoanGetTwoNoteKeys)
{
    auto w = open();
    for (const char* expected : {"TR000001", "TR000002"}) {
        then<TfrmEditCheck>([&, expected](TfrmEditCheck& e) {
            // Typed in lower case on purpose: the account must be stored as L7, the form that is
            // then checked and used for the key.
            type(e.EditACCOUNT, "l7");
            leave(e.EditACCOUNT, e.EditDESC);
            // Queued from within the running step, so it is at the front when the button opens the
            // notepad.
            then<TfrmInveNote>([](TfrmInveNote& n) {
                EXPECT_EQ(n.windowTitle().toStdString(), "Escrow Check Notepad");
                return int(ui::mrOk);
            });
            e.BtnMoreDesc->click();
            EXPECT_EQ(field("ACCOUNT"), "L7");
            EXPECT_EQ(field("NOTE_CTR"), expected);
            e.CloseBtn->click();
            return int(ui::mrOk);
        });
        w->DBNavigator1->click(ui::NavButton::Insert);
        settle();
    }
    w.reset();
    // The setup rows have no key, so each number must occur exactly once in the whole table.
    const auto keys = folder.column("TRUST1", "NOTE_CTR");
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "TR000001"), 1);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "TR000002"), 1);
}

TEST_F(Review, SelectWithoutARowSaysSoAndEditsNothing)
{
    // The account exists but has no entries, so the review can open with an empty grid.
    folder.addRow("BANKTRST", {{"TRUST_NAME", "EMPTY"}});
    data->TrustAccount = "EMPTY";
    auto w = open();
    // The button and the double click each have a message of their own. No step is queued, so an
    // entry window opening in either case would fail the test.
    qvtest::prompts().expectMessage(K::Information, "Cannot select record. No record available");
    w->SelectBtn->click();
    qvtest::prompts().expectMessage(K::Information, "Cannot edit record. No record selected");
    emit w->DBGrid1->dblClick();
    settle();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_TRUE(w->isVisible()) << "the review stays open";
}

} // namespace
