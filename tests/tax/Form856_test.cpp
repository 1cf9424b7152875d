// The "DRE 856 Form" window headless: the merge values and data file it writes, the template
// copy it opens, and its messages when the document cannot be made.
#include "core/MergeDocument.h"
#include "core/MergeFile.h"
#include "core/MergeTable.h"
#include "core/Placeholders.h"
#include "tax/Form856.h"
#include "tax/TaxFixture.h"
#include "tax/Windows.h"
#include "ui/DatePicker.h"
#include "xbase/Table.h"

#include <QComboBox>
#include <QPushButton>

#include <gmock/gmock.h>

using namespace taxtest;
using K = qvtest::ScriptedPrompt::Kind;

namespace {

// Drives the 856 form without a screen against a small trust ledger. SetUp lays out the company,
// two trust accounts, their ledger rows and a template, and puts a recording function in place of
// the document opener. A test then sets the as-of date, presses OK and looks at what came of it:
// the values in the merge table, the data file, the template's copy and the path handed to the
// opener. Messages are announced before OK is pressed, and pending() at 0 afterwards shows that
// they appeared.
base::Date D(int y, int m, int d) { return base::Date::fromYmd(y, m, d); }

// Tests set result before pressing OK to choose what the opener returns; opened collects the paths
// it was given.
class Form856Test : public TaxTest {
protected:
    void SetUp() override
    {
        TaxTest::SetUp();
        // DOC_CTR is the last document number used, so the copy made by the form becomes number 5.
        folder.setCompany({{"CO_NAME", "ACME"}, {"CO_LICENSE", "01234567"}, {"DOC_CTR", "4"}});
        docs = folder.path() + "/LOANDOCS";
        std::filesystem::create_directory(docs);
        DocFolder = docs;
        folder.writeFile("856.Doc", "the 856 template");
        core::SetDocumentOpener([this](const std::string& p) {
            opened.push_back(p);
            return result;
        });
        auto bank = [this](const char* name, const char* def, const char* acct) {
            folder.addRow("BANKTRST", {{"TRUST_NAME", name}, {"ACCT_DEF", def}, {"TRCKG_ACCT", acct},
                                       {"TR_BKNAME", "First Bank"}, {"TR_BRANCH", "Main"},
                                       {"TR_BKSTRET", "1 Bank St"}, {"TR_BKCITY", "Fresno"}, {"TR_BKSTATE", "CA"},
                                       {"TR_BKZIP", "93701"}});
        };
        // The two names differ only in the apostrophe. A lookup that lost it would pick this
        // account and bring in its 9000.
        bank("OHARA", "Other trust", "999-1");
        bank("O'HARA", "General trust", "123-456");
        auto row = [this](const char* trust, const char* date, const char* code, const char* cleared, const char* dep,
                          const char* chk) {
            folder.addRow("TRUST1", {{"TRUST_NAME", trust}, {"REC_DATE", date}, {"CODE", code},
                                     {"CLEARED", cleared}, {"DEP_AMOUNT", dep}, {"CHK_AMOUNT", chk}});
        };
        // As of 05/15: 100 - 40 cleared, 250 deposited and 75 drawn but not cleared. The TR row is
        // in neither of these, and the row of 05/16 is too late.
        row("O'HARA", "20250402", "DP", "X", "100", "40");
        row("O'HARA", "20250510", "DP", "", "250", "0");
        row("O'HARA", "20250515", "CK", "", "0", "75");
        row("O'HARA", "20250512", "TR", "", "1000", "1000");
        row("O'HARA", "20250516", "DP", "", "500", "0");
        row("OHARA", "20250401", "DP", "X", "9000", "0");
        data->TrustAccount = "O'HARA";
    }
    void TearDown() override
    {
        // The opener set in SetUp captures this fixture and would outlive it if it were left in
        // place.
        core::SetDocumentOpener({});
        TaxTest::TearDown();
    }
    std::vector<std::string> mergeValues() const
    {
        HeldTable held(*data, data->tblWpTable);
        return core::MergeValues(data->tblWpTable);
    }
    std::string docs;
    std::vector<std::string> opened;
    int result = 0;
};

TEST_F(Form856Test, TheWindowStartsAtMonthEndOnTheCurrentAccount)
{
    tax::RegisterWindows();
    // RegisterWindows has to run first, for it puts the real form behind the class name.
    EXPECT_FALSE(core::IsPlaceholderClass("Tfrm856"));
    std::unique_ptr<QWidget> w(core::CreateWindowOf("Tfrm856", nullptr, true, {}));
    auto* form = qobject_cast<Tfrm856*>(w.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("DRE 856 Form"));
    EXPECT_EQ(form->dAsOf->date(), D(2025, 3, 31));
    EXPECT_EQ(form->chosenTrust(), "O'HARA");
    EXPECT_EQ(form->cbxTrust->count(), 2);
    EXPECT_FALSE(form->cbxTrust->isEditable());
    EXPECT_EQ(data->tblBankTrust.asString("ACCT_DEF").substr(0, 13), "General trust");
    w.reset();
    // Destroying the window must also give up its hold on the bank table.
    EXPECT_FALSE(data->tblBankTrust.isOpen());
}

TEST_F(Form856Test, OkFillsTheNineteenRecordsWritesTheDataFileAndOpensTheCopy)
{
    {
        // A borrower document prepared just before left values of its own.
        HeldTable held(*data, data->tblWpTable);
        // Records 20 and 400 lie beyond the nineteen of the form, so they show that OK clears the
        // rest of the table.
        core::SetMergeValue(data->tblWpTable, 20, "Borrower");
        core::SetMergeValue(data->tblWpTable, 400, "Loan");
    }
    Tfrm856 form;
    form.dAsOf->setDate(D(2025, 5, 15));
    form.OKBtnClick();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);

