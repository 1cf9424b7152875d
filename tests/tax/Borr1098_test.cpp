// The borrower 1098: who is reported and with which interest, points and principal, the file
// the dialog writes (read back by the outside checker), and the listing and statements printed
// from the same payee routine.
#include "core/Placeholders.h"
#include "tax/Borr1098.h"
#include "tax/Serv1098.h"
#include "tax/TaxFixture.h"
#include "tax/Windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gmock/gmock.h>

#include <algorithm>

using namespace taxtest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Gives each test a company and four borrowers: 1001 and 1002 are reportable for 2024, while 1003
// and 1004 are left out. Tests add rows of their own, then mostly drive the real dialog through
// RunFiling or Printed and compare the file or the preview text. Many expected counts and totals
// start from these four, so a changed amount here shifts results in several tests.
class Borr1098Test : public TaxTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the company and the borrowers are written into
        // its folder.
        TaxTest::SetUp();
        SetCompany();
        AddBorrowers();
    }

    void Borrower(const char* account, qvtest::FieldValues more) const
    {
        more.insert(more.begin(), {"ACCOUNT", account});
        folder.addRow("BORROWER", more);
    }
    // The dates are yyyymmdd strings, and the reporting year is judged by them: 20231228 and
    // 20250102 fall outside 2024.
    void Payment(const char* account, int n, const char* date, qvtest::FieldValues more) const
    {
        more.insert(more.begin(), {{"ACCOUNT", account}, {"PMT_NUM", std::to_string(n)}, {"DATE_REC", date}});
        folder.addRow("SERVFILE", more);
    }

    void AddBorrowers() const
    {
        Borrower("1001", {{"L_NAME", "Doe"}, {"F_NAME", "Jane"}, {"M_NAME", "Q"}, {"SS_NUM", "123-45-6789"},
                          {"PRES_STRET", "12 Oak St"}, {"PRES_ADD2", "Apt 3"}, {"PRES_CITY", "Davis"},
                          {"PRES_ST", "CA"}, {"PRES_ZIP", "95616"}, {"PROP_STRET", "40 Vine Ave"},
                          {"PROP_CITY", "Woodland"}, {"PROP_ST", "CA"}, {"PROP_ZIP", "95695"}});
        folder.addRow("LOAN", {{"ACCOUNT", "1001"}, {"DATE_FUND", "20220315"}, {"LOANAMT", "200000"}});
        // Payments 1 and 5 lie just outside 2024 on either side. Were payment 1 counted, the
        // interest would grow by 400 and the principal would be 181,000 instead of 180,000, the
        // old balance of the first payment in the year.
        Payment("1001", 1, "20231228", {{"INTEREST", "400"}, {"OLD_BAL", "181000"}});
        Payment("1001", 2, "20240103",
                {{"INTEREST", "500"}, {"NOTESEL_AC", "50"}, {"LATE_FEES", "25"}, {"OLD_BAL", "180000"}});
        // OTHER_I counts as interest here, where LATE_OWED is 1, but not in payment 4, where it is
        // 2. The year's interest is therefore (500 - 50) + (450 + 100) + 420 = 1,420, or 1,445
        // with the late fee of 25. OTHER_B with PRIN_OWED 1 gives the points, 30.
        Payment("1001", 3, "20240701",
                {{"INTEREST", "450"}, {"OTHER_I", "100"}, {"LATE_OWED", "1"}, {"OTHER_B", "30"}, {"PRIN_OWED", "1"},
                 {"OLD_BAL", "179000"}});
        Payment("1001", 4, "20241230", {{"INTEREST", "420"}, {"OTHER_I", "80"}, {"LATE_OWED", "2"}, {"OLD_BAL", "178000"}});
        Payment("1001", 5, "20250102", {{"INTEREST", "410"}, {"OLD_BAL", "177000"}});

        // The property repeats the mailing address in other letter case, which must still count as
        // the same address. The second name fills the second payee name line.
        Borrower("1002", {{"L_NAME", "Roe"}, {"F_NAME", "Rick"}, {"SL_NAME", "Roe"}, {"SF_NAME", "Rita"},
                          {"SS_NUM", "234-56-7890"}, {"PRES_STRET", "5 Elm Rd"}, {"PRES_CITY", "Davis"},
                          {"PRES_ST", "CA"}, {"PRES_ZIP", "95616-1234"}, {"PROP_STRET", "5 ELM RD"},
                          {"PROP_CITY", "Davis"}, {"PROP_ST", "CA"}, {"PROP_ZIP", "95616-1234"}});
        folder.addRow("LOAN", {{"ACCOUNT", "1002"}, {"DATE_FUND", "20210610"}, {"LOANAMT", "60000"}});
        Payment("1002", 1, "20240301",
                {{"INTEREST", "200"}, {"OTHER_B", "-40"}, {"PRIN_OWED", "1"}, {"OLD_BAL", "50000"}});

        // Interest all passed on to a note buyer.
        Borrower("1003", {{"L_NAME", "Poe"}, {"SS_NUM", "345-67-8901"}});
        // 300 - 300 leaves no interest to report, so 1003 appears in neither the file nor the
        // listing.
        Payment("1003", 1, "20240301", {{"INTEREST", "300"}, {"NOTESEL_AC", "300"}, {"OLD_BAL", "40000"}});
        // Excluded by the user.
        Borrower("1004", {{"L_NAME", "Low"}, {"SS_NUM", "456-78-9012"}, {"NO_M1098", "T"}});
        // The interest of 700 would qualify on its own; the NO_M1098 flag alone keeps 1004 out.
        Payment("1004", 1, "20240301", {{"INTEREST", "700"}, {"OLD_BAL", "90000"}});
    }

    // Runs the dialog's electronic filing for 2024.
    bool RunFiling(bool inclLate, const std::function<int(TdlgReplacement&)>& answer)
    {
        // The tests read the returned value as whether the filing options window was shown. The
        // answer callback acts on that window and gives its modal result.
        return AnswerFiling(
            [&] {
                TDlgBorr1098 dlg;
                dlg.RptYear->setText(QStringLiteral("2024"));
                // The selection index decides what OK does: 0 prints the listing, 1 the forms, and
                // 2 writes the file.
                dlg.cbxSelection->setCurrentIndex(2);
                dlg.ckbxInclLate->setChecked(inclLate);
                dlg.OKBtn->click();
                // The result is copied out here because the dialog is destroyed when this lambda
                // ends.
                result = dlg.modalResult();
            },
            answer);
    }
    int result = ui::mrNone;  // the dialog's modal result after the last run
    std::string filePath() const { return data->UserFolder + "/IRSTAX.001"; }

    // The listing or the forms of 2024, as the preview shows them.
    std::string Printed(int choice, bool inclLate = true)
    {
        // Earlier previews are closed first, so that ShownText() cannot pick up the output of a
        // previous run.
        ClosePreviews();
        TDlgBorr1098 dlg;
        dlg.RptYear->setText(QStringLiteral("2024"));
        dlg.cbxSelection->setCurrentIndex(choice);
        dlg.ckbxInclLate->setChecked(inclLate);
        dlg.OKBtn->click();
        result = dlg.modalResult();
        settle();
        return ShownText();
    }
};

