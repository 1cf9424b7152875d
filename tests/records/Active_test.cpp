// The borrower picker headless: searching by account, last name and property street, the
// inactive filter, choosing and cancelling, and adding a new account with its rows.
#include "records/Active.h"
#include "core/Placeholders.h"
#include "records/NewAccount.h"
#include "RecordsFixture.h"

#include "base/Date.h"
#include "base/Text1252.h"
#include "ui/DbGrid.h"

#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

using rectest::K;

namespace {

class Picker : public rectest::RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        folder.addRow("BORROWER", {{"ACCOUNT", "100"}, {"L_NAME", "Smith"}, {"PROP_STRET", "10 Oak St"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "200"}, {"L_NAME", "Jones"}, {"PROP_STRET", "5 Elm St"}});
        folder.addRow("BORROWER",
                      {{"ACCOUNT", "300"}, {"L_NAME", "Adams"}, {"PROP_STRET", "99 Pine Rd"}, {"INACTIVE", "T"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "250"}, {"L_NAME", "Brown"}, {"PROP_STRET", "1 Main St"}});
    }

    std::unique_ptr<TfrmActive> open()
    {
        auto p = std::make_unique<TfrmActive>(main.get());
        p->show();
        settle();
        return p;
    }
    std::string current() const
    {
        const xbase::Table& t = data->tblBorrowers;
        return t.isOpen() && !t.eof() && !t.isEmpty() ? t.asString("ACCOUNT") : "<eof>";
    }
    void type(TfrmActive& p, const char* keys)
    {
        p.edtBorrower->setFocus();
        QTest::keyClicks(p.edtBorrower, QString::fromLatin1(keys));
    }
    void sortBy(TfrmActive& p, const char* item)
    {
        p.cbxSortBy->setCurrentIndex(p.cbxSortBy->findText(QString::fromLatin1(item)));
    }
};

