// The loan window's aids headless: the agent lookups and what they copy, the notes dialog, the
// legal description, and a listing link without its setting.
#include "records/InpuBorr.h"
#include "records/LoanAids.h"
#include "records/Referral.h"
#include "RecordsFixture.h"

#include "core/MainCommands.h"
#include "ui/DbGrid.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QRadioButton>
#include <QTemporaryDir>

using rectest::K;

namespace {

// Runs the loan window's helper dialogs against one prepared loan, account 1001, and checks what
// they leave in the tables. SetUp writes the rows and open() loads them, so a row the window
// should see is added before open(). Modal dialogs do not wait for a user: the runner given to
// core::setModalRunner receives the dialog, plays the user's part and returns the result code.
// These runners capture locals by reference, so they are cleared before those locals go out of
// scope.
class LoanAids : public rectest::RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        ASSERT_TRUE(settingsDir.isValid());
        // Settings go to a file in the temporary directory, so a test that changes one does not
        // touch those of the machine.
        core::settings::UseFile(settingsDir.filePath(QStringLiteral("settings.ini")).toStdString());
        main->show();
        QApplication::setActiveWindow(main.get());
        folder.addRow("BORROWER", {{"ACCOUNT", "1001"}, {"L_NAME", "Lee"}, {"PROP_STRET", "1 Main St"},
                                   {"PROP_CITY", "Springfield"}, {"PROP_ST", "IL"}, {"PROP_ZIP", "62701"}});
        folder.addRow("LOAN", {{"ACCOUNT", "1001"}, {"PIPESTAT", "I"}, {"RATE", "10"}, {"TERM", "360"},
                               {"PER_PERIOD", "Monthly"}, {"EXNOTE", "T"}, {"EXNOT_TYPE", "H"}});
        // The licence starts as OLD, so a lookup that leaves it alone can be told from one that
        // copies L1, L2 or L3.
        folder.addRow("PROPERTY", {{"ACCOUNT", "1001"}, {"RE_LIC", "OLD"}});
        // One referral for each group, so the name a lookup lists shows which group its button
        // selects.
        folder.addRow("REFERRAL", {{"GROUP", "T"}, {"RE_AGT", "TITLE ONE"}, {"RE_LIC", "L1"}});
        folder.addRow("REFERRAL", {{"GROUP", "S"}, {"RE_AGT", "SOURCE ONE"}, {"RE_CITY", "FRESNO"}, {"RE_LIC", "L2"}});
        folder.addRow("REFERRAL", {{"GROUP", "I"}, {"RE_AGT", "INS ONE"}, {"RE_CO", "SAFE CO"}, {"RE_LIC", "L3"}});
    }
    void TearDown() override
    {
        RecordsTest::TearDown();
        // The base fixture is torn down first, while the settings still point at the temporary
        // file.
        core::settings::UseFile({});
    }
    TfrmInpuBorr* open()
    {
        // The command takes no account argument; the loan to open is passed through CurAccount,
        // which therefore has to be set first.
        data->CurAccount = "1001";
        main->Dispatch("Borrower1");
        settle();
        return frmInpuBorr.data();
    }
    // Runs the lookup of a button: the agents it lists, and OK or Cancel.
    std::vector<std::string> lookup(TfrmInpuBorr& w, const char* button, int result)
    {
        std::vector<std::string> listed;
        // The result is returned directly instead of pressing a button of the dialog. The grid is
        // read between show and hide, once pending events have run.
        core::setModalRunner([&](QDialog& d) {
            d.show();
            settle();
            // For another kind of dialog the list stays empty and the caller's comparison fails,
            // instead of a bad cast crashing the run.
            if (auto* r = qobject_cast<TfrmReferral*>(&d))
                for (int i = 0; i < r->dbgBorrowersel->rows(); ++i)
                    listed.push_back(r->dbgBorrowersel->cellText(i, 0));
            d.hide();
            return result;
        });
        // One handler serves all the lookups, and the button passed to it tells which one is
        // meant.
        w.btnLoanSourceClick(qobject_cast<QPushButton*>(w.control(button)));
        core::setModalRunner(nullptr);
        return listed;
    }
    QTemporaryDir settingsDir;
};

using Names = std::vector<std::string>;