// Checks the whole file field by field. The positions passed to At() count from 1 and include both
// ends, so 55 to 66 is a field of 12 characters.
TEST_F(Borr1098Test, TheFileOf2024HoldsTheTwoReportedBorrowersWithTheirPart)
{
    folder.setCompany({{"IRS_CFSF", "T"}});  // combined filing has no part in a 1098
    const bool shown = RunFiling(false, [](TdlgReplacement& r) {
        EXPECT_EQ(r.windowTitle(), QStringLiteral("Borrower 1098"));
        EXPECT_EQ(r.edtFName->text(), QStringLiteral("IRSTAX.001"));
        return ui::mrOk;
    });
    ASSERT_TRUE(shown);
    const std::string file = ReadAll(filePath());
    // The records are 750 characters each: T, A, one B per borrower, C and F. The size is asserted
    // before any record is cut out, because the later positions depend on it.
    ASSERT_EQ(file.size(), 6u * 750);
    EXPECT_EQ(P1220Check(filePath(), "1098"), "");
    std::string types;
    for (int n = 1; n <= 6; ++n)
        types += Record(file, n)[0];
    EXPECT_EQ(types, "TABBCF");
    const std::string a = Record(file, 2), b1 = Record(file, 3), b2 = Record(file, 4), c = Record(file, 5);
    EXPECT_EQ(At(a, 6, 6), " ");
    EXPECT_EQ(At(a, 26, 27), "3 ");
    // The codes name the amount fields in use. In a B record amount n starts at 55 + 12 * (n - 1),
    // so amount 6 starts at 115; in the C record the fields are 18 wide and start at 16, which
    // puts amount 6 at 106.
    EXPECT_EQ(At(a, 28, 45), "1236" + std::string(14, ' '));

    // Four characters of the surname, padded with a space, are followed by the ID type 2 and the
    // nine digits of the SSN.
    EXPECT_EQ(At(b1, 7, 20), "DOE 2123456789");
    EXPECT_EQ(At(b1, 21, 24), "1001");
    // Amounts are zero-filled cents: 1,420.00 becomes 000000142000. The late fee of 25 is missing
    // because this run excludes late fees.
    EXPECT_EQ(At(b1, 55, 66), "000000142000");
    EXPECT_EQ(At(b1, 67, 78), "000000003000");
    EXPECT_EQ(At(b1, 115, 126), "000018000000");
    EXPECT_EQ(At(b1, 288, 327), "DOE JANE Q" + std::string(30, ' '));
    EXPECT_EQ(At(b1, 368, 407), "12 OAK ST APT 3" + std::string(25, ' '));
    // The city takes 40 characters, the state 2 and the ZIP 9, so a five-digit ZIP is followed by
    // four spaces.
    EXPECT_EQ(At(b1, 448, 498), "DAVIS" + std::string(35, ' ') + "CA95616    ");
    EXPECT_EQ(At(b1, 544, 551), "20220315");
    // A blank here means that the property differs from the mailing address, so the address is
    // written out from 553. Borrower 1002 has a 1 in this place and blanks there.
    EXPECT_EQ(At(b1, 552, 552), " ");
    EXPECT_EQ(At(b1, 553, 591), "40 VINE AVE WOODLAND CA 95695" + std::string(10, ' '));
    // The property count stays blank for a loan on a single property; the cross-collateral test
    // expects 0003 in the same place.
    EXPECT_EQ(At(b1, 670, 673), "    ");
    EXPECT_EQ(At(b1, 723, 730), std::string(8, ' '));

    // A negative commission total gives no points; the property is the mailing address.
    EXPECT_EQ(At(b2, 55, 66), "000000020000");
    // The -40 is raised to zero and does not reduce the total: the points in the C record stay at
    // the 30.00 of 1001.
    EXPECT_EQ(At(b2, 67, 78), "000000000000");
    EXPECT_EQ(At(b2, 115, 126), "000005000000");
    EXPECT_EQ(At(b2, 288, 367), "ROE RICK" + std::string(32, ' ') + "ROE RITA" + std::string(32, ' '));
    EXPECT_EQ(At(b2, 544, 553), "202106101 ");
    EXPECT_EQ(At(b2, 553, 591), std::string(39, ' '));

    EXPECT_EQ(At(c, 2, 9), "00000002");
    // The totals add up both borrowers: 1,420 + 200 = 1,620 interest, 30 + 0 points and 180,000 +
    // 50,000 = 230,000 principal.
    EXPECT_EQ(At(c, 16, 33), "000000000000162000");
    EXPECT_EQ(At(c, 34, 51), "000000000000003000");
    EXPECT_EQ(At(c, 106, 123), "000000000023000000");
    EXPECT_EQ(At(Record(file, 1), 296, 303), "00000002");
    EXPECT_EQ(data->CurAccount, "1004");  // the last borrower examined

    const std::string sheet = ShownText();
    EXPECT_THAT(sheet, HasSubstr("1098"));
    EXPECT_THAT(sheet, HasSubstr("00000002"));
    EXPECT_THAT(sheet, HasSubstr("March 31"));
}

