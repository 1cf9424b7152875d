// The borrower debits as the export reads them from PROPERTY, LOAN and BORROWER: only loans
// collected by ACH and not suspended, with both rows, due in the range.
#include "servicing/AchRows.h"

#include "ServicingFixture.h"
#include "xbase/Table.h"

#include <sstream>

namespace {

class AchLoansTest : public servtest::ServicingTest {
protected:
    void loan(const char* account, const char* ach, const char* skip, const char* aba, bool withBorrower = true)
    {
        folder.addRow("PROPERTY", {{"ACCOUNT", account}, {"B_BK_ACH", ach}, {"B_BK_SKIP", skip}, {"B_BK_ABA", aba},
                                   {"B_BK_ACCT", "1 2 3"}, {"B_BK_TCODE", "27"}});
        folder.addRow("LOAN", {{"ACCOUNT", account}, {"PER_PERIOD", "Monthly"}, {"BALLON_DAY", "20300101"},
                               {"NEXT_PMT", "20240305"}, {"DATE_PMT_1", "20230105"}, {"PAYMENT", "1000"},
                               {"DRE_IMP_MO", "150"}, {"BORR_FEE", "5"}, {"REM_BAL", "90000"}});
        if (withBorrower)
            folder.addRow("BORROWER", {{"ACCOUNT", account}, {"L_NAME", "SMITH"}, {"F_NAME", "JO"},
                                       {"SS_NUM", "111-22-3333"}});
    }
};

TEST_F(AchLoansTest, LoansCollectedByAchAreReadAndOnlyThoseThatCanBeDebitedAreDue)
{
    loan("1002", "T", "F", "222000037");
    loan("1001", "T", "F", "222000037");
    loan("1003", "T", "T", "222000037");   // suspended
    loan("1004", "F", "F", "222000037");   // not collected by ACH
    loan("1005", "T", "F", "");            // no routing number
    loan("1006", "T", "F", "222000037", false);  // no borrower row
    xbase::Table property(folder.file("PROPERTY.DBF")), loans(folder.file("LOAN.DBF")),
        borrower(folder.file("BORROWER.DBF"));
    for (xbase::Table* t : {&property, &loans, &borrower}) {
        t->open();
        t->setIndexTag("account");
    }
    const auto read = servicing::ReadAchLoans(property, loans, borrower);
    // Every loan collected by ACH, those that cannot be debited with the reason the list gives.
    std::ostringstream reasons;
    for (const auto& l : read)
        reasons << l.account << ' '
                << servicing::BorrowerSkipReason(l, base::Date::fromYmd(2024, 3, 1), base::Date::fromYmd(2024, 4, 30))
                << ';';
    EXPECT_EQ(reasons.str(), "1001 ;1002 ;1003 marked to skip ACH;1005 no bank routing #;"
                             "1006 no loan or borrower record;");
    EXPECT_EQ(read[0].periodsPerYear, 12);
    const auto debits = servicing::BorrowerDebits(read, base::Date::fromYmd(2024, 3, 1), base::Date::fromYmd(2024, 4, 30));
    std::ostringstream got;
    for (const auto& d : debits)
        got << d.due.toDbf() << ' ' << d.entry.key << ' ' << d.entry.amount.toString() << ' ' << d.entry.name << ';';
    EXPECT_EQ(got.str(), "20240305 1001 1155.00 SMITHJO;20240305 1002 1155.00 SMITHJO;"
                         "20240405 1001 1155.00 SMITHJO;20240405 1002 1155.00 SMITHJO;");
}

} // namespace