TEST_F(Picker, OpensOnTheCurrentAccountSortedByAccountWithInactiveBorrowersHidden)
{
    data->CurAccount = "200";
    auto p = open();
    EXPECT_EQ(p->windowTitle(), "Select A Borrower");
    EXPECT_EQ(current(), "200");
    EXPECT_EQ(p->edtBorrower->text(), "200");
    EXPECT_EQ(p->edtBorrower->maxLength(), 10);
    EXPECT_EQ(p->cbxSortBy->currentText(), "Borrower Account Number");
    EXPECT_EQ(p->lblSearchBy->text(), "Enter Borrower Account Number");
    EXPECT_EQ(data->tblBorrowers.filter(), "INACTIVE = FALSE");
    ASSERT_EQ(p->dbgBorrowerSel->rows(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_NE(p->dbgBorrowerSel->cellText(r, 0), "300");
    EXPECT_EQ(p->dbgBorrowerSel->model()->headerData(2, Qt::Horizontal).toString(), "LAST NAME");
}

TEST_F(Picker, EachSortFindsTheFirstRowAtOrAfterTheTypedText)
{
    const struct {
        const char* sort;
        const char* label;
        const char* keys;
        const char* found;
    } cases[] = {
        {"Borrower Account Number", "Enter Borrower Account Number", "2", "200"},
        {"Borrower Account Number", "Enter Borrower Account Number", "25", "250"},
        {"Borrower Account Number", "Enter Borrower Account Number", "3", "<eof>"},  // 300 is inactive
        {"Borrower Last Name", "Enter Borrower Last Name", "jo", "200"},             // typed keys are capitals
        {"Borrower Last Name", "Enter Borrower Last Name", "sm", "100"},
        {"Borrower Property", "Enter Borrower Property Street", "5 ", "200"},
        {"Borrower Property", "Enter Borrower Property Street", "1", "250"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sort) + " / " + c.keys);
        auto p = open();
        sortBy(*p, c.sort);
        EXPECT_EQ(p->lblSearchBy->text(), QString::fromLatin1(c.label));
        if (!p->SearchText().empty())
            QTest::keyClick(p->edtBorrower, Qt::Key_Escape);  // empties the search text
        type(*p, c.keys);
        EXPECT_EQ(p->SearchText(), base::cp1252::upper(c.keys));
        EXPECT_EQ(p->edtBorrower->text().toStdString(), base::cp1252::upper(c.keys));
        EXPECT_EQ(current(), c.found);
    }
}

TEST_F(Picker, SwitchingTheSortKeepsTheRowAndTypingStopsAtTheFieldsWidth)
{
    data->CurAccount = "100";
    auto p = open();
    sortBy(*p, "Borrower Last Name");
    EXPECT_EQ(current(), "100") << "the grid stays on Smith";
    EXPECT_EQ(p->SearchText(), "SMITH");
    EXPECT_EQ(p->edtBorrower->maxLength(), 120);

    sortBy(*p, "Borrower Account Number");
    QTest::keyClick(p->edtBorrower, Qt::Key_Escape);
    type(*p, "123456789012");
    EXPECT_EQ(p->SearchText(), "1234567890");
    QTest::keyClick(p->edtBorrower, Qt::Key_Backspace);
    EXPECT_EQ(p->SearchText(), "123456789");
    // Backspace down to nothing goes to the first row; the inactive borrower stays hidden.
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(p->edtBorrower, Qt::Key_Backspace);
    EXPECT_EQ(p->SearchText(), "");
    EXPECT_EQ(current(), "100");
    EXPECT_EQ(p->dbgBorrowerSel->rows(), 3);
}

TEST_F(Picker, ShowInactiveLiftsTheFilterAndAChoiceBecomesTheCurrentAccount)
{
    auto p = open();
    p->ckbxShowInactive->click();
    settle();
    EXPECT_EQ(data->tblBorrowers.filter(), "");
    EXPECT_EQ(p->dbgBorrowerSel->rows(), 4);
    type(*p, "3");
    EXPECT_EQ(current(), "300");
    QTest::keyClick(p->edtBorrower, Qt::Key_Return);  // Enter is OK
    settle();
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(p->modalResult(), ui::mrOk);
    EXPECT_EQ(data->CurAccount, "300");
    // Closing gives the table back unfiltered, in account order, and names the account.
    EXPECT_EQ(main->PanelText(2), "Account# 300");
    EXPECT_FALSE(data->tblBorrowers.isOpen());
    EXPECT_EQ(data->IndexName(data->tblBorrowers), "ACCOUNT");
}

TEST_F(Picker, CancellingOrChoosingNothingLeavesTheCurrentAccount)
{
    data->CurAccount = "200";
    {
        auto p = open();
        type(*p, "1");
        QTest::keyClick(p->edtBorrower, Qt::Key_Escape);  // first Escape empties the search
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(p->SearchText(), "");
        QTest::keyClick(p->edtBorrower, Qt::Key_Escape);  // the second one cancels
        settle();
        EXPECT_FALSE(p->isVisible());
        EXPECT_EQ(p->modalResult(), ui::mrCancel);
        EXPECT_EQ(data->CurAccount, "200");
        EXPECT_EQ(main->PanelText(2), "Account# 200");
    }
    {
        auto p = open();
        QTest::keyClick(p->edtBorrower, Qt::Key_Escape);
        type(*p, "9");  // past the last active account: no row
        qvtest::prompts().expectMessage(K::Warning, "Account # cannot be blank. Select or Add another account");
        p->btnSelect->click();
        settle();
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(p->modalResult(), ui::mrNone);
        EXPECT_EQ(data->CurAccount, "200");
        p->btnCancel->click();
        settle();
        EXPECT_EQ(p->modalResult(), ui::mrCancel);
        EXPECT_EQ(data->CurAccount, "200");
    }
}

TEST_F(Picker, AnAccountFoundByTheTextSearchIsChosenEvenWhenItIsInactive)
{
    data->CurAccount = "200";
    {
        // Until the search window is built the button says so and changes nothing.
        auto p = open();
        if (!core::IsRegisteredWindowClass("TfrmTextSearch")) {
            qvtest::prompts().expectMessage(K::Information, "not available");
            p->btnTextSearch->click();
            settle();
            EXPECT_TRUE(p->isVisible());
            EXPECT_EQ(data->CurAccount, "200");
        }
    }
    // A search window stands in for the real one: it chooses the inactive account 300.
    core::RegisterWindowClass("TfrmTextSearch", [](QWidget* parent) -> QWidget* {
        auto* d = new QDialog(parent);
        d->setObjectName(QStringLiteral("TfrmTextSearch"));
        return d;
    });
    int searches = 0;
    core::setModalRunner([&](QDialog&) {
        ++searches;
        data->CurAccount = "300";
        return int(ui::mrOk);
    });
    auto p = open();
    p->btnTextSearch->click();
    settle();
    EXPECT_EQ(searches, 1);
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(p->modalResult(), ui::mrOk);
    EXPECT_EQ(data->CurAccount, "300");
    EXPECT_EQ(main->PanelText(2), "Account# 300");
}

// Over many borrowers the grid holds the rows around the current one, not every row; with every
// borrower inactive it holds none, a search finds none, and OK says no account is chosen.
TEST_F(Picker, OverManyBorrowersTheGridHoldsTheRowsAroundTheCurrentOneAndAllClosedShowNone)
{
    constexpr int w = ui::DatasetModel::WindowRows;
    auto addBorrowers = [&](bool inactive) {
        xbase::Table t(folder.file("BORROWER.DBF"));
        t.open(xbase::OpenMode::Exclusive);
        if (inactive) {
            for (t.first(); !t.eof(); t.next()) {
                t.edit();
                t.setBoolean("INACTIVE", true);
                t.post();
            }
            return;
        }
        for (int i = 0; i < 600; ++i) {
            char account[8];
            std::snprintf(account, sizeof account, "B%04d", (i * 7) % 600);
            t.append();
            t.setString("ACCOUNT", account);
            t.setString("L_NAME", std::string("Name") + account);
            t.setBoolean("INACTIVE", false);
            t.post();
        }
    };
    addBorrowers(false);
    data->CurAccount = "B0300";
    {
        auto p = open();
        ui::DbGrid& grid = *p->dbgBorrowerSel;
        ASSERT_EQ(grid.rows(), 2 * w);
        EXPECT_EQ(grid.cellText(grid.currentRowNumber(), 0), "B0300");
        EXPECT_EQ(grid.cellText(0, 0), "B0200");
        QTest::keyClick(p->edtBorrower, Qt::Key_Escape);
        type(*p, "b05");
        settle();
        EXPECT_EQ(current(), "B0500");
        EXPECT_EQ(grid.cellText(grid.currentRowNumber(), 0), "B0500");
        p->btnCancel->click();
        settle();
    }
    addBorrowers(true);
    auto p = open();
    EXPECT_EQ(p->dbgBorrowerSel->rows(), 0);
    EXPECT_EQ(current(), "<eof>");
    QTest::keyClick(p->edtBorrower, Qt::Key_Escape);
    type(*p, "B0");
    settle();
    EXPECT_EQ(current(), "<eof>");
    EXPECT_EQ(p->dbgBorrowerSel->rows(), 0);
    qvtest::prompts().expectMessage(K::Warning, "Account # cannot be blank. Select or Add another account");
    p->btnSelect->click();
    settle();
    EXPECT_EQ(p->modalResult(), ui::mrNone);
    EXPECT_EQ(data->CurAccount, "B0300");
    // Shown again, the inactive rows are found.
    p->ckbxShowInactive->click();
    settle();
    EXPECT_EQ(current(), "B0000");
    type(*p, "1");
    settle();
    EXPECT_EQ(current(), "B0100");
}

// ---- adding an account ------------------------------------------------------------------

class AddAccount : public Picker {
protected:
    void SetUp() override
    {
        Picker::SetUp();
        folder.setCompany({{"LNCOUNTER", "1005"}, {"DEF_LATEDA", "15"},  {"DEF_RATE", "11.5"},
                           {"DEF_TERM", "24"},    {"DEF_LATE", "10"},    {"DEF_DOCS", "250"},
                           {"DEF_APPR", "400"},   {"DEF_ESCROW", "600"}, {"DEF_NOTORY", ""},
                           {"DEF_RECORD", "75"},  {"DEF_TAXSRV", "90"},  {"DEF_CRRPT", "35"},
                           {"DEF_NO_PPP", "F"},   {"DEF_PPP_MO", ""},    {"DEF_PPP_BA", ""},
                           {"DEF_APP_CO", "Valley Appraisals"},          {"DEF_ESC_CO", "Sure Escrow"},
                           {"DEF_TRUSTE", "First Title"},                {"DEF_REP", "Pat Rep"},
                           {"DEF_REP_N", "R7"},   {"DEF_INV", "INV1"},   {"GET_LATE", "50"},
                           {"GET_PPP", "40"},     {"DEF_SERV", "0.5"},   {"DEF_D_P", "$"},
                           {"MIN_SERV", "25"}});
    }
    void add(TfrmActive& p, ui::Answer answer = ui::Answer::Yes)
    {
        qvtest::prompts().answer(K::YesNo, answer, "Add New Borrower/Loan?");
        p.AddBtn->click();
        settle();
    }
};

TEST_F(AddAccount, AnEmptyEditTakesTheNextNumberAndMakesTheRowsFromTheCompanyDefaults)
{
    auto p = open();
    ASSERT_TRUE(p->AddBtn->isEnabled());
    add(*p);
    EXPECT_EQ(p->modalResult(), ui::mrYes);
    EXPECT_FALSE(p->isVisible());
    EXPECT_EQ(data->CurAccount, "1005");
    EXPECT_EQ(folder.company("LNCOUNTER"), "1006");
    EXPECT_EQ(main->PanelText(2), "Account# 1005");

    const std::string today = base::Date::today().toMdy();
    EXPECT_EQ(field("BORROWER", "1005", "PROP_STRET"), "SAME");
    const struct {
        const char* table;
        const char* field;
        std::string value;
    } expected[] = {
        {"LOAN", "P_OR_R", "N"},           {"LOAN", "AGT_PRIN", "A"},
        {"LOAN", "LOAN_STAT", "C"},        {"LOAN", "PIPESTAT", "I"},
        {"LOAN", "TYPE_LOAN", "I"},        {"LOAN", "ADJUSTABLE", "F"},
        {"LOAN", "GRACE_DAYS", "15"},      {"LOAN", "EXNOTE", "False"},
        {"LOAN", "PPP_USED", "True"},      {"LOAN", "PPP_1", "       Y Y"},
        {"LOAN", "REPORT", "True"},        {"LOAN", "RATE", "11.5"},
        {"LOAN", "TERM", "24"},            {"LOAN", "LATE_PRC", "10"},
        {"LOAN", "DOC_PREP", "250"},       {"LOAN", "APP_FEE", "400"},
        {"LOAN", "ESCROW", "600"},         {"LOAN", "NOTORY", ""},  // the company left it empty
        {"LOAN", "RECORDING", "75"},       {"LOAN", "TAX_SERV", "90"},
        {"LOAN", "CR_REPORT", "35"},       {"LOAN", "DATE_REC", today},
        {"LOAN", "POSITION", "1"},         {"LOAN", "PER_PERIOD", "Monthly"},
        {"LOAN", "PPP_MO", "6"},           {"LOAN", "PPP_BAL", "80"},
        {"LOAN", "PPP_UNPBAL", "True"},    {"LOAN", "MO_IMP_HZ", "1"},
        {"LOAN", "MO_IMP_MI", "1"},        {"LOAN", "MO_IMP_FL", "1"},
        {"LOAN", "MO_IMP_OT", "1"},        {"LOAN", "MO_IMP_TX", "1"},
        {"LOAN", "OTHER_RESD", "Prepaid Interest"},
        {"PROPERTY", "OWNER_OCC", "True"}, {"PROPERTY", "APPRAISER", "Valley Appraisals"},
        {"PROPERTY", "ESCROW_CO", "Sure Escrow"}, {"PROPERTY", "TITLE_CO", "First Title"},
        {"PROPERTY", "TAX_SOURCE", "TAX NOTICE"}, {"PROPERTY", "REP", "Pat Rep"},
        {"PROPERTY", "REP_NUM", "R7"},
        {"SHARE", "INV_NUM", "INV1"},      {"SHARE", "AMT_INVEST", "0"},
        {"SHARE", "INV_LATE", "50"},       {"SHARE", "INV_PPP", "40"},
        {"SHARE", "SRVC_FEE", "0.5"},      {"SHARE", "SRVC_D_P", "$"},
        {"SHARE", "PRCT_SHARE", "1"},      {"SHARE", "SRVC_MIN", "25"},
        {"SHARE", "DAYS_IN", "0"},         {"SHARE", "DATE_IN", today},
    };
    for (const auto& e : expected)
        EXPECT_EQ(field(e.table, "1005", e.field), e.value) << e.table << "." << e.field;
    for (const char* table : {"BORROWER", "LOAN", "PROPERTY", "SHARE"})
        EXPECT_EQ(rowsOf(table, "1005"), 1) << table;

    ASSERT_EQ(rowsOf("TAUD", "1005"), 1);
    EXPECT_EQ(field("TAUD", "1005", "ADD_EDIT"), "ADD");
    EXPECT_EQ(field("TAUD", "1005", "ENTRY"), "ADDED NEW BORROWER");
    EXPECT_EQ(field("TAUD", "1005", "USER"), "ADMIN");
    EXPECT_EQ(field("TAUD", "1005", "ENTRY_DAY"), today);
}

TEST_F(AddAccount, ATypedAccountIsTrimmedAndTheCounterIsLeftAlone)
{
    auto p = open();
    p->edtBorrower->setText(QStringLiteral(" 123 "));
    add(*p);
    EXPECT_EQ(p->modalResult(), ui::mrYes);
    EXPECT_EQ(data->CurAccount, "123");
    EXPECT_EQ(rowsOf("BORROWER", "123"), 1);
    EXPECT_EQ(rowsOf("LOAN", "123"), 1);
    EXPECT_EQ(folder.company("LNCOUNTER"), "1005");
}

TEST_F(AddAccount, ANoKeepsTheNumberTakenAndAddingAgainProposesItOnceMore)
{
    auto p = open();
    add(*p, ui::Answer::No);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->edtBorrower->text(), "1005");
    EXPECT_EQ(folder.company("LNCOUNTER"), "1006");
    EXPECT_EQ(rowsOf("BORROWER", "1005"), 0);
    EXPECT_EQ(rowsOf("LOAN", "1005"), 0);
    add(*p);
    EXPECT_EQ(data->CurAccount, "1005");
    EXPECT_EQ(folder.company("LNCOUNTER"), "1006");
}

