// "Payoff Information" headless: the demand dialog's choices read from its controls, the lines
// of the current account, the send-to lines of each address choice, the company-wide footer row
// made once and kept, Print and Cancel.
#include "servicing/PayoffInfo.h"

#include "ServicingFixture.h"

#include "core/Placeholders.h"
#include "core/UpperEdit.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>

#include <memory>

namespace {

using servtest::K;
using Strings = std::vector<std::string>;

// The controls of the demand dialog that the window reads.
struct DemandDialog {
    // The dialog is the parent of the controls and deletes them, so the pointers below are only
    // borrowed. open() passes the window nothing but the dialog, so the object names set here are
    // what tells the controls apart.
    DemandDialog()
    {
        asOf = new ui::DatePicker(QStringLiteral("AsOfDate"), &dialog);
        perDiem365 = new QCheckBox(&dialog);
        perDiem365->setObjectName(QStringLiteral("ckbx365"));
        address = new QComboBox(&dialog);
        address->setObjectName(QStringLiteral("cbxAddressTo"));
        address->addItems({QStringLiteral("Blank"), QStringLiteral("Title Company"),
                           QStringLiteral("Borrower Mailing Address")});
        text = new QCheckBox(&dialog);
        text->setObjectName(QStringLiteral("ckbxInclText"));
    }
    QDialog dialog;
    ui::DatePicker* asOf;
    QCheckBox* perDiem365;
    QComboBox* address;
    QCheckBox* text;
};

// Fills the tables with two accounts that differ only in the fields that show which row was read,
// so a window that took the first row instead of seeking the current account would give other
// names and amounts.
class PayoffInfoTest : public servtest::ServicingTest {
protected:
    void SetUp() override
    {
        ServicingTest::SetUp();
        folder.setCompany({{"DEF_DMDT1", "RECONVEYANCE FEE"}, {"DEF_DMDN1", "45"}, {"DEF_DMDT2", "FORWARDING FEE"},
                           {"DEF_DMDN2", "25"}});
        // Another account stands first in every table.
        for (const char* account : {"050", "100"}) {
            const bool ours = std::string(account) == "100";
            folder.addRow("BORROWER", {{"ACCOUNT", account}, {"MR_MRS", "Mr."}, {"F_NAME", ours ? "John" : "Other"},
                                       {"L_NAME", "Doe"}, {"PRES_STRET", "12 Elm St"}, {"PRES_ADD2", "Apt 4"},
                                       {"PRES_CITY", "Fresno"}, {"PRES_ST", "CA"}, {"PRES_ZIP", "93701"}});
            folder.addRow("PROPERTY", {{"ACCOUNT", account}, {"TITLE_AGT", "Jane Roe"},
                                       {"TITLE_CO", ours ? "Valley Title" : "Other Title"},
                                       {"TITLE_STR", "9 Main St"}, {"TITLE_CITY", "Clovis, CA"}});
            // Interest is paid to, and the next payment is due on, 1 March 2024. The expected day
            // counts run from that date unless a ledger row replaces it.
            folder.addRow("LOAN", {{"ACCOUNT", account}, {"REM_BAL", ours ? "100000" : "5000"}, {"RATE", "8"},
                                   {"INT_PAID_2", "20240301"}, {"NEXT_PMT", "20240301"}, {"GRACE_DAYS", "10"},
                                   {"LATE_CHRG", "50"}, {"DATE_PMT_1", "20230101"}});
        }
        data->CurAccount = "100";
    }
    // Creates the window by its class name, with the demand dialog as its source of choices. The
    // choices must be set on d before this call, as the tests check the figures straight after it.
    std::unique_ptr<TfrmPayoffInfo> open(DemandDialog& d)
    {
        QWidget* w = core::CreateWindowOf("TfrmPayoffInfo", &d.dialog, true);
        auto* payoff = qobject_cast<TfrmPayoffInfo*>(w);
        EXPECT_NE(payoff, nullptr);
        // Detached from the dialog so that the returned pointer is the sole owner.
        payoff->setParent(nullptr);
        return std::unique_ptr<TfrmPayoffInfo>(payoff);
    }
    static Strings lines(const std::array<QLineEdit*, 4>& edits)
    {
        Strings out;
        for (QLineEdit* e : edits)
            out.push_back(e->text().toStdString());
        return out;
    }
    // Lines count from 1, as on the form, while the array counts from 0.
    static std::string title(const TfrmPayoffInfo& w, int line) { return w.edtPayoffTitle[line - 1]->text().toStdString(); }
    static std::string amount(const TfrmPayoffInfo& w, int line) { return w.edtPayoffAmt[line - 1]->text().toStdString(); }
};

TEST_F(PayoffInfoTest, TheLinesOfTheCurrentAccountAtTheDialogsDateAndBasis)
{
    EXPECT_TRUE(core::IsRegisteredWindowClass("TfrmPayoffInfo"));
    DemandDialog d;
    d.asOf->setDate(base::Date::fromYmd(2024, 3, 12));
    d.perDiem365->setChecked(true);
    auto w = open(d);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Payoff Information"));
    EXPECT_EQ(w->Choice.asOf, base::Date::fromYmd(2024, 3, 12));
    // Per diem on the 365 basis is 100,000 x 8% / 365 = 21.9178, and 1 to 12 March is 11 days,
    // giving 241.10.
    const std::pair<const char*, const char*> expected[] = {
        {"PRINCIPAL OWED", "100,000.00"},  // not the other account's 5,000.00
        {"INTEREST OWED TO DATE", "241.10"},  // 11 actual days of 21.9178
        {"UNPAID LATE CHARGES", "50.00"},     // one day past the 10 grace days
        {"OTHER UNPAID FUNDS", "0.00"},
        {"PREPAYMENT PENALTY", "0.00"},
        {"DEMAND FEE", "0.00"},
        {"RECONVEYANCE FEE", "45.00"},
        {"FORWARDING FEE", "25.00"},
    };
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(title(*w, i + 1), expected[i].first);
        EXPECT_EQ(amount(*w, i + 1), expected[i].second);
    }
    EXPECT_EQ(amount(*w, 12), "0.00");
    // The window has not been shown yet, so isVisible() would be false in any case; isVisibleTo()
    // tells whether the group would appear along with the window.
    EXPECT_FALSE(w->grpFooter->isVisibleTo(w.get()));
    // Every line stays editable; a title is upper-cased as typed.
    w->edtPayoffTitle[9]->setText(QStringLiteral("escrow fee"));
    EXPECT_EQ(title(*w, 10), "ESCROW FEE");
    w->show();
    w->NextBtn->click();
    settle();
    EXPECT_EQ(w->modalResult(), ui::mrOk);
    EXPECT_FALSE(w->isVisible());

