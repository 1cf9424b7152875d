// Writing the rows of a loan, Custom LOS or investor file: every row checked before anything is
// written, and a file taken whole or not at all.
#include "core/DataMod.h"
#include "documents/CsvImport.h"
#include "support/DataFolderFixture.h"
#include "support/OtherProgram.h"
#include "support/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using documents::CsvImportKind;
using documents::ImportOutcome;
using documents::ImportRows;

// These tests call the import functions on rows built in memory, with no file or window, and read
// the results from the tables in the folder. The rows leave out the file's leading column, so a
// message names a column one higher than its work column: TERM is work column 17 and is reported
// as column 18.
class CsvImportWrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::UseDataFolder(folder);
        data = std::make_unique<TData>();
        data->Connect(folder.path());
        data->UserName = "ADMIN";
        data->UserLevel = 5;
    }

    // A loan file of 90 work columns: the named columns first, the positional ones where the
    // format puts them (work column Cn is entry n - 1).
    static ImportRows LoanRows(const std::vector<std::vector<std::pair<std::string, std::string>>>& rows)
    {
        const std::vector<std::string> named = {
            "ACCOUNT",   "MR_MRS",   "F_NAME",   "PRES_ZIP",   "LOANAMT",    "REM_BAL",    "RATE",     "DATE_FUND",
            "DATE_PMT_1", "DATE_REC", "INT_PAID_2", "NEXT_PMT", "BALLON_AMT", "BALLON_MOS", "BALLON_DAY", "PAYMENT",
            "TERM",      "IMPOUNDAMT", "LATE_PRC", "LATE_CHRG",  "GRACE_DAYS", "APP_VALUE",  "BKR_VALUE", "PRES_STRET"};
        ImportRows out;
        for (int n = 1; n <= 90; ++n)
            out.columns.push_back(n <= static_cast<int>(named.size()) ? named[static_cast<std::size_t>(n - 1)]
                                                                       : "X" + std::to_string(n));
        // Work column 35 is taken by position, so its name is arbitrary: a number here goes to
        // DRE_IMP_MO in LOAN whatever the header calls it.
        out.columns[35 - 1] = "ANYNAME";
        int line = 2;
        for (const auto& r : rows) {
            std::vector<std::string> v(90);
            // C followed by a digit means a position, so C35 fills entry 34. Other names are
            // looked up and have to be among the columns. Entries not given stay empty, and each
            // row has all 90 values.
            for (const auto& [name, value] : r) {
                if (name[0] == 'C' && std::isdigit(static_cast<unsigned char>(name[1])))
                    v[static_cast<std::size_t>(std::stoi(name.substr(1)) - 1)] = value;
                else
                    v[static_cast<std::size_t>(out.columnOf(name))] = value;
            }
            out.values.push_back(v);
            out.lines.push_back(line++);
        }
        return out;
    }

    // Members are destroyed in reverse order, so data goes before the folder it is connected to.
    qvtest::FixtureFolder folder;
    std::unique_ptr<TData> data;
};