    const std::vector<std::string> v = mergeValues();
    ASSERT_EQ(v.size(), 1023u);
    const std::vector<std::string> first(v.begin(), v.begin() + 19);
    // Records 8 to 10 mark the quarter, here the second, and record 11 is its last day. The
    // balance is 60 + 250 - 75 = 235.
    EXPECT_THAT(first, ::testing::ElementsAre("E", "ACME", "01234567", "First Bank Main", "General trust", "123-456",
                                              "1 Bank St, Fresno, CA 93701", "", "XX", "", "06/30/2025",
                                              "05/15/2025", "60.00", "250.00", "1", "75.00", "1", "235.00",
                                              "235.00"));
    for (std::size_t i = 19; i < v.size(); ++i)
        ASSERT_EQ(v[i], "") << "record " << i + 1;

    // The data file of the configured word processor holds the same values.
    const char wp = data->Options.OptWordProcessor();
    // These three letters take the Word text; any other setting takes the WordPerfect bytes, which
    // also depend on today's date.
    const bool word = wp == 'D' || wp == '7' || wp == 'R';
    EXPECT_EQ(ReadAll(docs + "/" + core::MergeDataFileName(wp)),
              word ? core::WordMergeText(v, wp) : core::WordPerfectMergeBytes(v, base::Date::today()));

    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], docs + "/ANN_5.DOC");
    EXPECT_EQ(ReadAll(opened[0]), "the 856 template");
    // The chosen account stays the table's row.
    EXPECT_EQ(data->tblBankTrust.asString("TRCKG_ACCT").substr(0, 7), "123-456");
}

// Another preparation holding the merge table: the form waits its moment, says so and changes
// nothing of the table or the documents.
TEST_F(Form856Test, AnotherPreparationHoldingTheMergeTableStopsTheForm)
{
    {
        HeldTable held(*data, data->tblWpTable);
        core::SetMergeValue(data->tblWpTable, 1, "theirs");
    }
    // Stands in for a second preparation in the same data folder, as the lock is taken by folder.
    core::MergeTableLock other;
    ASSERT_TRUE(other.Acquire(folder.path()));
    qvtest::prompts().expectMessage(K::Warning, std::string(core::MergeTableBusyText));
    Tfrm856 form;
    form.dAsOf->setDate(D(2025, 5, 15));
    form.OKBtnClick();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(mergeValues()[0], "theirs");
    EXPECT_TRUE(opened.empty());
    other.Release();
    // The same form works again once the lock is free, so the refusal leaves nothing behind.
    form.OKBtnClick();
    EXPECT_EQ(mergeValues()[0], "E");
}

TEST_F(Form856Test, ANovemberDateMarksNoQuarter)
{
    Tfrm856 form;
    form.dAsOf->setDate(D(2025, 11, 15));
    // Goes through the button, unlike the direct calls elsewhere, so its connection and the modal
    // result are tested too.
    form.OKBtn->click();
    EXPECT_EQ(form.modalResult(), ui::mrOk);
    const std::vector<std::string> v = mergeValues();
    // Only the first three quarters have a record to mark; the fourth shows by its end date alone.
    EXPECT_EQ(v[7] + v[8] + v[9], "");
    // 235 + 500 = 735.
    EXPECT_EQ(v[10], "12/31/2025");
    EXPECT_EQ(v[17], "735.00");  // the deposit of 05/16 now counts
}

TEST_F(Form856Test, AMissingTemplateIsNamedOpensNothingAndLeavesTheValues)
{
    std::filesystem::remove(folder.file("856.Doc"));
    qvtest::prompts().expectMessage(K::Information, "856.Doc Not Found!");
    Tfrm856 form;
    form.dAsOf->setDate(D(2025, 5, 15));
    form.OKBtnClick();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_TRUE(opened.empty());
    // The merge values are written although no document follows.
    EXPECT_EQ(mergeValues()[0], "E");
}

TEST_F(Form856Test, AnOpenerFailureShowsItsNumber)
{
    // Any result other than 0 would be a failure; the message repeats the number.
    result = 2;
    qvtest::prompts().expectMessage(K::Error, "Error Opening Document. Error #2");
    Tfrm856 form;
    form.dAsOf->setDate(D(2025, 5, 15));
    form.OKBtnClick();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(mergeValues()[17], "235.00");
}

} // namespace
