// The 856 reconciliation figures over a small trust register and the merge values of the form.
#include "tax/Dre856.h"
#include "tax/TaxFixture.h"

#include "core/MergeTable.h"
#include "xbase/Table.h"

#include <gmock/gmock.h>

#include <stdexcept>

using namespace taxtest;

namespace {

// Tests the trust account reconciliation at three levels: the rule for a single row, the pass over
// the register, and the values handed to the form. Register rows flow through ComputeDre856 into a
// Dre856Figures, which Dre856Values turns into an ordered list of strings, and Set856Field writes
// single values to the merge table. A table has to be held while it is read or written, so the
// tests keep a HeldTable alive around such work. The pass also has to give the register back with
// its own index tag, filter and record position.
base::Date D(int y, int m, int d) { return base::Date::fromYmd(y, m, d); }
base::Currency C(const char* s) { return base::Currency::parse(s); }

class Dre856Test : public TaxTest {
public:
    void Row(const char* trust, const char* date, const char* code, const char* cleared, const char* dep,
             const char* chk) const
    {
        // A cleared value of "X" marks the row as cleared and an empty one as open. The amounts
        // are given as text.
        folder.addRow("TRUST1", {{"TRUST_NAME", trust}, {"REC_DATE", date}, {"CODE", code}, {"CLEARED", cleared},
                                 {"DEP_AMOUNT", dep}, {"CHK_AMOUNT", chk}});
    }
    // The register of O'HARA to 05/15/2025, a row of the day after, and another account's rows.
    void AddRegister() const
    {
        // Cleared, so it goes into the balance as its net amount, 100 - 40 = 60.
        Row("O'HARA", "20250402", "DP", "X", "100", "40");
        Row("O'HARA", "20250510", "DP", "", "250", "0");
        // Dated on the as-of day itself, which still counts. The deposit of the 16th is the first
        // one left out.
        Row("O'HARA", "20250515", "CK", "", "0", "75");
        Row("O'HARA", "20250512", "TR", "", "1000", "1000");
        Row("O'HARA", "20250516", "DP", "", "500", "0");
        // This name differs from O'HARA only by the apostrophe, and its large amounts would show
        // up at once in the figures if the two accounts were mixed.
        Row("OHARA", "20250401", "DP", "X", "9000", "0");
        Row("OHARA", "20250401", "CK", "", "0", "800");
    }
    tax::Dre856Figures Figures(const std::string& name, base::Date asOf,
                               const std::function<void()>& step = {}) const
    {
        // The holder is destroyed only after the return value has been built, so the register
        // stays held for the whole pass.
        HeldTable held(*data, data->tblTrust1);
        return tax::ComputeDre856(data->tblTrust1, name, asOf, step);
    }
};

TEST(Dre856Rows, EachRowCountsByItsMarkAndAmounts)
{
    struct Case {
        const char* what;
        tax::Dre856Row row;
        const char *cleared, *deposits, *checks;
        long long depositCount, checkCount;
    };
    const base::Date asOf = D(2025, 5, 15);
    // The amounts go by column and the count by row: an uncleared row with 250 in and 10 out adds
    // to both sums but counts once, as a deposit. The row without amounts still counts as a check.
    // Transfers add nothing, cleared or not.
    const Case cases[] = {
        {"cleared both ways", {asOf, "DP", true, C("100"), C("40")}, "60", "0", "0", 0, 0},
        {"uncleared deposit and check", {asOf, "DP", false, C("250"), C("10")}, "0", "250", "10", 1, 0},
        {"uncleared zero row", {asOf, "CK", false, C("0"), C("0")}, "0", "0", "0", 0, 1},
        {"transfer", {asOf, "TR", false, C("1000"), C("1000")}, "0", "0", "0", 0, 0},
        {"cleared transfer", {asOf, "TR", true, C("1000"), C("0")}, "0", "0", "0", 0, 0},
        {"the day after", {D(2025, 5, 16), "DP", false, C("500"), C("0")}, "0", "0", "0", 0, 0},
    };
    for (const Case& c : cases) {
        // Fresh figures for each case, because AddDre856Row adds to what is already there.
        tax::Dre856Figures f;
        tax::AddDre856Row(f, c.row, asOf);
        EXPECT_EQ(f.clearedBalance, C(c.cleared)) << c.what;
        EXPECT_EQ(f.unclearedDeposits, C(c.deposits)) << c.what;
        EXPECT_EQ(f.unclearedChecks, C(c.checks)) << c.what;
        EXPECT_EQ(f.unclearedDepositCount, c.depositCount) << c.what;
        EXPECT_EQ(f.unclearedCheckCount, c.checkCount) << c.what;
    }
}

TEST_F(Dre856Test, TheAccountsRowsGiveTheSixFigures)
{
    AddRegister();
    const tax::Dre856Figures f = Figures("O'HARA", D(2025, 5, 15));
    EXPECT_EQ(f.clearedBalance, C("60"));
    EXPECT_EQ(f.unclearedDeposits, C("250"));
    EXPECT_EQ(f.unclearedDepositCount, 1);
    EXPECT_EQ(f.unclearedChecks, C("75"));
    EXPECT_EQ(f.unclearedCheckCount, 1);
    // Cleared balance plus open deposits less open checks: 60 + 250 - 75 = 235.
    EXPECT_EQ(f.adjustedBalance(), C("235"));

    // An account without rows gives zeros and not an error.
    const tax::Dre856Figures none = Figures("NOBODY", D(2025, 5, 15));
    EXPECT_EQ(none.adjustedBalance(), C("0"));
    EXPECT_EQ(none.unclearedCheckCount, 0);
    // A name with quotes or an expression in it is only a value that matches no row.
    EXPECT_EQ(Figures("X\" OR .T.", D(2025, 5, 15)).adjustedBalance(), C("0"));
    // The account name is matched without regard to case.
    EXPECT_EQ(Figures("o'hara", D(2025, 5, 15)).adjustedBalance(), C("235"));
}

TEST_F(Dre856Test, TheRegistersViewComesBackAlsoAfterAnError)
{
    AddRegister();
    // Held here for the whole test, so that the tag, filter and position can be compared after the
    // failed pass.
    HeldTable held(*data, data->tblTrust1);
    xbase::Table& t = data->tblTrust1;
    t.setIndexTag("ACCOUNT");
    t.setFilter("CODE = \"DP\"");
    t.first();
    // Moving off the first row makes the position check meaningful, as simply returning to the top
    // would not pass it.
    t.next();
    const std::uint32_t at = t.recNo();
    int rows = 0;
    EXPECT_THROW(tax::ComputeDre856(t, "O'HARA", D(2025, 5, 15),
                                    [&rows] {
                                        // The step callback runs during the pass, so throwing on
                                        // its second call leaves the pass half done, with its own
                                        // view still set on the table.
                                        if (++rows == 2)
                                            throw std::runtime_error("disk gone");
                                    }),
                 std::runtime_error);
    EXPECT_EQ(t.indexTag(), "ACCOUNT");
    EXPECT_EQ(t.filter(), "CODE = \"DP\"");
    // No range may stay behind, or later readers of the shared table would see only part of its
    // rows.
    EXPECT_FALSE(t.range());
    EXPECT_EQ(t.recNo(), at);
}

TEST_F(Dre856Test, TheValuesFillRecordsOneToNineteen)
{
    tax::Dre856Figures f;
    f.clearedBalance = C("60");
    f.unclearedDeposits = C("250");
    f.unclearedDepositCount = 1;
    f.unclearedChecks = C("75");
    f.unclearedCheckCount = 1;
    const tax::Dre856Bank bank{"123-456", "General trust", "First Bank", "Main", "1 Bank St", "Fresno", "CA", "93701"};
    const std::vector<std::string> v = tax::Dre856Values(f, bank, "ACME", "01234567", D(2025, 5, 15));
    ASSERT_EQ(v.size(), 19u);
    // Element n belongs to record n + 1. The adjusted balance fills both of the last two records.
    EXPECT_THAT(v, ::testing::ElementsAre("E", "ACME", "01234567", "First Bank Main", "General trust", "123-456",
                                          "1 Bank St, Fresno, CA 93701", "", "XX", "", "06/30/2025", "05/15/2025",
                                          "60.00", "250.00", "1", "75.00", "1", "235.00", "235.00"));

    const std::vector<std::string> nov = tax::Dre856Values(f, bank, "ACME", "", D(2025, 11, 15));
    // Elements 7 to 9 hold one mark at most: February marks the first, May the second, September
    // the third, and November none. Element 10 is the last day of the quarter in both dates tried,
    // June 30 and December 31.
    EXPECT_EQ(nov[7] + nov[8] + nov[9], "");
    EXPECT_EQ(nov[10], "12/31/2025");
    EXPECT_EQ(tax::Dre856Values(f, bank, "", "", D(2025, 2, 1))[7], "XX");
    EXPECT_EQ(tax::Dre856Values(f, bank, "", "", D(2025, 9, 30))[9], "XX");

    f.unclearedChecks = C("1469.50");  // 60 + 250 - 1,469.50
    const std::vector<std::string> neg = tax::Dre856Values(f, bank, "", "", D(2025, 5, 15));
    EXPECT_EQ(neg[17], "-1,159.50");
    // Both balance records must carry the same text, also when it is negative.
    EXPECT_EQ(neg[18], neg[17]);
    EXPECT_EQ(tax::Format856Amount(C("-1234.5")), "-1,234.50");
    // Amounts are shown with two decimals, so the third decimal is dropped here: 567.891 becomes
    // 567.89.
    EXPECT_EQ(tax::Format856Amount(C("1234567.891")), "1,234,567.89");
    EXPECT_EQ(tax::Format856Amount(C("0")), "0.00");
}

TEST_F(Dre856Test, SetFieldKeepsEveryCharacter)
{
    HeldTable held(*data, data->tblWpTable);
    tax::Set856Field(data->tblWpTable, 2, "O'HARA \"Trust\" Co!");
    tax::Set856Field(data->tblWpTable, 3, std::string(75, 'x'));
    const std::vector<std::string> values = core::MergeValues(data->tblWpTable);
    // Records count from one and the vector from zero, so record 2 is read back at index 1.
    EXPECT_EQ(values[1], "O'HARA \"Trust\" Co!");
    // Of the 75 characters written, 70 come back: longer text is cut without an error.
    EXPECT_EQ(values[2], std::string(70, 'x'));
}

} // namespace
