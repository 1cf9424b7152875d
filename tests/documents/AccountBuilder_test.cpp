/*
 * Checks how a flat list of merge values, addressed by record number from 1, becomes the rows of
 * one account. The plain tests cover the text rules on their own and the maps that tie records to
 * table fields. The Setters tests write through a scratch table to show how one value is converted
 * and stored. The Builder tests fill a list with set(), run build() and read the rows back from a
 * fixture folder. The list lives for the whole test, so a second build sees the records of the
 * first unless the test clears them.
 */
#include "documents/AccountBuilder.h"

#include "core/Layouts.h"
#include "core/MergeTable.h"
#include "records/RecordsFixture.h"
#include "xbase/Table.h"

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

using K = qvtest::ScriptedPrompt::Kind;

TEST(AccountBuilderRules, CityLinesSplitIntoCityStateAndZip)
{
    struct Case {
        const char* line;
        const char* city;
        const char* state;
        const char* zip;
    };
    const Case cases[] = {
        {"Springfield, IL  62701", "Springfield", "IL", "62701"},
        {"San Luis Obispo, CA  93401-1234", "San Luis Obispo", "CA", "93401-1234"},
        {"Fresno, CA 93701", "Fresno", "CA", "93701"},  // the investor's line has one blank
        {"Springfield", "Springfield", "", ""},         // the Calyx import's city alone
        {"Fresno, CA", "Fresno", "CA", ""},              // no zip: the state is no zip
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const documents::CityLine got = documents::SplitCityLine(c.line);
        EXPECT_EQ(got.city, c.city) << c.line;
        EXPECT_EQ(got.state, c.state) << c.line;
        EXPECT_EQ(got.zip, c.zip) << c.line;
    }
}

TEST(AccountBuilderRules, LienPositionWordsAndNumbers)
{
    // Words match in any letter case, and digits are taken as the number. Text that is neither
    // falls back to 1, the first position: "Fourth" gives 1 although "4" gives 4, and "2nd" is not
    // read as 2.
    const std::pair<const char*, int> cases[] = {{"First", 1}, {"Second", 2}, {"THIRD", 3}, {"second", 2},
                                                 {"4", 4},     {"Fourth", 1}, {"", 1},      {"2nd", 1}};
    for (const auto& [text, position] : cases)
        EXPECT_EQ(documents::LienPositionOf(text), position) << text;
}

TEST(AccountBuilderRules, LegalLinesJoinWithoutABlankInsideAWord)
{
    // A piece of the full 65 characters was cut at the column's width, so the next piece follows
    // directly: 65 + "cd" is 67 characters. A piece of 64 gets one blank back: 64 + " cd" is 67
    // too. Empty pieces add nothing, not even a blank.
    const std::string full(65, 'a');            // a word runs on into the next line
    const std::string shorter(64, 'b');         // its closing blank was lost to the table
    EXPECT_EQ(documents::JoinLegalPieces({full, "cd", "", "", "", ""}), full + "cd");
    EXPECT_EQ(documents::JoinLegalPieces({shorter, "cd", "", "", "", ""}), shorter + " cd");
    EXPECT_EQ(documents::JoinLegalPieces({"", "", "", "", "", ""}), "");
}

TEST(AccountBuilderRules, AppraiserStreetLosesTheCityTheWritersAdded)
{
    // The ending is dropped only when it names the city that is passed in. With "Clovis" the text
    // after the comma stays, since it may belong to the street. With an empty city only the
    // trailing comma goes.
    EXPECT_EQ(documents::AppraiserStreetOf("12 Oak St, Fresno", "Fresno"), "12 Oak St");
    EXPECT_EQ(documents::AppraiserStreetOf("12 Oak St, Fresno", "Clovis"), "12 Oak St, Fresno");
    EXPECT_EQ(documents::AppraiserStreetOf("12 Oak St,", ""), "12 Oak St");
    EXPECT_EQ(documents::AppraiserStreetOf("", ""), "");
}