// IMPOUNDAMT and work column 35 hold different amounts, so DRE_IMP_MO shows which one a loan file
// uses: 1500, from the position. C26 goes to MISC_1, and C48 to C87 are the 40 custom fields, of
// which the first and last are checked. Numbers are read back without trailing zeros, 150000.00 as
// 150000.
TEST_F(CsvImportWrite, TheLoanImportWritesEveryTableWithTheFilesValues)
{
    const ImportRows rows = LoanRows({{{"ACCOUNT", "L100"}, {"F_NAME", "Ann"}, {"PRES_ZIP", "01234"},
                                       {"LOANAMT", "150000.00"}, {"RATE", "8.5"}, {"DATE_FUND", "03/01/2024"},
                                       {"TERM", "360"}, {"IMPOUNDAMT", "99.00"}, {"APP_VALUE", "250000"},
                                       {"C26", "m1"}, {"C35", "1500.00"}, {"C48", "first"}, {"C87", "last"}},
                                      {{"ACCOUNT", "L101"}, {"PRES_STRET", "1 Main St, Apt 2"}}});
    const ImportOutcome out = documents::ImportLoanRows(*data, rows, CsvImportKind::Loan);
    EXPECT_TRUE(out.written);
    EXPECT_TRUE(out.messages.empty());
    data.reset();
    EXPECT_EQ(folder.column("LOAN", "ACCOUNT"), (std::vector<std::string>{"L100", "L101"}));
    EXPECT_EQ(folder.column("BORROWER", "PRES_ZIP").front(), "01234");
    EXPECT_EQ(folder.column("BORROWER", "PRES_STRET").back(), "1 Main St, Apt 2");
    EXPECT_EQ(folder.column("LOAN", "LOANAMT").front(), "150000");
    EXPECT_EQ(folder.column("LOAN", "DATE_FUND").front(), "03/01/2024");
    EXPECT_EQ(folder.column("LOAN", "MISC_1").front(), "m1");
    EXPECT_EQ(folder.column("LOAN", "DRE_IMP_MO").front(), "1500");
    EXPECT_EQ(folder.column("LOAN", "PIPESTAT"), (std::vector<std::string>{"I", "I"}));
    EXPECT_EQ(folder.column("LOAN", "ADJUSTABLE").front(), "F");
    EXPECT_EQ(folder.column("PROPERTY", "APP_VALUE").front(), "250000");
    EXPECT_EQ(folder.column("COMMERC", "CUSTOM01").front(), "first");
    EXPECT_EQ(folder.column("COMMERC", "CUSTOM40").front(), "last");
}