// A Canadian province makes the address foreign: position 287 holds a 1, and city, province,
// postal code and country run together as one text instead of filling separate fields. The SSN
// keeps ID type 2.
TEST_F(Borr1098Test, ABorrowerInVancouverIsFiledAsForeignWithHerSsn)
{
    Borrower("1009", {{"L_NAME", "Lee"}, {"F_NAME", "Mei"}, {"SS_NUM", "345-67-8902"}, {"PRES_STRET", "800 Robson St"},
                      {"PRES_CITY", "Vancouver"}, {"PRES_ST", "BC"}, {"PRES_ZIP", "V6B 1A1"}});
    Payment("1009", 1, "20240301", {{"INTEREST", "900"}, {"OLD_BAL", "120000"}});
    RunFiling(false, [](TdlgReplacement&) { return ui::mrOk; });
    const std::string file = ReadAll(filePath());
    // Seven records now, since 1009 adds a B record. It follows 1001 and 1002 and is therefore
    // record 5.
    ASSERT_EQ(file.size(), 7u * 750);
    EXPECT_EQ(P1220Check(filePath(), "1098"), "");
    const std::string b = Record(file, 5);
    EXPECT_EQ(At(b, 11, 24), "23456789021009");
    EXPECT_EQ(At(b, 287, 327), "1LEE MEI" + std::string(33, ' '));
    EXPECT_EQ(At(b, 368, 407), "800 ROBSON ST" + std::string(27, ' '));
    EXPECT_EQ(At(b, 448, 499), "VANCOUVER BC V6B 1A1 CANADA" + std::string(25, ' '));
    // The first borrower of the same file has a US address and keeps the flag blank, so the flag
    // is set per payee.
    EXPECT_EQ(At(Record(file, 3), 287, 287), " ");

    const std::string form = Printed(1, false);
    EXPECT_THAT(form, HasSubstr("Vancouver, BC V6B 1A1 CANADA"));
}