TEST(AccountBuilderRules, PenaltyBasisTexts)
{
    // The percentage is the number at the front of the text, and the wording after it decides the
    // basis. Empty text gives 0 percent instead of an error.
    const auto loan = documents::PenaltyBasisOf("80 % of loan amount");
    EXPECT_DOUBLE_EQ(loan.percent, 80);
    EXPECT_FALSE(loan.unpaidBalance);
    const auto unpaid = documents::PenaltyBasisOf("75.5 % of the unpaid loan balance");
    EXPECT_DOUBLE_EQ(unpaid.percent, 75.5);
    EXPECT_TRUE(unpaid.unpaidBalance);
    EXPECT_DOUBLE_EQ(documents::PenaltyBasisOf("").percent, 0);
}

// The setters on a table of one field of each kind.
class Setters : public ::testing::Test {
protected:
    // Posts one row with values in WHEN, AMOUNT, NAME and CODE, so that a test can tell a field
    // that was emptied from one that was left alone.
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("T.DBF")).toStdString();
        xbase::createTable(path, "AMOUNT,Numeric,8,2;COUNT,Numeric,3,0;WHEN,Date;NAME,Char,10;FLAG,Logical;CODE,Char,1");
        t.setPath(path);
        t.open(xbase::OpenMode::Exclusive);
        t.append();
        t.setDate("WHEN", base::Date::fromYmd(2001, 2, 3));
        t.setFloat("AMOUNT", 7);
        t.setString("NAME", "old");
        t.setString("CODE", "Q");
        t.post();
    }
    // Declared before the table, so it is destroyed after it: the table object is gone before the
    // folder with its file is removed.
    QTemporaryDir dir;
    std::string path;
    xbase::Table t;
};

TEST_F(Setters, ValuesConvertByTheFieldTypeAndAFailedAssignmentEmptiesTheField)
{
    struct Case {
        const char* field;
        const char* value;
        const char* expected;  // asString after the post
    };
    // All cases run on the same row, so each one overwrites what the field held before. "not a
    // date" comes after 20200304 and must empty WHEN, not leave the earlier date. "abc" stores a
    // zero, while 123456789.00 needs 12 characters where the field has 8 and leaves it blank.
    // February 30 is refused, not rolled over into March.
    const Case cases[] = {
        {"AMOUNT", "$1,250.00", "1250.00"},
        {"AMOUNT", "12.5%", "12.50"},
        {"AMOUNT", "abc", "0.00"},
        {"AMOUNT", "-250.00", "-250.00"},
        {"AMOUNT", "123,456,789.00", ""},  // does not fit N(8,2)
        {"COUNT", "6", "6"},
        {"WHEN", "January 5, 2010", "20100105"},
        {"WHEN", "Dec 05, 2024", "20241205"},
        {"WHEN", "03/04/2020", "20200304"},
        {"WHEN", "not a date", ""},
        {"WHEN", "02/30/2020", ""},
        {"NAME", "Smith", "Smith"},
        {"NAME", "", ""},
    };
    for (const Case& c : cases) {
        documents::SetFieldFromMergeValue(t, c.field, c.value);
        t.post();
        const std::string f = c.field;
        std::string got;
        // Blank is asked first, so that an emptied amount gives "" and a stored zero gives "0.00".
        if (t.isBlank(c.field))
            got.clear();
        else if (f == "WHEN")
            got = t.asDate("WHEN").toDbf();
        else if (f == "AMOUNT") {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.2f", t.asFloat("AMOUNT"));
            got = buf;
        } else if (f == "COUNT")
            got = std::to_string(t.asInteger("COUNT"));
        else
            got = t.asString(c.field);
        EXPECT_EQ(got, c.expected) << c.field << " " << c.value;
    }
}

TEST_F(Setters, LogicalsReadTrueAndTheWritersMarkAndFlagsSetTheirLetter)
{
    // Only the exact texts "True" and "XX" set the flag here; "true" and "X" do not. "False" comes
    // right after a value that set the flag, which shows that it is cleared and not just left
    // unset.
    const std::pair<const char*, bool> cases[] = {{"True", true}, {"XX", true}, {"False", false}, {"", false},
                                                  {"true", false}, {"X", false}};
    for (const auto& [value, expected] : cases) {
        documents::SetBooleanFromMergeValue(t, "FLAG", value);
        t.post();
        EXPECT_EQ(t.asBoolean("FLAG"), expected) << value;
    }
    // An empty value leaves the field as it is, so CODE still holds the Q from SetUp. Either case
    // of the mark writes the given letter.
    documents::SetFieldIfMergeFlag(t, "CODE", "", 'A');
    EXPECT_EQ(t.asString("CODE"), "Q");
    documents::SetFieldIfMergeFlag(t, "CODE", "xx", 'A');
    EXPECT_EQ(t.asString("CODE"), "A");
    documents::SetFieldIfMergeFlag(t, "CODE", "XX", 'P');
    t.post();
    EXPECT_EQ(t.asString("CODE"), "P");
}