// The cases share one data module and folder, so a case that wrote something would upset the ones
// after it. The two stored rows are in different tables: an account counts as taken if either LOAN
// or BORROWER has it.
TEST_F(CsvImportWrite, ARefusedLoanFileLeavesEveryTableAsItWas)
{
    folder.addRow("BORROWER", {{"ACCOUNT", "B9"}});
    folder.addRow("LOAN", {{"ACCOUNT", "E1"}});
    struct Case {
        const char* what;
        ImportRows rows;
        std::string inMessage;
    };
    // A file of 600 accounts with a stored one on row at: the lookups of the later rows see the
    // indexes as the first did.
    auto many = [](const std::string& stored, int at) {
        std::vector<std::vector<std::pair<std::string, std::string>>> rows;
        for (int r = 0; r < 600; ++r)
            rows.push_back({{"ACCOUNT", r == at ? stored : "N" + std::to_string(r)}});
        return LoanRows(rows);
    };
    ImportRows noImpound = LoanRows({{{"ACCOUNT", "A1"}}});
    // Index 17 is IMPOUNDAMT. When the column itself is absent no single value can be named, so
    // the general message comes alone.
    noImpound.columns[17] = "OTHER";
    // Accounts are trimmed and upper-cased before they are compared, so " A1 " repeats A1. A bad
    // field is reported ahead of a repeated account: 13/01/2024 has no month 13 and is named
    // first, while 12/01/2024 lets the repeat come out. Numeric 13.2 counts the point and decimals
    // in its width, which leaves ten digits before the point, too few for 1000000000000. Extra
    // decimals are refused, not rounded. The NUL street gives its length, 9, because a plain
    // literal would end after "1 Main".
    const std::vector<Case> cases = {
        {"no IMPOUNDAMT column", noImpound, ""},
        {"TERM 1000 on line 4",
         LoanRows({{{"ACCOUNT", "A1"}}, {{"ACCOUNT", "A2"}}, {{"ACCOUNT", "A3"}, {"TERM", "1000"}}}),
         "TERM is greater then 999\r\nLine 4, column 18 (TERM)"},
        {"one account on lines 2 and 5",
         LoanRows({{{"ACCOUNT", "A1"}}, {{"ACCOUNT", "A2"}}, {{"ACCOUNT", "A3"}}, {{"ACCOUNT", " A1 "}}}),
         "lines 2 and 5"},
        {"a bad date on a row repeating the account before",
         LoanRows({{{"ACCOUNT", "A1"}}, {{"ACCOUNT", "A1"}, {"DATE_REC", "13/01/2024"}}}),
         "Line 3, column 11 (DATE_REC)"},
        {"the date corrected", LoanRows({{{"ACCOUNT", "A1"}}, {{"ACCOUNT", "A1"}, {"DATE_REC", "12/01/2024"}}}),
         "lines 2 and 3"},
        {"an account only in BORROWER", LoanRows({{{"ACCOUNT", "B9"}}}), "Borrower #B9 already exist."},
        {"a stored loan on row 521 of 600", many("e1", 519), "Loan #E1 already exist."},
        {"a stored borrower on row 300 of 600", many("B9", 299), "Borrower #B9 already exist."},
        {"13 digits before the point", LoanRows({{{"ACCOUNT", "A1"}, {"LOANAMT", "1000000000000"}}}),
         "Numeric 13.2"},
        {"a rate with more decimals than its field", LoanRows({{{"ACCOUNT", "A1"}, {"RATE", "7.1255"}}}),
         "Line 2, column 8 (RATE)"},
        {"an amount with more decimals than its field", LoanRows({{{"ACCOUNT", "A1"}, {"LOANAMT", "100000.555"}}}),
         "holds 2 (Numeric"},
        {"a negative validated amount", LoanRows({{{"ACCOUNT", "A1"}, {"PAYMENT", "-10.00"}}}), "negative amount"},
        {"one account in two cases", LoanRows({{{"ACCOUNT", "d1"}}, {{"ACCOUNT", "D1"}}}), "lines 2 and 3"},
        {"a TAB inside a name", LoanRows({{{"ACCOUNT", "A1"}, {"F_NAME", "Ann\tLee"}}}),
         "TAB character\r\nLine 2, column 4 (F_NAME)"},
        {"a NUL inside a street", LoanRows({{{"ACCOUNT", "A1"}, {"PRES_STRET", std::string("1 Main\0St", 9)}}}),
         "NUL character\r\nLine 2, column 25 (PRES_STRET)"},
        {"a positional amount that is no number", LoanRows({{{"ACCOUNT", "A1"}, {"C35", "abc"}}}),
         "column 36 (ANYNAME)"},
        {"an empty account", LoanRows({{{"ACCOUNT", "A1"}}, {{"ACCOUNT", " "}}}), documents::MsgEmptyAccount},
    };
    const auto before = qvtest::FolderFiles(folder.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportOutcome out = documents::ImportLoanRows(*data, c.rows, CsvImportKind::Loan);
        EXPECT_FALSE(out.written);
        ASSERT_FALSE(out.messages.empty());
        EXPECT_EQ(out.messages.back(), documents::MsgValidationProblem);
        // The specific message comes first and the general one last; an empty inMessage means that
        // the general one is all there is.
        if (c.inMessage.empty())
            EXPECT_EQ(out.messages.size(), 1u);
        else
            EXPECT_NE(out.messages.front().find(c.inMessage), std::string::npos) << out.messages.front();
    }
    EXPECT_EQ(qvtest::FolderFiles(folder.path()), before);
}

// The window shows its progress while the rows are checked, and whatever runs then may store an
// account: the lookups see it, and wait for no lock of their own.
TEST_F(CsvImportWrite, AnAccountStoredWhileTheFileIsCheckedIsFound)
{
    std::vector<std::vector<std::pair<std::string, std::string>>> accounts;
    for (int r = 0; r < 600; ++r)
        accounts.push_back({{"ACCOUNT", "N" + std::to_string(r)}});
    const ImportOutcome out =
        documents::ImportLoanRows(*data, LoanRows(accounts), CsvImportKind::Loan, {}, [&](std::size_t r) {
            // Both accounts are stored at row 300, while their own rows, 310 and 590, are still to
            // come, so a list of accounts made at the start would miss them. N310 is named first
            // because its row is reached first.
            if (r == 300) {
                folder.addRow("LOAN", {{"ACCOUNT", "N310"}});
                folder.addRow("LOAN", {{"ACCOUNT", "N590"}});
            }
        });
    EXPECT_FALSE(out.written);
    ASSERT_FALSE(out.messages.empty());
    EXPECT_EQ(out.messages.front(), "Loan #N310 already exist.");
    data.reset();
    EXPECT_EQ(folder.column("LOAN", "ACCOUNT"), (std::vector<std::string>{"N310", "N590"}));
}