// Filing is all or nothing: five faulty payees stop the file, although 1001 and 1002 could be
// filed. Each faulty payee is named once with one reason; 1010 also lacks a ZIP, but only its
// state is mentioned.
TEST_F(Borr1098Test, EveryPayeeThatCannotBeFiledIsNamedInOneRefusal)
{
    // Builds a borrower that lacks nothing by itself, so that each call brings in just one defect
    // through its arguments.
    auto complete = [this](const char* account, const char* last, const char* first, const char* street,
                           const char* oldBal) {
        Borrower(account, {{"L_NAME", last}, {"F_NAME", first}, {"SS_NUM", "567-89-0124"}, {"PRES_STRET", street},
                           {"PRES_CITY", "Davis"}, {"PRES_ST", "CA"}, {"PRES_ZIP", "95616"}});
        Payment(account, 1, "20240301", {{"INTEREST", "100"}, {"OLD_BAL", oldBal}});
    };
    complete("1006", "", "", "7 Elm Rd", "1000");
    complete("1007", "Gray", "Tom", "", "1000");
    complete("1008", "Neg", "Ned", "8 Elm Rd", "-500");
    // An unknown state, and a US address without its ZIP.
    Borrower("1010", {{"L_NAME", "Far"}, {"PRES_STRET", "1 Rue"}, {"PRES_CITY", "Paris"}, {"PRES_ST", "FR"}});
    Payment("1010", 1, "20240301", {{"INTEREST", "100"}});
    Borrower("1011", {{"L_NAME", "Zed"}, {"PRES_STRET", "2 Oak"}, {"PRES_CITY", "Davis"}, {"PRES_ST", "CA"}});
    Payment("1011", 1, "20240301", {{"INTEREST", "100"}});
    // Tolerance lets the refusal arrive unscripted and still be recorded, so its full text can be
    // compared below. It is switched off again straight afterwards so that later messages fail the
    // test.
    qvtest::prompts().tolerateMessages(true);
    EXPECT_TRUE(RunFiling(false, [](TdlgReplacement&) { return ui::mrOk; }));
    qvtest::prompts().tolerateMessages(false);
    std::vector<std::string> errors;
    for (const auto& r : qvtest::prompts().records())
        if (r.kind == qvtest::ScriptedPrompt::Kind::Error)
            errors.push_back(r.text);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "The file was not written: 5 payees cannot be filed. Please correct them and run the file "
                         "again.\n"
                         "1006 (no name): first payee name line (288-327) is blank\n"
                         "1007 Gray Tom: payee mailing address (368-407) is blank\n"
                         "1008 Neg Ned: payment amount 6 (115-126) is below zero (-500.00), which cannot be filed\n"
                         "1010 Far: payee state (488-489) \"FR\" is neither a US state nor a Canadian province\n"
                         "1011 Zed: payee ZIP (490-498) is blank");
    EXPECT_FALSE(std::filesystem::exists(filePath()));
    // The folder is searched for any name containing IRSTAX, so a partly written file under a
    // longer name would be noticed too.
    for (const auto& e : std::filesystem::directory_iterator(data->UserFolder))
        EXPECT_EQ(e.path().filename().string().find("IRSTAX"), std::string::npos) << e.path();
    EXPECT_EQ(ShownPreview(), nullptr);

    // The listing shows each of them with what keeps it from the file.
    const std::string text = Unligated(Printed(0, false));
    EXPECT_THAT(text, HasSubstr("Cannot be filed: first payee name line (288-327) is blank"));
    EXPECT_THAT(text, HasSubstr("Cannot be filed: payment amount 6 (115-126) is below zero (-500.00)"));
    EXPECT_THAT(text, ::testing::ContainsRegex("Borrowers that cannot be filed: +5"));
}