TEST(AccountBuilderMaps, EveryMappedFieldIsInItsTableLayout)
{
    // Looks a field name up in the layout that the tables are created from. The comparison is
    // exact, so a misspelled name in a map fails here and not during an import.
    const auto has = [](const char* file, const char* field) {
        for (const xbase::FieldDef& f : xbase::parseFieldList(core::FieldList(file)))
            if (f.name == field)
                return true;
        return false;
    };
    const std::pair<const char*, const std::vector<documents::MergeFieldRead>*> maps[] = {
        {"BORROWER.DBF", &documents::BorrowerReads()}, {"LOAN.DBF", &documents::LoanReads()},
        {"LOAN.DBF", &documents::LoanSecondReads()},   {"PROPERTY.DBF", &documents::PropertyReads()},
        {"INVESTOR.DBF", &documents::InvestorReads()}, {"SHARE.DBF", &documents::ShareReads()},
        {"COMMERC.DBF", &documents::CommercialReads()}};
    for (const auto& [file, reads] : maps)
        for (const auto& r : *reads) {
            EXPECT_TRUE(has(file, r.field)) << file << " " << r.field;
            // Records count from 1, so 0 would point before the first value.
            EXPECT_TRUE(r.record >= 1 && r.record <= core::MergeRecordCount) << r.field;
        }
    // The fee pairs have an entry type of their own, so they are checked apart, all against the
    // loan table.
    for (const auto& f : documents::FeePairReads())
        EXPECT_TRUE(has("LOAN.DBF", f.field)) << f.field;
    EXPECT_EQ(documents::FeePairReads().size(), 46u);
    EXPECT_EQ(documents::CommercialReads().back().record, 879);
}

// The builder over a fixture data folder, from values set by record.
class Builder : public rectest::RecordsTest {
protected:
    void SetUp() override
    {
        rectest::RecordsTest::SetUp();
        values.assign(1023, "");
    }
    // Takes the record number as the maps use it: set(7, ...) fills values[6]. The number must lie
    // between 1 and 1023, as the index is not checked.
    void set(int record, std::string value) { values[static_cast<std::size_t>(record - 1)] = std::move(value); }
    // The defaults stand for a new account with all its loan detail. A test that builds over
    // existing rows passes newAccount as false.
    void build(const std::string& account, bool detail = true, bool newAccount = true)
    {
        documents::AccountBuild b;
        b.account = account;
        b.importLoanDetail = detail;
        b.newAccount = newAccount;
        documents::BuildAccountFromMergeValues(values, b);
    }
    // A letter of the account's LOAN.PPP_1 (1 based), ' ' past its end.
    char position(const std::string& account, std::size_t at) const
    {
        const std::string p = field("LOAN", account, "PPP_1");
        return at <= p.size() ? p[at - 1] : ' ';
    }
    std::vector<std::string> values;
};

TEST_F(Builder, FeePairsTakeTheBrokersRecordWhenItHoldsAnAmountACreditToo)
{
    set(93, "1,250.00");  // paid to the broker
    set(96, "300.00");    // paid to others
    set(97, "-250.00");   // a credit paid to the broker
    set(98, "");
    // Records go in pairs, the broker's first: 93 and 94 for APP_FEE, 95 and 96 for ESCROW, 97 and
    // 98 for TITLE. A broker's amount also puts a Y in PPP_1, here at letters 2 and 4. ESCROW
    // comes from record 96, so letter 3 stays blank. The credit of -250 counts as an amount.
    build("N1");
    EXPECT_EQ(field("LOAN", "N1", "APP_FEE"), "1250");
    EXPECT_EQ(field("LOAN", "N1", "ESCROW"), "300");
    EXPECT_EQ(field("LOAN", "N1", "TITLE"), "-250");
    EXPECT_EQ(position("N1", 2), 'Y');
    EXPECT_EQ(position("N1", 3), ' ');
    EXPECT_EQ(position("N1", 4), 'Y');

    // Clears record 93, which would otherwise supply the fee again and hide record 94.
    values.assign(1023, "");
    set(94, "1,250.00");
    build("N2");
    EXPECT_EQ(field("LOAN", "N2", "APP_FEE"), "1250");
    EXPECT_EQ(position("N2", 2), ' ');
}

