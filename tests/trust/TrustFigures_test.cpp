// The figures the trust reports take from code, worked by hand: the beginning balance of an
// account (every pool code, transfers included) and of a vendor in it, and the account balances
// of the trust accounts and of the servicing account, with both range ends inclusive.
#include "TrustFixture.h"
#include "trust/TrustFigures.h"

#include "core/DataMod.h"
#include "xbase/Table.h"

#include <filesystem>

using base::Currency;
using base::Date;

namespace {

Date D(int m, int d) { return Date::fromYmd(2026, m, d); }

class TrustFigures : public trusttest::TrustTest {
protected:
    void row(const std::string& trust, const std::string& date, const std::string& dep, const std::string& chk,
             const std::string& code = "D", const std::string& pool = {}, const std::string& vendor = {})
    {
        folder.addRow("TRUST1", {{"TRUST_NAME", trust},
                                 {"POOL_NUM", pool},
                                 {"REC_DATE", date},
                                 {"DEP_AMOUNT", dep},
                                 {"CHK_AMOUNT", chk},
                                 {"CODE", code},
                                 {"VENDOR_NUM", vendor}});
    }
    // The daily cash example: 500 in on 01/02, 200 out on 01/05, a transfer on 01/07, 100 in
    // on 01/10.
    void dailyCash()
    {
        row("T1", "20260102", "500.00", "0");
        row("T1", "20260105", "0", "200.00", "C");
        row("T1", "20260107", "300.00", "300.00", "TR");
        row("T1", "20260110", "100.00", "0");
        row("T2", "20260101", "9999.00", "0");  // another account
    }
    static std::string money(Currency c) { return c.toString(2); }
};

TEST_F(TrustFigures, TheBeginningBalanceSumsEveryEarlierRowOfTheAccount)
{
    dailyCash();
    EXPECT_EQ(trust::PlainNumber(trust::BeginningBalance(*data, "T1", D(1, 10))), "300");
    EXPECT_EQ(trust::PlainNumber(trust::BeginningBalance(*data, "t1 ", D(1, 10))), "300");  // as the view key
    EXPECT_EQ(trust::PlainNumber(trust::BeginningBalance(*data, "T1", D(1, 2))), "0");
    EXPECT_EQ(trust::PlainNumber(trust::BeginningBalance(*data, "T1", D(2, 1))), "400");
    // A row under a second pool code is a row of the account all the same.
    row("T1", "20260103", "50.00", "0", "D", "P2");
    EXPECT_EQ(trust::PlainNumber(trust::BeginningBalance(*data, "T1", D(1, 10))), "350");
}

TEST_F(TrustFigures, AVendorsBeginningBalanceTakesItsOwnRowsOnly)
{
    row("T1", "20260102", "500.00", "0", "I", {}, "V1");
    row("T1", "20260103", "0", "120.25", "C", "P2", "V1");
    row("T1", "20260104", "70.00", "0", "I", {}, "V2");
    row("T1", "20260110", "10.00", "0", "I", {}, "V1");  // on the from date: not before it
    row("T2", "20260101", "1.00", "0", "I", {}, "V1");
    EXPECT_EQ(money(trust::BeginningBalance(*data, "T1", D(1, 10), std::string("V1"))), "379.75");
    EXPECT_EQ(money(trust::BeginningBalance(*data, "T1", D(1, 10), std::string("V2"))), "70.00");
    EXPECT_EQ(money(trust::BeginningBalance(*data, "T1", D(1, 10), std::string("V3"))), "0.00");
}

TEST_F(TrustFigures, PlainNumbersDropTrailingZerosOnly)
{
    for (auto [in, out] : std::vector<std::pair<const char*, const char*>>{
             {"300", "300"}, {"12.5", "12.5"}, {"-0.0001", "-0.0001"}, {"0", "0"}, {"1234567.89", "1234567.89"}})
        EXPECT_EQ(trust::PlainNumber(Currency::parse(in)), out) << in;
}

TEST_F(TrustFigures, AccountBalancesOfTrustAndServicingAccounts)
{
    folder.addRow("BANKTRST", {{"TRUST_NAME", "T1"}});
    folder.addRow("BANKTRST", {{"TRUST_NAME", "SERVACCT"}});
    folder.addRow("BANKTRST", {{"TRUST_NAME", "EMPTY"}});
    row("T1", "20260131", "1000.00", "0");            // the last day before the range
    row("T1", "20260201", "200.00", "0", "D", "P2");  // the first day of it
    row("T1", "20260215", "0", "50.00", "C");
    row("T1", "20260220", "300.00", "300.00", "TR");  // a transfer of the range counts nowhere
    row("T1", "20260228", "10.00", "0");              // the to date counts
    row("T1", "20260301", "7.00", "3.00");            // the day after does not
    auto serv = [&](const char* date, const char* amount, const char* prinOwed = "0") {
        folder.addRow("SERVFILE", {{"ACCOUNT", "A1"}, {"DEP_DATE", date}, {"AMT_REC", amount}, {"PRIN_OWED", prinOwed}});
    };
    serv("20260110", "2000.00");
    serv("20260205", "500.00");
    serv("20260210", "-100.00");
    serv("20260211", "999.00", "540");
    serv("20260301", "44.00");
    folder.addRow("CHK_HIST", {{"ACCOUNT", "A1"}, {"TOTAL_CHK", "700.00"}, {"CHK_DATE", "20260115"}});
    folder.addRow("CHK_HIST", {{"ACCOUNT", "A1"}, {"TOTAL_CHK", "300.00"}, {"CHK_DATE", "20260228"}});
    folder.addRow("CHK_HIST", {{"ACCOUNT", "A1"}, {"TOTAL_CHK", "55.00"}, {"CHK_DATE", "20260301"}});

    int steps = 0;
    const auto rows = trust::AccountBalances(*data, D(2, 1), D(2, 28), [&] { ++steps; });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "T1");
    EXPECT_EQ(money(rows[0].opening), "1000.00");
    EXPECT_EQ(money(rows[0].in), "210.00");
    EXPECT_EQ(money(rows[0].out), "50.00");
    EXPECT_EQ(money(rows[0].ending()), "1160.00");
    EXPECT_EQ(rows[1].name, "SERVACCT");
    EXPECT_EQ(money(rows[1].opening), "1300.00");
    EXPECT_EQ(money(rows[1].in), "500.00");
    EXPECT_EQ(money(rows[1].out), "400.00");
    EXPECT_EQ(money(rows[2].opening + rows[2].in + rows[2].out), "0.00");
    EXPECT_EQ(steps, 1 + 2 + 2);  // the start, two trust accounts, the servicing account's two passes