TEST_F(Borr1098Test, LateFeesRaiseTheInterestAndTheTestAlike)
{
    // Its only interest of the year is a late fee.
    Borrower("1005", {{"L_NAME", "Late"}, {"SS_NUM", "567-89-0123"}, {"PRES_STRET", "9 Ash Ct"},
                      {"PRES_CITY", "Davis"}, {"PRES_ST", "CA"}, {"PRES_ZIP", "95616"}});
    // 100 - 100 leaves nothing without late fees, and 15 with them. The option thus decides
    // whether 1005 is a payee at all, not just how much is reported.
    Payment("1005", 1, "20240301", {{"INTEREST", "100"}, {"NOTESEL_AC", "100"}, {"LATE_FEES", "15"}});
    struct Case {
        bool inclLate;
        int payees;
        const char* amount1;
    } cases[] = {{false, 2, "000000142000"}, {true, 3, "000000144500"}};
    for (const Case& c : cases) {
        EXPECT_EQ(tax::Count1098Payees(*data, "", "ZZZ", "2024", c.inclLate), c.payees) << c.inclLate;
        RunFiling(c.inclLate, [](TdlgReplacement&) { return ui::mrOk; });
        const std::string file = ReadAll(filePath());
        // Four records surround the payees, so 2 payees give 6 records and 3 give 7. Both passes
        // use the same path, so the second must fully replace the first file.
        EXPECT_EQ(file.size(), static_cast<std::size_t>(4 + c.payees) * 750) << c.inclLate;
        EXPECT_EQ(At(Record(file, 3), 55, 66), c.amount1) << c.inclLate;
        EXPECT_EQ(P1220Check(filePath(), "1098"), "") << c.inclLate;
        ClosePreviews();
    }
}