    // The newest ledger row, not the loan, says where interest starts.
    w.reset();
    folder.addRow("SERVFILE", {{"ACCOUNT", "100"}, {"PMT_NUM", "4"}, {"INT_PAID_2", "20240305"},
                               {"NEXT_DUE", "20240405"}});
    // A decoy with a higher payment number and a later paid-to date. If the ledger were not
    // limited to the current account, interest would run for one day and come to 21.92.
    folder.addRow("SERVFILE", {{"ACCOUNT", "050"}, {"PMT_NUM", "9"}, {"INT_PAID_2", "20240311"}});
    w = open(d);
    EXPECT_EQ(w->Figures.paidTo, base::Date::fromYmd(2024, 3, 5));
    // 5 to 12 March at 21.9178 a day.
    EXPECT_EQ(amount(*w, 2), "153.42");  // 7 days
    // The ledger row puts the next due date at 5 April, after the demand date, so the late charge
    // of 50.00 no longer applies.
    EXPECT_EQ(amount(*w, 3), "0.00");
    w->show();
    w->CancelBtn->click();
    settle();
    EXPECT_EQ(w->modalResult(), ui::mrCancel);
}

TEST_F(PayoffInfoTest, SendToLinesByTheAddressChoice)
{
    struct Case {
        const char* choice;
        Strings lines;
    } cases[] = {
        {"Blank", {"", "", "", ""}},
        {"Title Company", {"Jane Roe", "Valley Title", "9 Main St", "Clovis, CA"}},
        {"Borrower Mailing Address", {"Mr. John Doe", "12 Elm St", "Apt 4", "Fresno, CA 93701"}},
    };
    DemandDialog d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        // On a combo box that is not editable this selects the item with the same text and changes
        // nothing if there is none, so the choices must match the DemandDialog items exactly.
        d.address->setCurrentText(QString::fromLatin1(c.choice));
        auto w = open(d);
        EXPECT_EQ(lines(w->edtSendTo), c.lines);
    }
}

TEST_F(PayoffInfoTest, TheFooterRowIsMadeOnceAndKeepsItsText)
{
    DemandDialog d;
    d.text->setChecked(true);
    {
        auto w = open(d);
        EXPECT_TRUE(w->grpFooter->isVisibleTo(w.get()));
        // Opening the window with the text box checked is enough to add the row. It is keyed by
        // BLETTER instead of account 100, which lets all accounts share it.
        EXPECT_EQ(folder.column("NOTES", "ACCOUNT"), Strings{"BLETTER"});
        EXPECT_EQ(folder.column("NOTES", "CODE"), Strings{"BLETTER"});
        w->dfltFooter->setPlainText(QStringLiteral("Funds must be wired."));
        // Leaving the field is simulated by a direct call, and the text is stored at once, before
        // any button is clicked.
        w->dfltFooterExit();
        EXPECT_EQ(folder.column("NOTES", "COMMENT"), Strings{"Funds must be wired."});
        w->show();
        // This edit is not followed by dfltFooterExit(), so the check after the block proves that
        // finishing with Next stores it too.
        w->dfltFooter->setPlainText(QStringLiteral("Funds must be wired by noon."));
        w->NextBtn->click();
        settle();
        EXPECT_EQ(w->modalResult(), ui::mrOk);
    }
    EXPECT_EQ(folder.column("NOTES", "COMMENT"), Strings{"Funds must be wired by noon."});
    {
        auto w = open(d);
        EXPECT_EQ(w->dfltFooter->toPlainText(), QStringLiteral("Funds must be wired by noon."));
    }
    // Comparing the whole column also checks the row count: a second row added by the second
    // opening would fail here.
    EXPECT_EQ(folder.column("NOTES", "ACCOUNT"), Strings{"BLETTER"});
    EXPECT_FALSE(data->tblNotes.isOpen());
}

TEST_F(PayoffInfoTest, TheSwitchFileShowsTheDays)
{
    folder.writeFile("debug.txt", "");
    DemandDialog d;
    d.asOf->setDate(base::Date::fromYmd(2024, 3, 31));
    // 1 to 31 March is 30 days of interest; less the 10 grace days, the payment is 20 days late.
    // The message is expected before open() because it comes up during that call.
    qvtest::prompts().expectMessage(K::Information, "mdays_late = 20\nintdays    = 30");
    auto w = open(d);
    // The 365 box is left unchecked, so the year has 360 days: 100,000 x 8% / 360 = 22.2222 a day,
    // times 30. The 365 basis would give 657.53.
    EXPECT_EQ(amount(*w, 2), "666.67");
}

} // namespace