    // The same figures in the user's work table; a second build replaces the first.
    data->UserFolder = folder.file("USERS/ADMIN");
    std::filesystem::create_directories(data->UserFolder);
    std::filesystem::copy_file(folder.file("TRPT_GEN.DBF"), data->UserFolder + "/TRPT_GEN.DBF");
    trust::BuildAccountBalances(*data, D(2, 1), D(2, 28));
    trust::BuildAccountBalances(*data, D(2, 1), D(2, 28));
    xbase::Table gen(data->UserFolder + "/TRPT_GEN.DBF");
    gen.open(xbase::OpenMode::ReadOnly);
    std::vector<std::string> written;
    for (gen.first(); !gen.eof(); gen.next())
        written.push_back(gen.asString("C_FLD1") + " " + money(gen.asCurrency("N_FLD1")) + " " +
                          money(gen.asCurrency("N_FLD2")) + " " + money(gen.asCurrency("N_FLD3")));
    EXPECT_EQ(written, (std::vector<std::string>{"T1 1000.00 210.00 50.00", "SERVACCT 1300.00 500.00 400.00",
                                                 "EMPTY 0.00 0.00 0.00"}));
}

TEST_F(TrustFigures, AWindowsViewOfTheRegisterSurvivesTheWalk)
{
    dailyCash();
    HeldTable held(*data, data->tblTrust1);
    xbase::Table& t = data->tblTrust1;
    t.setFilter("CODE = 'C'");
    t.first();
    const std::string before = t.asString("REC_DATE");
    EXPECT_EQ(money(trust::BeginningBalance(*data, "T1", D(2, 1))), "400.00");
    EXPECT_EQ(t.filter(), "CODE = 'C'");
    EXPECT_EQ(t.asString("REC_DATE"), before);
    t.setFilter("");
}

} // namespace