TEST_F(AddAccount, RefusalsCreateNothing)
{
    // Not numbered automatically and nothing typed.
    folder.setCompany({{"LNCOUNTER", "0"}});
    {
        auto p = open();
        qvtest::prompts().expectMessage(K::Warning, "Please Enter Borrower Account Number!");
        p->AddBtn->click();
        settle();
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(folder.column("LOAN", "ACCOUNT").size(), 0u);
    }
    // An account that exists, inactive ones included, whatever the filter shows.
    for (const char* existing : {"200", "300"}) {
        SCOPED_TRACE(existing);
        auto p = open();
        p->edtBorrower->setText(QString::fromLatin1(existing));
        qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Add New Borrower/Loan?");
        qvtest::prompts().expectMessage(K::Warning, std::string("Borrower/Loan ") + existing + " Already Exists!");
        p->AddBtn->click();
        settle();
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(rowsOf("BORROWER", existing), 1);
        EXPECT_EQ(rowsOf("LOAN", existing), 0);
        EXPECT_EQ(data->tblBorrowers.filter(), "INACTIVE = FALSE") << "the picker's filter is back";
    }
    // An automatic number that exists already: refused, and the counter has moved on.
    folder.setCompany({{"LNCOUNTER", "250"}});
    {
        auto p = open();
        qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Add New Borrower/Loan?");
        qvtest::prompts().expectMessage(K::Warning, "Borrower/Loan 250 Already Exists!");
        p->AddBtn->click();
        settle();
        EXPECT_EQ(folder.company("LNCOUNTER"), "251");
        EXPECT_EQ(rowsOf("BORROWER", "250"), 1);
    }
}