TEST_F(LoanAids, TitleAndTaxAuthorityBothListGroupTAndOnlyTheLoanSourceCopiesTheLicence)
{
    TfrmInpuBorr* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(lookup(*w, "btnTitleAgent", ui::mrCancel), (Names{"TITLE ONE"}));
    EXPECT_EQ(lookup(*w, "btnDmdPayoff", ui::mrCancel), (Names{"TITLE ONE"}));
    xbase::Table& p = data->tblProperties;
    // Both lookups so far were cancelled, so the property still has its first licence.
    EXPECT_EQ(p.asString("RE_LIC"), "OLD");
    EXPECT_EQ(lookup(*w, "btnLoanSource", ui::mrOk), (Names{"SOURCE ONE"}));
    EXPECT_EQ(p.asString("RE_AGT"), "SOURCE ONE");
    EXPECT_EQ(p.asString("RE_CITY"), "FRESNO");
    EXPECT_EQ(p.asString("RE_LIC"), "L2");
    EXPECT_EQ(lookup(*w, "btnInsAgent", ui::mrOk), (Names{"INS ONE"}));
    EXPECT_EQ(p.asString("INS_AGENT"), "INS ONE");
    EXPECT_EQ(p.asString("INS_CO"), "SAFE CO");
    // The insurance agent's own licence is L3. That L2 remains shows this lookup fills the INS_
    // fields and leaves the licence of the loan source alone.
    EXPECT_EQ(p.asString("RE_LIC"), "L2");
    // The lookup leaves the referrals unfiltered.
    EXPECT_EQ(data->tblReferral.isOpen() ? data->tblReferral.filter() : std::string(), "");
}

TEST_F(LoanAids, TheNotesDialogSetsTheNoteTypeAndCancelKeepsIt)
{
    TfrmInpuBorr* w = open();
    ASSERT_NE(w, nullptr);
    xbase::Table& loan = data->tblLoans;
    // The box is left for another control of the window.
    QWidget* box = w->control("L_ExNote");
    ASSERT_NE(box, nullptr);
    // A page of a QTabWidget sits inside an inner stacked widget, so the tab widget is the
    // grandparent of the page. The walk goes on to the top and so also turns nested tabs, because
    // a control on a hidden page cannot take the focus.
    for (QWidget* p = box->parentWidget(); p; p = p->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
            if (tabs->indexOf(p) >= 0)
                tabs->setCurrentWidget(p);
    box->setFocus();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), box);
    int shown = 0;
    core::setModalRunner([&](QDialog&) {
        ++shown;
        return int(ui::mrCancel);
    });
    w->L_ExNoteExit();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(loan.asString("EXNOT_TYPE"), "H");
    // OK without a choice asks again; then "Existing Notes".
    shown = 0;
    core::setModalRunner([&](QDialog& d) {
        // The first OK comes with nothing chosen, so the dialog has to run again; the choice is
        // made only on the second run. A count of 2 therefore proves exactly one repeat.
        if (++shown == 2)
            static_cast<TNotesDlg&>(d).rbExisting->setChecked(true);
        return int(ui::mrOk);
    });
    w->L_ExNoteExit();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(loan.asString("EXNOT_TYPE"), "E");
    EXPECT_TRUE(loan.asBoolean("NOTESEL_D"));
    // The runner refers to the local variable shown and must not outlive this test.
    core::setModalRunner(nullptr);
}

TEST_F(LoanAids, ALegalDescriptionComesBackWithoutSoftLineBreaks)
{
    // The byte 8D goes only where a line feed follows it, and the line feed stays. The last 8D has
    // none after it and is kept. In the literal, the backslash or the closing quote ends the hex
    // escape, which would otherwise swallow further hex digits.
    EXPECT_EQ(records::WithoutSoftBreaks("LOT 4\x8D\nBLOCK 9\nTRACT 2\x8D"), "LOT 4\nBLOCK 9\nTRACT 2\x8D");
    folder.addRow("NOTES", {{"ACCOUNT", "1001"}, {"CODE", "LEGAL_DE"}, {"COMMENT", "LOT 4\nBLOCK 9"}});
    TfrmInpuBorr* w = open();
    ASSERT_NE(w, nullptr);
    w->EditLegalBtnClick();
    auto* memo = qobject_cast<QPlainTextEdit*>(w->control("NotesMemo"));
    ASSERT_NE(memo, nullptr);
    EXPECT_FALSE(memo->isHidden());
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("LOT 4\nBLOCK 9"));
    memo->setPlainText(QStringLiteral("LOT 5"));
    // Leaving the memo is what stores the text: the handler hides the memo, and the new text is
    // then read from the NOTES file.
    w->NotesMemoExit();
    EXPECT_TRUE(memo->isHidden());
    EXPECT_EQ(field("NOTES", "1001", "COMMENT"), "LOT 5");
}

TEST_F(LoanAids, AListingLinkWithoutItsSettingOpensNothing)
{
    core::settings::SetText(core::settings::Listing, "");
    TfrmInpuBorr* w = open();
    ASSERT_NE(w, nullptr);
    qvtest::prompts().expectMessage(K::Error, " Error Opening Link - Error # 1");
    w->btnOpenInZillowClick();
}

} // namespace
