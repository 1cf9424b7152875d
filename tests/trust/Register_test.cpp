// The register's computation on a fixture folder: the view of one account as a key range (its
// own rows only, in date order, whatever its name or pool code holds), the review's filter over
// it (defaults, bounds, an account alone, values that are no date or number, quotes kept
// literal), the key of an entry's longer description, and the impound deposit of a posted
// payment in the impound account's view.
#include "TrustFixture.h"
#include "trust/Register.h"

#include "core/DataMod.h"

using rectest::K;

namespace {

class Register : public trusttest::TrustTest {
protected:
    void entry(const std::string& trust, const std::string& pool, const std::string& date, const std::string& account,
               const std::string& check = "0", const std::string& desc = {})
    {
        folder.addRow("TRUST1", {{"TRUST_NAME", trust},
                                 {"POOL_NUM", pool},
                                 {"REC_DATE", date},
                                 {"ACCOUNT", account},
                                 {"CHK_NUM", check},
                                 {"DESC", desc.empty() ? account + "@" + date : desc}});
    }
    // The DESC of every row the account's view shows under the filter, in view order.
    std::vector<std::string> view(const trust::TrustAccountRow& account, const std::string& filter = {})
    {
        HeldTable held(*data, data->tblTrust1);
        xbase::Table& t = data->tblTrust1;
        trust::ShowAccount(t, account);
        t.setFilter(filter);
        std::vector<std::string> rows;
        for (t.first(); !t.eof(); t.next())
            rows.push_back(t.asString("DESC"));
        t.setFilter("");
        t.cancelRange();
        return rows;
    }
    std::string filterOf(const trust::RegisterFilter& f)
    {
        std::string why;
        const auto e = trust::RegisterFilterExpression(f, &why);
        EXPECT_TRUE(e.has_value()) << why;
        return e.value_or("");
    }
};

TEST_F(Register, AnAccountsViewHoldsItsOwnRowsInDateOrder)
{
    entry("TR2", "", "20260305", "B");
    entry("TR2", "", "20260101", "A");
    entry("TR22", "", "20260102", "X");     // a longer name is another account
    entry("TR2", "P1", "20260103", "Y");    // so is the same name under a pool code
    entry("O'K", "P1", "20260104", "Q");    // a quote in a name is part of the key, nothing more
    entry("OTHER", "", "20260104", "Z");
    EXPECT_EQ(view({"TR2", "", ""}), (std::vector<std::string>{"A@20260101", "B@20260305"}));
    EXPECT_EQ(view({"TR2", "P1", ""}), (std::vector<std::string>{"Y@20260103"}));
    EXPECT_EQ(view({"O'K", "P1", ""}), (std::vector<std::string>{"Q@20260104"}));
}

TEST_F(Register, TheFilterNarrowsTheViewByDateCheckAndAccount)
{
    entry("TR2", "", "20251231", "A1", "5", "last year");
    entry("TR2", "", "20260110", "A1", "1500000", "big check");
    entry("TR2", "", "20260111", "B2", "7", "other loan");
    entry("TR2", "", "20260112", "", "0", "no loan");
    entry("TR2", "", "20260113", "A'1", "8", "quoted loan");
    const trust::TrustAccountRow tr2{"TR2", "", ""};

    trust::RegisterFilter f = trust::DefaultRegisterFilter(base::Date::fromYmd(2026, 6, 30));
    EXPECT_EQ(f.fromDate, "01/01/2026");
    EXPECT_EQ(f.toDate, "06/30/2026");
    EXPECT_EQ(f.toCheck, "9999999999");
    EXPECT_EQ(view(tr2, filterOf(f)),
              (std::vector<std::string>{"big check", "other loan", "no loan", "quoted loan"}))
        << "a check numbered from 1,000,000 on stays in the default filter";

    struct Case {
        const char* what;
        trust::RegisterFilter filter;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"a from-account alone is that account", {"", "", "", "", "A1", ""}, {"last year", "big check"}},
        {"both accounts empty: every account", {"01/11/2026", "", "", "", "", ""}, {"other loan", "no loan", "quoted loan"}},
        {"check numbers compare as numbers", {"", "", "6", "8", "", ""}, {"other loan", "quoted loan"}},
        {"a to-date before the from-date shows nothing", {"02/01/2026", "01/01/2026", "", "", "", ""}, {}},
        {"a quote in an account is part of the value", {"", "", "", "", "A'1", ""}, {"quoted loan"}},
        {"an account that tries to end its literal is only a value", {"", "", "", "", "A1' OR 'x'='x", ""}, {}},
        {"an empty date box sets no condition", {"  /  /    ", "", "", "", "B2", ""}, {"other loan"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view(tr2, filterOf(c.filter)), c.rows) << c.what;

    // Values that are no date or number are refused with a message naming them.
    std::string why;
    EXPECT_FALSE(trust::RegisterFilterExpression({"13/45/2026", "", "", "", "", ""}, &why));
    EXPECT_NE(why.find("13/45/2026"), std::string::npos) << why;
    EXPECT_FALSE(trust::RegisterFilterExpression({"", "", "1 OR 1=1", "", "", ""}, &why));
    EXPECT_NE(why.find("1 OR 1=1"), std::string::npos) << why;
    EXPECT_FALSE(trust::RegisterFilterExpression({"", "", "", "12345678901", "", ""}, &why));
}

TEST_F(Register, EveryEntryOfALoanGetsANoteKeyOfItsOwn)
{
    HeldTable notes(*data, data->tblNotes);
    EXPECT_EQ(trust::NewTrustNoteKey(*data, data->tblNotes, "L1"), "TR000001");
    // The first entry kept its number without writing a note.
    folder.addRow("TRUST1", {{"TRUST_NAME", "TR2"}, {"ACCOUNT", "L1"}, {"NOTE_CTR", "TR000001"}});
    EXPECT_EQ(trust::NewTrustNoteKey(*data, data->tblNotes, "L1"), "TR000002");
    EXPECT_EQ(trust::NewTrustNoteKey(*data, data->tblNotes, "L2"), "TR000001") << "each loan counts on its own";
    // Notes with higher numbers count too.
    folder.addRow("NOTES", {{"ACCOUNT", "L1"}, {"CODE", "TR000007"}});
    data->tblNotes.refresh();
    EXPECT_EQ(trust::NewTrustNoteKey(*data, data->tblNotes, "L1"), "TR000008");
}

TEST_F(Register, APostedImpoundDepositShowsInTheImpoundAccountsView)
{
    folder.setCompany({{"IMP_ACCT", "IMPOUND"}, {"IMP_VENDOR", "V1"}});
    folder.addRow("BANKTRST", {{"TRUST_NAME", "IMPOUND"}, {"POOL_NUM", "P7"}});
    folder.addRow("VENDOR", {{"VEND_NUM", "V1"},
                             {"VEND_NAME", "County Tax"},
                             {"VEND_STR", "1 Main St"},
                             {"VEND_ADDR2", "Suite 2"},
                             {"VEND_CTY", "Fresno"},
                             {"VEND_ST", "CA"},
                             {"VEND_ZIP", "93701"}});
    folder.addRow("VENDOR", {{"VEND_NUM", "V10"}, {"VEND_NAME", "Not this one"}});
    const base::Date received = base::Date::fromYmd(2026, 3, 15);
    EXPECT_TRUE(trust::PostImpoundDeposit(*data, {"L1", received, "V1", base::Currency::parse("125.50")}));
    EXPECT_FALSE(trust::PostImpoundDeposit(*data, {"L1", received, "V2", base::Currency::parse("10")}))
        << "another vendor's impound is no deposit of the impound account";
    EXPECT_FALSE(trust::PostImpoundDeposit(*data, {"L1", received, "V1", {}}));
    ASSERT_EQ(folder.column("TRUST1", "ACCOUNT").size(), 1u);

    EXPECT_EQ(view({"IMPOUND", "P7", ""}), (std::vector<std::string>{"Monthly Impounds"}));
    HeldTable held(*data, data->tblTrust1);
    xbase::Table& t = data->tblTrust1;
    t.first();
    EXPECT_EQ(t.asString("TRUST_NAME"), "IMPOUND");
    EXPECT_EQ(t.asString("POOL_NUM"), "P7");
    EXPECT_EQ(t.asDate("REC_DATE"), received);
    EXPECT_TRUE(t.asDate("DEP_DATE").isBlank()) << "no deposit made at the bank counter";
    EXPECT_EQ(t.asString("ACCOUNT"), "L1");
    EXPECT_EQ(t.asString("VENDOR_NUM"), "V1");
    EXPECT_EQ(t.asCurrency("DEP_AMOUNT"), base::Currency::parse("125.50"));
    EXPECT_EQ(t.asString("CODE"), "I");
    EXPECT_EQ(t.asString("PAID_TO"), "County Tax");
    EXPECT_EQ(t.asString("ADDRESS"), "1 Main St");
    EXPECT_EQ(t.asString("ADDRESS2"), "Suite 2");
    EXPECT_EQ(t.asString("CITY_ST"), "Fresno, CA 93701");

    data->CompanyAccount = "KESTRAVIN";
    EXPECT_TRUE(trust::PostImpoundDeposit(*data, {"L2", received, "V1", base::Currency::parse("1")}));
    EXPECT_EQ(view({"IMPOUND", "P7", ""}), (std::vector<std::string>{"Monthly Impounds", "Cash back bonus"}));
}

} // namespace