TEST_F(Builder, SharePercentageBecomesAFractionAndAnExistingInvestorStays)
{
    // The investor is already on file, so record 38 must not rename it. Comparing the whole column
    // also shows that no second row is added.
    folder.addRow("INVESTOR", {{"INV_NUM", "INV1"}, {"INV_NAME", "Kept Name"}});
    set(7, "Smith");
    set(37, "INV1");
    set(38, "Other Name");
    set(42, "$25,000.00");
    set(43, "50.0000");
    build("N1");
    // 50.0000 percent is stored as 50 / 100 = 0.5.
    EXPECT_EQ(field("SHARE", "N1", "PRCT_SHARE"), "0.5");
    EXPECT_EQ(field("SHARE", "N1", "AMT_INVEST"), "25000");
    EXPECT_EQ(field("SHARE", "N1", "BORR_LNAME"), "Smith");
    EXPECT_EQ(folder.column("INVESTOR", "INV_NAME"), std::vector<std::string>{"Kept Name"});
}

TEST_F(Builder, EmptyFirstSlotKeepsTheAccountsLiensAndAddsTheFilledOnes)
{
    folder.addRow("BORROWER", {{"ACCOUNT", "E1"}, {"L_NAME", "Old"}});
    folder.addRow("ENCUMBER", {{"ACCOUNT", "E1"}, {"ORIG_WHO", "First Bank"}});
    folder.addRow("ENCUMBER", {{"ACCOUNT", "E1"}, {"ORIG_WHO", "Second Bank"}});
    set(144, "Third Bank");
    set(148, "$10,000.00");
    // Slot one is record 143 and slot two is 144, with its balance in 148. Only slot two is
    // filled, so the two old liens stay and one is added: 2 + 1 = 3.
    build("E1", true, false);
    EXPECT_EQ(rowsOf("ENCUMBER", "E1"), 3);

    // A filled first slot replaces them all.
    set(143, "Only Bank");
    build("E1", true, false);
    // Record 144 is still set from the first build. The three rows are removed and both filled
    // slots are written, which leaves 2.
    EXPECT_EQ(rowsOf("ENCUMBER", "E1"), 2);
}

TEST_F(Builder, WithoutTheLoanDetailOnlyTheBorrowerAndAnEmptyLoanRow)
{
    set(7, "Smith");
    set(15, "Springfield, IL  62701");
    set(20, "100,000.00");
    set(47, "Escrow Co");
    set(143, "A Bank");
    // Loan, property and lien values are set on purpose, to show that they are ignored when the
    // detail is switched off. The loan row must still exist, with an amount of 0.
    build("N1", false);
    EXPECT_EQ(field("BORROWER", "N1", "L_NAME"), "Smith");
    EXPECT_EQ(field("BORROWER", "N1", "PRES_CITY"), "Springfield");
    EXPECT_EQ(field("BORROWER", "N1", "PRES_ST"), "IL");
    EXPECT_EQ(field("BORROWER", "N1", "PRES_ZIP"), "62701");
    EXPECT_EQ(rowsOf("LOAN", "N1"), 1);
    EXPECT_EQ(field("LOAN", "N1", "LOANAMT"), "0");
    EXPECT_EQ(rowsOf("PROPERTY", "N1"), 0);
    EXPECT_EQ(rowsOf("ENCUMBER", "N1"), 0);
}