// A loan funded in the reporting year reports its original amount, 90,000, and not the 89,800 owed
// at its first payment. Loan 1001, funded in 2022, reports the old balance instead.
TEST_F(Borr1098Test, ALoanOfTheYearOwesItsAmountAndCrossCollateralCountsProperties)
{
    Borrower("2001", {{"L_NAME", "New"}, {"SS_NUM", "912-34-5678"}, {"PRES_STRET", "1 Main St"},
                      {"PRES_CITY", "Davis"}, {"PRES_ST", "CA"}, {"PRES_ZIP", "95616"}});
    folder.addRow("LOAN", {{"ACCOUNT", "2001"}, {"DATE_FUND", "20240501"}, {"LOANAMT", "90000"}});
    folder.addRow("CROSSP", {{"ACCOUNT", "2001"}, {"PROPERTYNO", "1"}});
    folder.addRow("CROSSP", {{"ACCOUNT", "2001"}, {"PROPERTYNO", "2"}});
    // This row belongs to another account and must not be counted: the two rows of 2001 plus the
    // main property make 3.
    folder.addRow("CROSSP", {{"ACCOUNT", "2002"}, {"PROPERTYNO", "1"}});
    Payment("2001", 1, "20240601", {{"INTEREST", "375"}, {"OLD_BAL", "89800"}});

    std::vector<tax::Borr1098Payee> seen;
    // Equal lower and upper accounts limit the walk to 2001. The payees are kept in a vector so
    // that the same ones can be checked and then filed.
    tax::Walk1098Payees(*data, {"2001", "2001", "2024", true}, [&](const tax::Borr1098Payee& p) { seen.push_back(p); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].principal, base::Currency::fromInt(90000));
    EXPECT_EQ(seen[0].properties(), 3);

    const std::string path = data->UserFolder + "/NEW.001";
    // The writer is called without the dialog. It receives a function that passes it each payee
    // through put, and it adds the surrounding records itself, which is why the payee is record 3.
    tax::WriteFilingFile(path, Company(), tax::Form1098(), {"2024", false}, [&](const auto& put) {
        for (const auto& p : seen)
            put(tax::File1098Payee(p));
    });
    const std::string b = Record(ReadAll(path), 3);
    EXPECT_EQ(At(b, 115, 126), "000009000000");
    EXPECT_EQ(At(b, 544, 551), "20240501");
    EXPECT_EQ(At(b, 670, 673), "0003");
    EXPECT_EQ(P1220Check(path, "1098"), "");
}

// The walk may change the index and filter of the payment table while it works but must put both
// back. The current account is not restored: it ends on 1004, the last one examined.
TEST_F(Borr1098Test, TheWalkGivesBackTheTablesItUses)
{
    data->SetIndexName(data->tblServFile, "DEP_DATE");
    data->AcquireTable(data->tblServFile);
    // Left in force, this filter would hide the only payment of 1002, 200, and the count would
    // drop to 1.
    data->tblServFile.setFilter("INTEREST > 450");
    data->CurAccount = "1002";
    EXPECT_EQ(tax::Count1098Payees(*data, "", "ZZZ", "2024", true), 2);  // the filter hides no row from it
    EXPECT_EQ(data->tblServFile.indexTag(), "DEP_DATE");
    EXPECT_EQ(data->tblServFile.filter(), "INTEREST > 450");
    EXPECT_EQ(data->CurAccount, "1004");
    data->ReleaseTable(data->tblServFile);
}

TEST_F(Borr1098Test, AnEmptyTaxIdOrACancelledDialogWritesNothing)
{
    folder.setCompany({{"ID", ""}});
    qvtest::prompts().expectMessage(qvtest::ScriptedPrompt::Kind::Error,
                                    "Please fill-in your Tax ID # in Utilities, Setup");
    // The refusal comes before the options window opens, so the result is false and the empty
    // callback is not called.
    EXPECT_FALSE(RunFiling(true, {}));
    EXPECT_FALSE(std::filesystem::exists(filePath()));

    SetCompany();
    EXPECT_TRUE(RunFiling(true, [](TdlgReplacement&) { return ui::mrCancel; }));
    EXPECT_EQ(result, ui::mrOk);  // a filing run closes the dialog, also when its options are cancelled
    EXPECT_FALSE(std::filesystem::exists(filePath()));
    EXPECT_EQ(ShownPreview(), nullptr);
}