// The hook is called with a table and a row during the writing, and throwing from it acts as a
// write error after part of the batch is in place. None of the four tables may keep a row.
TEST_F(CsvImportWrite, AWriteFailingPartWayTakesBackWhatItWrote)
{
    const ImportRows rows = LoanRows({{{"ACCOUNT", "A1"}}, {{"ACCOUNT", "A2"}}, {{"ACCOUNT", "A3"}}});
    const ImportOutcome failed = documents::ImportLoanRows(
        *data, rows, CsvImportKind::Loan, [](const std::string& table, std::size_t row) {
            if (table == "COMMERC" && row == 2)
                throw std::runtime_error("disk full");
        });
    EXPECT_FALSE(failed.written);
    EXPECT_EQ(failed.messages,
              (std::vector<std::string>{"Error with Import \r\ndisk full", "Nothing was imported."}));
    for (const char* t : {"LOAN", "BORROWER", "PROPERTY", "COMMERC"})
        EXPECT_TRUE(folder.column(t, "ACCOUNT").empty()) << t;
    // The same rows go in through the same data module. A record or index key left behind by the
    // failed attempt would make this one stop at an account that already exists.
    EXPECT_TRUE(documents::ImportLoanRows(*data, rows, CsvImportKind::Loan).written);
    EXPECT_EQ(folder.column("LOAN", "ACCOUNT"), (std::vector<std::string>{"A1", "A2", "A3"}));
    EXPECT_EQ(folder.column("COMMERC", "ACCOUNT"), (std::vector<std::string>{"A1", "A2", "A3"}));
}

// A second table object holds LOAN.DBF exclusively, as another program would. BORROWER is free and
// still has to stay empty, because the import must have its tables before it writes to one of
// them.
TEST_F(CsvImportWrite, ATableAnotherProgramHoldsIsNamedBeforeAnythingIsWritten)
{
    const ImportRows rows = LoanRows({{{"ACCOUNT", "A1"}}});
    xbase::Table other(folder.file("LOAN.DBF"));
    other.open(xbase::OpenMode::Exclusive);
    qvtest::prompts().expectMessage("LOAN.DBF");
    const ImportOutcome out = documents::ImportLoanRows(*data, rows, CsvImportKind::Loan);
    EXPECT_FALSE(out.written);
    other.close();
    EXPECT_TRUE(folder.column("BORROWER", "ACCOUNT").empty());
}

// This CompanyAccount gives some positions another target: C51 goes to NOTEPUR, C52 to NOTED, C55
// to ORIG_BAL in ENCUMBER and C57 to ORIG_WHO. The second loan leaves them empty and still gets
// EXNOTE set and a row in ENCUMBER, with a blank date and a balance of 0.
TEST_F(CsvImportWrite, TheKavrolentiVariantFillsTheNoteAndTheEncumbrance)
{
    data->CompanyAccount = "KAVROLENTI";
    const ImportRows rows = LoanRows({{{"ACCOUNT", "K1"}, {"C51", "5000.00"}, {"C52", "04/01/2024"},
                                       {"C55", "1200.50"}, {"C57", "First Bank"}},
                                      {{"ACCOUNT", "K2"}}});
    ASSERT_TRUE(documents::ImportLoanRows(*data, rows, CsvImportKind::Loan).written);
    data.reset();
    EXPECT_EQ(folder.column("LOAN", "NOTED"), (std::vector<std::string>{"04/01/2024", ""}));
    EXPECT_EQ(folder.column("LOAN", "NOTEPUR").front(), "5000");
    EXPECT_EQ(folder.column("LOAN", "EXNOTE"), (std::vector<std::string>{"True", "True"}));
    EXPECT_EQ(folder.column("ENCUMBER", "ORIG_BAL"), (std::vector<std::string>{"1200.5", "0"}));
    EXPECT_EQ(folder.column("ENCUMBER", "ORIG_WHO").front(), "First Bank");
}