TEST_F(Builder, AnExistingAccountWithoutLoanOrPropertyRowGetsItsOwn)
{
    folder.addRow("BORROWER", {{"ACCOUNT", "X1"}, {"L_NAME", "Old"}});
    // The only loan and property rows belong to another account. A builder that failed to find its
    // own row and wrote to the current one would change these.
    folder.addRow("LOAN", {{"ACCOUNT", "OTHER"}, {"LOANAMT", "5"}});
    folder.addRow("PROPERTY", {{"ACCOUNT", "OTHER"}, {"ESCROW_CO", "Theirs"}});
    set(7, "New");
    set(20, "1,000.00");
    set(47, "Mine");
    build("X1", true, false);
    EXPECT_EQ(field("BORROWER", "X1", "L_NAME"), "New");
    EXPECT_EQ(field("LOAN", "X1", "LOANAMT"), "1000");
    EXPECT_EQ(field("LOAN", "OTHER", "LOANAMT"), "5");
    EXPECT_EQ(field("PROPERTY", "X1", "ESCROW_CO"), "Mine");
    EXPECT_EQ(field("PROPERTY", "OTHER", "ESCROW_CO"), "Theirs");
    EXPECT_EQ(rowsOf("BORROWER", "X1"), 1);
}

TEST_F(Builder, CalyxShapedValuesKeepTheCityTheBalanceAndNoPenalty)
{
    set(15, "Sacramento");
    set(143, "Calyx Bank");
    set(147, "$100,000.00");
    set(155, "6.250");
    set(159, "$650.00");
    set(65, "Second");
    // One lien with its balance, rate and payment, and a city without state or zip. The records
    // for a penalty stay empty, so PPP_USED must come out False.
    build("C1");
    EXPECT_EQ(field("BORROWER", "C1", "PRES_CITY"), "Sacramento");
    EXPECT_EQ(field("BORROWER", "C1", "PRES_ST"), "");
    EXPECT_EQ(field("ENCUMBER", "C1", "ORIG_BAL"), "100000");
    EXPECT_EQ(field("ENCUMBER", "C1", "ORIG_RATE"), "6.25");
    EXPECT_EQ(field("ENCUMBER", "C1", "ORIG_PMT"), "650");
    EXPECT_EQ(field("ENCUMBER", "C1", "SENIOR"), "True");
    EXPECT_EQ(field("LOAN", "C1", "PPP_USED"), "False");
    EXPECT_EQ(field("LOAN", "C1", "POSITION"), "2");
    EXPECT_EQ(field("LOAN", "C1", "LOAN_STAT"), "C");
    EXPECT_EQ(field("LOAN", "C1", "PIPESTAT"), "A");
    EXPECT_EQ(field("LOAN", "C1", "BENE_NUM"), "1");
}

TEST_F(Builder, TheDebugSwitchFileShowsEveryValuesKind)
{
    EXPECT_FALSE(documents::BuilderDebugSwitch(folder.path()));
    // The file is empty: its presence alone turns the switch on.
    folder.writeFile("debug.txtXX", "");
    EXPECT_TRUE(documents::BuilderDebugSwitch(folder.path()));
    // Debug mode shows messages for the values, too many to script one at a time.
    qvtest::prompts().tolerateMessages();
    documents::AccountBuild b;
    b.account = "D1";
    b.importLoanDetail = false;
    b.debug = true;
    documents::BuildAccountFromMergeValues(values, b);
    // The values are all empty, so the kind shown depends on the record number and not on the
    // text.
    EXPECT_TRUE(qvtest::prompts().saw(" String: 7"));
    EXPECT_TRUE(qvtest::prompts().saw(" Numeric: 265"));
}

TEST_F(Builder, AnExistingAccountIsOverwrittenOnlyWhenTheUserAgrees)
{
    folder.addRow("BORROWER", {{"ACCOUNT", "A1"}, {"L_NAME", "Old"}});
    // Starts as true, so that the false after the refusal must have been written by the call.
    bool isNew = true;
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "A1 exist, do you want to overwrite?");
    EXPECT_FALSE(documents::ConfirmTargetAccount("A1", isNew));
    EXPECT_FALSE(isNew);
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "A1 exist, do you want to overwrite?");
    EXPECT_TRUE(documents::ConfirmTargetAccount("A1", isNew));
    EXPECT_FALSE(isNew);
    // No answer is scripted for this account: one that does not exist is accepted without a
    // question.
    EXPECT_TRUE(documents::ConfirmTargetAccount("B1", isNew));
    EXPECT_TRUE(isNew);
    // The check for the account must not leave the borrower table open.
    EXPECT_FALSE(data->tblBorrowers.isOpen());
}

} // namespace