// Late fees are included in the first run and excluded in the second, which moves 1001 from
// 1,445.00 to 1,420.00. The 1,645.00 and 230,000.00 are the totals over both borrowers.
TEST_F(Borr1098Test, TheListingShowsTheFileAmountsAndWhetherLateFeesCount)
{
    std::string text = Printed(0);
    EXPECT_EQ(result, ui::mrNone);  // a report leaves it open
    for (const char* s : {"Borrower 1098 Report 2024", "late fees included", "1001", "123-45-6789",
                          "1,445.00", "30.00", "180,000.00", "Originated 03/15/2022", "Doe Jane Q", "Roe Rita",
                          "Property: 40 Vine Ave Woodland CA 95695", "200.00", "50,000.00",
                          "Property: same as the mailing address", "1,645.00", "230,000.00"})
        EXPECT_THAT(text, HasSubstr(s)) << s;
    for (const char* s : {"1003", "1004", "Poe", "Low"})
        EXPECT_THAT(text, Not(HasSubstr(s))) << s;

    // At this user level the listing masks the SSN down to its last four digits; the first run
    // showed it in full.
    data->UserLevel = 3;
    text = Printed(0, false);
    EXPECT_THAT(text, HasSubstr("late fees excluded"));
    EXPECT_THAT(text, HasSubstr("1,420.00"));
    EXPECT_THAT(text, HasSubstr("***-**-6789"));
    EXPECT_THAT(text, Not(HasSubstr("123-45-6789")));
}

TEST_F(Borr1098Test, TheFormsAreOneCopyBPerReportedBorrower)
{
    const std::string text = Printed(1);
    ui::ReportPreview* p = ShownPreview();
    ASSERT_NE(p, nullptr);
    // One page for each reportable borrower, 1001 and 1002.
    EXPECT_EQ(p->model().pages.size(), 2u);
    for (const char* s : {"Form 1098", "OMB No. 1545-1380", "Mortgage Interest Statement", "For Payer/Borrower",
                          "Acme Lending Co", "953456789", "(916) 555-0100", "***-**-6789", "Doe Jane Q",
                          "12 Oak St Apt 3", "Davis, CA 95616", "1001", "$1,445.00", "$180,000.00", "03/15/2022",
                          "$30.00", "40 Vine Ave Woodland CA 95695", "[X]", "$0.00", "$50,000.00",
                          "furnished to the IRS"})
        EXPECT_THAT(text, HasSubstr(s)) << s;
    // The forms mask the SSN without any change of user level, unlike the listing.
    EXPECT_THAT(text, Not(HasSubstr("123-45-6789")));
    // The box captions print whole, wrapped within their boxes.
    EXPECT_THAT(text, HasSubstr("telephone no."));
    std::vector<std::string> captions;
    // Each text is copied because its line breaks are replaced by spaces: a wrapped caption can
    // then be compared as one string, wherever it was broken.
    for (std::string t : p->model().texts()) {
        std::replace(t.begin(), t.end(), '\n', ' ');
        captions.push_back(t);
    }
    EXPECT_THAT(captions, ::testing::Contains("RECIPIENT'S/LENDER'S name, street address, city or town, state or "
                                              "province, country, ZIP or foreign postal code, and telephone no."));
    EXPECT_THAT(captions,
                ::testing::Contains("City or town, state or province, country, and ZIP or foreign postal code"));
}

// The default year depends on the day: 2 January 2025 gives 2024, the year just ended, while 31
// December 2025 gives 2025.
TEST_F(Borr1098Test, TheDialogDefaultsAndItsRegistration)
{
    struct Case {
        base::Date today;
        const char* year;
    } cases[] = {{base::Date::fromYmd(2025, 1, 2), "2024"}, {base::Date::fromYmd(2025, 12, 31), "2025"}};
    for (const Case& c : cases) {
        // The fixed clock must be in place before the dialog is constructed, because the year is
        // checked straight after construction.
        base::clock::FixedClock at(c.today);
        TDlgBorr1098 dlg;
        EXPECT_EQ(dlg.RptYear->text().toStdString(), c.year);
        EXPECT_TRUE(dlg.ckbxInclLate->isChecked());
        EXPECT_FALSE(dlg.ckbxInclBorrColl->isVisibleTo(&dlg));
        EXPECT_FALSE(dlg.cbxIncludePoints->isVisibleTo(&dlg));
        EXPECT_EQ(dlg.cbxSelection->currentText(), QStringLiteral("1098 Report"));
    }
    tax::RegisterWindows();
    // The window is created by its class name, which needs the registration above. It has no
    // parent, so the unique_ptr deletes it.
    std::unique_ptr<QWidget> w(core::CreateWindowOf("TDlgBorr1098", nullptr, true, {}));
    EXPECT_NE(qobject_cast<TDlgBorr1098*>(w.get()), nullptr);
}

} // namespace