// In a plain loan file work column 55 is the text field CUSTOM08, counting from C48 as CUSTOM01,
// and takes letters. Here it is a balance, so abc has to be refused.
TEST_F(CsvImportWrite, TheKavrolentiVariantChecksTheCustomAmount)
{
    data->CompanyAccount = "KAVROLENTI";
    const ImportOutcome out =
        documents::ImportLoanRows(*data, LoanRows({{{"ACCOUNT", "K1"}, {"C55", "abc"}}}), CsvImportKind::Loan);
    EXPECT_FALSE(out.written);
    EXPECT_NE(out.messages.front().find("'abc'"), std::string::npos) << out.messages.front();
}

ImportRows Named(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& values)
{
    ImportRows r;
    r.columns = columns;
    r.values = values;
    for (std::size_t i = 0; i < values.size(); ++i)
        r.lines.push_back(static_cast<int>(i) + 2);
    return r;
}

TEST_F(CsvImportWrite, TheCustomLosImportMatchesEveryColumnByName)
{
    // C_001 and C_040 are the names that reach CUSTOM01 and CUSTOM40; a column called CUSTOM01 is
    // ignored. DRE_IMP_MO comes from IMPOUNDAMT here, not from work column 35. A record without an
    // account is skipped, where a loan file would be refused for it.
    std::vector<std::string> columns = {"ACCOUNT", "C_001", "C_040", "CUSTOM01", "IMPOUNDAMT", "TERM"};
    for (const char* n : {"LOANAMT", "REM_BAL", "RATE", "DATE_FUND", "DATE_PMT_1", "DATE_REC", "INT_PAID_2",
                          "NEXT_PMT", "BALLON_AMT", "BALLON_MOS", "BALLON_DAY", "PAYMENT", "LATE_PRC", "LATE_CHRG",
                          "GRACE_DAYS", "APP_VALUE", "BKR_VALUE"})
        columns.push_back(n);
    auto row = [&](std::vector<std::string> v) {
        v.resize(columns.size());
        return v;
    };
    // An existing U10 is no U1.
    folder.addRow("LOAN", {{"ACCOUNT", "U10"}});
    // The lookup of U1 has to compare the whole account: one that stopped after two characters
    // would find U10 and refuse the file.
    const ImportOutcome out = documents::ImportLoanRows(
        *data, Named(columns, {row({"U1", "one", "forty", "ignored", "250.00", "360"}), row({""}), row({"U2"})}),
        CsvImportKind::CustomLos);
    EXPECT_TRUE(out.written);
    EXPECT_EQ(folder.column("LOAN", "ACCOUNT"), (std::vector<std::string>{"U10", "U1", "U2"}));
    EXPECT_EQ(folder.column("LOAN", "DRE_IMP_MO")[1], "250");
    EXPECT_EQ(folder.column("COMMERC", "CUSTOM01").front(), "one");
    EXPECT_EQ(folder.column("COMMERC", "CUSTOM40").front(), "forty");

    // Index 4 is IMPOUNDAMT and index 5 is TERM. A TERM of 1200 is refused for not fitting a field
    // of three digits, where the loan import says that it is greater than 999.
    for (const auto& [values, inMessage] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {row({"U3", "", "", "", "abc"}), "'abc' is not a valid"},
             {row({"U3", "", "", "", "", "1200"}), "Numeric 3.0"}}) {
        const ImportOutcome refused =
            documents::ImportLoanRows(*data, Named(columns, {values}), CsvImportKind::CustomLos);
        EXPECT_FALSE(refused.written);
        EXPECT_NE(refused.messages.front().find(inMessage), std::string::npos) << refused.messages.front();
    }
}

