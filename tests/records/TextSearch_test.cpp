// The borrower text search headless: the columns searched (shown or not, upper-cased), the row
// limit, a quote in the text, and choosing a row.
#include "records/TextSearch.h"
#include "RecordsFixture.h"

#include "core/UpperEdit.h"

#include <algorithm>
#include "ui/DbGrid.h"

#include <QComboBox>
#include <QPushButton>

using rectest::K;

namespace {

class TextSearch : public rectest::RecordsTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first: it registers the window types, connects the data module to
        // the folder and logs the user on before any window opens.
        RecordsTest::SetUp();
        // Each row tests one matching rule. Account 100 holds SMITH only in COBORR3, and 200 only
        // in lower case in its COMMERC row. SMYTHE on 300 is a near miss, and 400 is 300's surname
        // without the quote.
        folder.addRow("BORROWER", {{"ACCOUNT", "100"}, {"L_NAME", "JONES"}, {"COBORR3", "JOHN SMITH"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "200"}, {"L_NAME", "ADAMS"}});
        folder.addRow("COMMERC", {{"ACCOUNT", "200"}, {"CUSTOM22", "near smithfield"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "300"}, {"L_NAME", "O'BRIEN"}, {"F_NAME", "SMYTHE"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "400"}, {"L_NAME", "OBRIEN"}});
    }
    std::unique_ptr<TfrmTextSearch> open()
    {
        auto w = std::make_unique<TfrmTextSearch>(main.get());
        w->show();
        settle();
        return w;
    }
    // Drives the window as a user would, then reads the account from grid column 0 once the grid
    // has settled.
    std::vector<std::string> search(TfrmTextSearch& w, const char* text, const char* max = "500")
    {
        w.SearchText->setText(QString::fromLatin1(text));
        w.ComboBoxMaxItems->setCurrentText(QString::fromLatin1(max));
        w.btnTextSearch->click();
        settle();
        std::vector<std::string> accounts;
        for (int r = 0; r < w.SearchGrid->rows(); ++r)
            accounts.push_back(w.SearchGrid->cellText(r, 0));
        // Sorting frees the expected lists from the order in which the grid shows its rows.
        std::sort(accounts.begin(), accounts.end());
        return accounts;
    }
};

TEST_F(TextSearch, FindsTextInAnyColumnShownOrNotWhateverItsCase)
{
    auto w = open();
    EXPECT_EQ(w->ComboBoxMaxItems->currentText(), "10");
    EXPECT_EQ(search(*w, "SMITH"), (std::vector<std::string>{"100", "200"}));
    // A quote is matched literally and the statement stays as it was.
    EXPECT_EQ(search(*w, "O'BRIEN"), (std::vector<std::string>{"300"}));
    EXPECT_EQ(search(*w, "NOBODY"), std::vector<std::string>{});
}

TEST_F(TextSearch, AtMostTheChosenNumberOfRows)
{
    {
        // The inner block destroys this exclusively opened table before the window starts its own
        // reads.
        xbase::Table t(folder.file("BORROWER.DBF"));
        t.open(xbase::OpenMode::Exclusive);
        for (int i = 0; i < 300; ++i) {
            t.append();
            t.setString("ACCOUNT", "M" + std::to_string(i));
            t.setString("PROP_CITY", "MANYTOWN");
            t.post();
        }
    }
    auto w = open();
    // All 300 added rows match, so 50 cuts the result while 500 leaves it whole.
    EXPECT_EQ(search(*w, "MANYTOWN", "50").size(), 50u);
    EXPECT_EQ(search(*w, "MANYTOWN", "500").size(), 300u);
}

TEST_F(TextSearch, AnEmptyTextIsRefusedAndOkWithoutRowsKeepsTheWindowOpen)
{
    // No row has account 999, so a changed current account would show at the end.
    data->CurAccount = "999";
    auto w = open();
    // The message must be scripted before the click that raises it.
    qvtest::prompts().expectMessage(K::Information, "Please enter the text to search!");
    search(*w, "   ");
    EXPECT_FALSE(w->qryBorrower.isOpen());
    w->OKBtn->click();
    search(*w, "NOBODY");
    w->OKBtn->click();
    settle();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->modalResult(), ui::mrNone);
    EXPECT_EQ(data->CurAccount, "999");
}

TEST_F(TextSearch, AChosenRowBecomesTheCurrentAccount)
{
    auto w = open();
    // Only 400 matches, since 300 has a quote between the O and the B.
    search(*w, "OBRIEN");
    ASSERT_EQ(w->SearchGrid->rows(), 1);
    w->OKBtn->click();
    settle();
    EXPECT_EQ(w->modalResult(), ui::mrOk);
    EXPECT_EQ(data->CurAccount, "400");
}

} // namespace