TEST_F(AddAccount, CompanyChoicesOfPenaltyLateDaysAndInvestor)
{
    const struct {
        const char* name;
        qvtest::FieldValues company;
        std::vector<std::pair<std::string, std::string>> loan;  // field, value
        bool share;
        std::string servicingBasis;
    } cases[] = {
        {"no penalty, no late days",
         {{"DEF_NO_PPP", "T"}, {"DEF_LATEDA", "0"}, {"DEF_PPP_MO", "3"}, {"DEF_PPP_BA", "50"}},
         {{"PPP_USED", "False"}, {"PPP_MO", "0"}, {"PPP_BAL", "0"}, {"PPP_UNPBAL", "False"}, {"GRACE_DAYS", "10"}},
         true, "$"},
        {"the company's own penalty terms",
         {{"DEF_NO_PPP", "F"}, {"DEF_LATEDA", "15"}, {"DEF_PPP_MO", "3"}, {"DEF_PPP_BA", "50"}, {"DEF_NO_UNP", "T"},
          {"DEF_D_P", "%"}},
         {{"PPP_USED", "True"}, {"PPP_MO", "3"}, {"PPP_BAL", "50"}, {"PPP_UNPBAL", "False"}},
         true, "%"},
        {"no default investor", {{"DEF_INV", ""}, {"DEF_D_P", ""}}, {{"PPP_USED", "True"}}, false, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.setCompany(c.company);
        const std::string account = "N" + std::to_string(++n);
        auto p = open();
        p->edtBorrower->setText(QString::fromStdString(account));
        add(*p);
        ASSERT_EQ(p->modalResult(), ui::mrYes);
        for (const auto& [f, v] : c.loan)
            EXPECT_EQ(field("LOAN", account, f.c_str()), v) << f;
        EXPECT_EQ(rowsOf("SHARE", account), c.share ? 1 : 0);
        if (c.share) {
            EXPECT_EQ(field("SHARE", account, "SRVC_D_P"), c.servicingBasis);
        }
    }
}

TEST_F(AddAccount, AReadOnlyUserCannotAdd)
{
    data->ReadOnlyUser = true;
    auto p = open();
    EXPECT_FALSE(p->AddBtn->isEnabled());
    p->setShowAdd(false);
    EXPECT_FALSE(p->AddBtn->isVisible());
    p->setProperty("ShowAdd", true);
    EXPECT_TRUE(p->AddBtn->isVisible());
}

} // namespace