// An imported account is stored as the key the program looks accounts up by: upper case, in
// every table of the account; an account already stored in lower case is left as it is.
TEST_F(CsvImportWrite, TheLoanAndCustomLosImportsStoreTheAccountUpperCased)
{
    folder.addRow("LOAN", {{"ACCOUNT", "old1"}});
    EXPECT_TRUE(documents::ImportLoanRows(*data, LoanRows({{{"ACCOUNT", " d1 "}}}), CsvImportKind::Loan).written);
    const std::vector<std::string> columns = {"ACCOUNT", "LOANAMT", "REM_BAL", "RATE", "DATE_FUND", "DATE_PMT_1",
                                              "DATE_REC", "INT_PAID_2", "NEXT_PMT", "BALLON_AMT", "BALLON_MOS",
                                              "BALLON_DAY", "PAYMENT", "TERM", "IMPOUNDAMT", "LATE_PRC", "LATE_CHRG",
                                              "GRACE_DAYS", "APP_VALUE", "BKR_VALUE"};
    std::vector<std::string> los(columns.size());
    los[0] = "u2";
    EXPECT_TRUE(documents::ImportLoanRows(*data, Named(columns, {los}), CsvImportKind::CustomLos).written);
    // D1 finds the record that came in as " d1 ", so the stored key is the trimmed, upper-cased
    // one.
    const ImportOutcome again = documents::ImportLoanRows(*data, LoanRows({{{"ACCOUNT", "D1"}}}), CsvImportKind::Loan);
    EXPECT_FALSE(again.written);
    EXPECT_EQ(again.messages.front(), "Loan #D1 already exist.");
    data.reset();
    const std::vector<std::string> accounts = {"old1", "D1", "U2"};
    // The row old1 was added to LOAN alone, so the list expected of BORROWER starts one entry
    // later.
    for (const char* table : {"LOAN", "BORROWER"})
        EXPECT_EQ(folder.column(table, "ACCOUNT"), std::vector<std::string>(accounts.begin() + (table[0] == 'L' ? 0 : 1), accounts.end())) << table;
    for (const char* table : {"PROPERTY", "COMMERC"})
        EXPECT_EQ(folder.column(table, "ACCOUNT"), (std::vector<std::string>{"D1", "U2"})) << table;
}

// A number over eight characters brings a message but no refusal, so written can be true with
// messages present. An empty number skips the record. TRUE, true and T are all stored as True, and
// an empty DIRECT_DEP as False. I_BK_ABA keeps its leading zero.
TEST_F(CsvImportWrite, TheInvestorImportStoresTheNumberAsTheTableHoldsIt)
{
    const std::vector<std::string> columns = {"INV_NUM", "INV_NAME", "DIRECT_DEP", "I_BK_ABA"};
    const ImportOutcome out = documents::ImportInvestorRows(
        *data, Named(columns, {{"abcdefghij", "Ann", "TRUE", "011000015"}, {"", "skipped", "", ""},
                               {"b2", "Bo", "true", ""}, {"c3", "Cy", "T", ""}, {"d4", "Di", "", ""}}));
    EXPECT_TRUE(out.written);
    EXPECT_EQ(out.messages, (std::vector<std::string>{"Investor # abcdefghij length is greater then 8 characters. "
                                                      "Will be truncated to 8 characters on import"}));
    EXPECT_EQ(folder.column("INVESTOR", "INV_NUM"), (std::vector<std::string>{"ABCDEFGH", "B2", "C3", "D4"}));
    EXPECT_EQ(folder.column("INVESTOR", "DIRECT_DEP"), (std::vector<std::string>{"True", "True", "True", "False"}));
    EXPECT_EQ(folder.column("INVESTOR", "I_BK_ABA").front(), "011000015");

    const auto before = qvtest::FolderFiles(folder.path());
    // The number abcdefghZZ is compared in its stored form, ABCDEFGH, and so meets the first
    // investor. In the second case e5 is good but is held back with f6, whose Y is no boolean.
    // Once upper-cased, abc and ABC are one number.
    for (const auto& [values, inMessage] : std::vector<std::pair<std::vector<std::vector<std::string>>, std::string>>{
             {{{"abcdefghZZ", "", "", ""}}, "already exist."},
             {{{"e5", "", "", ""}, {"f6", "", "Y", ""}}, "'Y' is not a valid boolean"},
             {{{"abc", "", "", ""}, {"ABC", "", "", ""}}, "lines 2 and 3"}}) {
        const ImportOutcome refused = documents::ImportInvestorRows(*data, Named(columns, values));
        EXPECT_FALSE(refused.written);
        ASSERT_FALSE(refused.messages.empty());
        // The last message is examined because a notice about truncation can come before the
        // refusal, as abcdefghZZ is over eight characters.
        EXPECT_NE(refused.messages.back().find(inMessage), std::string::npos) << refused.messages.back();
    }
    EXPECT_EQ(qvtest::FolderFiles(folder.path()), before);
}

} // namespace
