// The road of one borrower payment through the main window's commands, on a fixture folder and
// a set clock (March 1, 2024): a loan of 100,000.00 at 12 % with monthly payments of 1,100.00,
// held 60/40 by two investors who each pay a servicing fee of 1 % a year on their share.
// The payment due March 1 arrives that day; it is logged and broken down in the payment window,
// posted and distributed, its receipt printed, and the check run pays it.
//
// By hand: a month's interest is 100,000.00 x 12 % / 12 = 1,000.00 and the rest of the payment,
// 100.00, is principal, leaving 99,900.00. The fees are 60,000.00 x 1 % / 12 = 50.00 and
// 40,000.00 x 1 % / 12 = 33.33 (83.33 in all). Investor A1 gets 600.00 + 60.00 - 50.00 = 610.00,
// investor B2 400.00 + 40.00 - 33.33 = 406.67; the broker's check pays the 83.33 of fees.
// The checks are numbered from the company's 1001: A1 1001, B2 1002, the broker 1003, and the
// company's next check number becomes 1004.
#include "servicing/ServicingFixture.h"

#include "core/FormCRpt.h"
#include "reports/Windows.h"
#include "servicing/PreCheck.h"
#include "servicing/PrintCheck.h"
#include "servicing/ReviewCheckEntry.h"
#include "servicing/ServPaym.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/ReportPreview.h"
#include "xbase/Table.h"

#include <QLineEdit>

#include <algorithm>
#include <filesystem>

namespace {

using servtest::K;
using Strings = std::vector<std::string>;

class PaymentRoad : public servtest::ServicingTest {
protected:
    void SetUp() override
    {
        ServicingTest::SetUp();
        reports::RegisterWindows();  // the payment window's receipt
        frmCRpt = &runner;
        // The user's work folder with its copy of TRPT_GEN.DBF, as start-up makes it.
        data->UserFolder = folder.file("USERS/ADMIN");
        std::filesystem::create_directories(data->UserFolder);
        std::filesystem::copy_file(folder.file("TRPT_GEN.DBF"), data->UserFolder + "/TRPT_GEN.DBF");
        folder.setCompany({{"CHK_NUM", "1001"}, {"DEF_GRACE", "0"}, {"CO_NAME", "Harbor Mortgage"}});
        folder.addRow("BANKTRST", {{"TRUST_NAME", "SERVACCT"}, {"TR_BKNAME", "First Bank"}, {"TR_BKID", "123456780"},
                                   {"TR_BKIDM", "123456780"}, {"TRCKG_ACCT", "0012345"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "100"}, {"F_NAME", "Ann"}, {"L_NAME", "Lee"}});
        folder.addRow("PROPERTY", {{"ACCOUNT", "100"}});
        folder.addRow("LOAN", {{"ACCOUNT", "100"}, {"LOANAMT", "100000"}, {"REM_BAL", "100000"}, {"RATE", "12"},
                               {"PAYMENT", "1100"}, {"TYPE_LOAN", "A"}, {"PER_PERIOD", "Monthly"}, {"TERM", "360"},
                               {"DATE_FUND", "20240201"}, {"DATE_PMT_1", "20240301"}, {"INT_PAID_2", "20240201"},
                               {"LOAN_STAT", "C"}});
        for (auto [inv, name, amount, fraction] : {std::tuple{"A1", "Alan Archer", "60000", "0.6"},
                                                   std::tuple{"B2", "Beth Brook", "40000", "0.4"}}) {
            folder.addRow("INVESTOR", {{"INV_NUM", inv}, {"INV_NAME", name}});
            folder.addRow("SHARE", {{"ACCOUNT", "100"}, {"INV_NUM", inv}, {"AMT_INVEST", amount},
                                    {"PRCT_SHARE", fraction}, {"SRVC_D_P", "%"}, {"SRVC_FEE", "1"},
                                    {"DATE_IN", "20240201"}});
        }
    }
    void TearDown() override
    {
        frmCRpt = nullptr;
        ServicingTest::TearDown();
    }

    bool previewHas(std::size_t i, const std::string& text) const
    {
        return i < previews.size() &&
               std::find(previews[i].second.begin(), previews[i].second.end(), text) != previews[i].second.end();
    }

    TfrmCRpt runner;
    std::vector<std::pair<std::string, Strings>> previews;
    // Each preview is read and closed as soon as it shows, as the user closes it after printing.
    ScopedPreviewHook user{[this](ui::ReportPreview& p) {
        previews.push_back({p.windowTitle().toStdString(), p.model().texts()});
        p.close();
    }};
    base::clock::FixedClock onTime{base::Date::fromYmd(2024, 3, 1)};
};

TEST_F(PaymentRoad, OnePaymentLoggedPostedDistributedAndPaidByTheCheckRun)
{
    data->UserLevel = 3;
    data->CurAccount = "100";
    Strings windows;
    core::setModalRunner([&](QDialog& d) -> int {
        windows.push_back(d.metaObject()->className());
        if (auto* pay = qobject_cast<TfrmServPaym*>(&d)) {
            pay->show();
            settle();
            // Add Payment: payment 1, due today; typed: the 1,100.00 received, interest paid to today.
            pay->AddPmtBtnClick();
            xbase::Table& row = data->tblServFile;
            EXPECT_EQ(row.asInteger("PMT_NUM"), 1);
            EXPECT_EQ(row.asDate("DATE_DUE"), base::Date::fromYmd(2024, 3, 1));
            row.setDate("INT_PAID_2", base::Date::fromYmd(2024, 3, 1));
            row.setCurrency("AMT_REC", base::Currency::fromInt(1100));
            pay->AMT_REC_Exit_INTEREST_Enter(pay->EditAMT_REC);
            EXPECT_EQ(row.asCurrency("INTEREST"), base::Currency::fromInt(1000));
            EXPECT_EQ(row.asCurrency("PRINCIPAL"), base::Currency::fromInt(100));
            pay->EditSRVC_FEEEnter();
            EXPECT_EQ(row.asCurrency("SRVC_FEE"), base::Currency::parse("83.33"));
            qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Distribute this Payment to Investors Now ?");
            pay->PostBtn->click();  // Post Payment
            // The borrower's receipt of the posted payment.
            pay->BtnReceipt->click();
            settle();
            EXPECT_TRUE(pay->FormClose());
            pay->hide();
            return ui::mrOk;
        }
        if (qobject_cast<TfrmReviewCheckEntry*>(&d))
            return ui::mrOk;
        if (auto* run = qobject_cast<TfrmPrintCheck*>(&d)) {
            EXPECT_EQ(run->NextChkNum->text(), QStringLiteral("1001"));
            qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Did All Checks Print Properly?");
            run->OkBtnEnter();
            run->OkBtnClick();
            return run->modalResult();
        }
        ADD_FAILURE() << "unexpected window " << d.metaObject()->className();
        return ui::mrCancel;
    });

    // Servicing > Receipts > Log Payments.
    main->Payment1Click();
    EXPECT_EQ(columnOf("CHK_FILE", "100", "TOTAL_CHK"), (Strings{"610", "406.67"}));

    // Servicing > Disbursements > Pre-Check Report: the run to come, and nothing for a hold date
    // before the entries'.
    {
        TDlgPreCheck pre;
        pre.OKBtnClick();
        settle();
        pre.AsOfDate->setDate(base::Date::fromYmd(2024, 2, 29));
        pre.OKBtnClick();
        settle();
    }
    ASSERT_EQ(previews.size(), 3u);
    EXPECT_EQ(previews[1].first, "Pre-Check Report - QV_PreCk.Rpt");
    for (const char* part : {"HARBOR MORTGAGE", "Check Hold Date As of 03/01/2024", "Alan Archer", "Beth Brook",
                             "600.00", "60.00", "50.00", "610.00", "406.67", "Total A1   Checks: 1",
                             "Total B2   Checks: 1", "1,016.67", "83.33"})
        EXPECT_TRUE(previewHas(1, part)) << part;
    EXPECT_FALSE(previewHas(1, "No records for this selection."));
    EXPECT_TRUE(previewHas(2, "No records for this selection."));
    EXPECT_FALSE(previewHas(2, "Alan Archer"));
    previews.erase(previews.begin() + 1, previews.end());

    // Servicing > Disbursements > Print Checks: no backup, no review.
    qvtest::prompts()
        .answer(K::YesNo, ui::Answer::No, "Do you want to do a Backup Before Printing Checks?")
        .answer(K::YesNo, ui::Answer::No, "Do you want to Review the Checks before Printing?");
    main->PrintChecks1Click();
    QApplication::processEvents();
    QTest::qWait(50);

    EXPECT_EQ(windows, (Strings{"TfrmServPaym", "TfrmReviewCheckEntry", "TfrmPrintCheck"}));
    // The payment: posted and printed; the loan paid to March 1, next due April 1.
    EXPECT_EQ(field("SERVFILE", "100", "POSTED"), "True");
    EXPECT_EQ(field("SERVFILE", "100", "PRINTED"), "True");
    EXPECT_EQ(field("SERVFILE", "100", "AMT_REC"), "1100");
    EXPECT_EQ(field("LOAN", "100", "REM_BAL"), "99900");
    EXPECT_EQ(field("LOAN", "100", "INT_PAID_2"), "03/01/2024");
    EXPECT_EQ(field("LOAN", "100", "NEXT_PMT"), "04/01/2024");
    // Two investor checks and the broker's, numbered one after the other, in the history.
    EXPECT_EQ(folder.column("CHK_HIST", "INV_NUM"), (Strings{"A1", "B2", "BROKER"}));
    EXPECT_EQ(folder.column("CHK_HIST", "CHK_NUM"), (Strings{"1001", "1002", "1003"}));
    EXPECT_EQ(folder.column("CHK_HIST", "TOTAL_CHK"), (Strings{"610", "406.67", "83.33"}));
    EXPECT_EQ(folder.column("CHK_HIST", "INTEREST"), (Strings{"600", "400", "0"}));
    EXPECT_EQ(folder.column("CHK_HIST", "PRINCIPAL"), (Strings{"60", "40", "0"}));
    EXPECT_EQ(folder.column("CHK_HIST", "SRVC_FEE"), (Strings{"50", "33.33", "83.33"}));
    EXPECT_EQ(folder.column("CHK_HIST", "SRVC_FEE_C"), (Strings{"1003", "1003", "0"}));
    EXPECT_EQ(folder.column("CHK_HIST", "CHK_DATE"), (Strings(3, "03/01/2024")));
    EXPECT_TRUE(folder.column("CHK_FILE", "INV_NUM").empty());
    EXPECT_EQ(folder.company("CHK_NUM"), "1004");
    EXPECT_EQ(folder.company("CHK_DATE"), "03/01/2024");
    EXPECT_EQ(folder.column("TAUD", "ACCOUNT"), (Strings{"100"}));

    // What printed: the receipt, each investor's check, then the broker's.
    ASSERT_EQ(previews.size(), 3u);
    EXPECT_EQ(previews[0].first, "Borrower Statement & Payment Coupon - QV_STATEMENT.RPT");
    for (const char* part : {"Cash Receipt", "1,100.00", "1,000.00", "100.00", "99,900.00", "04/01/2024"})
        EXPECT_TRUE(previewHas(0, part)) << part;
    EXPECT_EQ(previews[1].first, "Print Check - QV_CkLSt.Rpt");
    EXPECT_TRUE(previewHas(1, "Six hundred Ten exactly ****"));
    EXPECT_TRUE(previewHas(1, "Four hundred Six and 67/100ths ****"));
    EXPECT_TRUE(previewHas(1, "Alan Archer"));
    EXPECT_TRUE(previewHas(1, "Beth Brook"));
    EXPECT_EQ(previews[2].first, "Print Servicing Fee Check - QV_CFLSt.Rpt");
    EXPECT_TRUE(previewHas(2, "Eighty-Three and 33/100ths ****"));
    EXPECT_TRUE(previewHas(2, "Harbor Mortgage"));
}

// The same payment 19 days late (March 20, ten days of grace): the clerk charges the loan's late
// charge of 55.15 and the borrower pays 1,155.15. Investor A1 keeps 75 % of the late charge on
// its 60 % (55.15 x 0.6 x 0.75 = 24.8175), B2 25 % on its 40 % (5.515); the servicer keeps the
// rest (8.2725 and 16.545). Each part is split so that its entries add up to its cents: the
// investors' late charges 30.3325 are 30.33 (rounded alone, 24.82 + 5.52 would pay a cent too
// many), the odd cent going to the larger remainder: A1 24.82, B2 5.51; the late charge kept,
// 24.8175, is 24.82 (A1 8.27, B2 16.55). A1's check is 600.00 + 60.00 + 24.82 - 50.00 = 634.82,
// B2's 400.00 + 40.00 + 5.51 - 33.33 = 412.18, and the broker's 83.33 + 24.82 = 108.15: together
// the 1,155.15 received.
TEST_F(PaymentRoad, ALatePaymentPaysTheInvestorsTheirLateChargeSplitToWholeCents)
{
    base::clock::FixedClock late{base::Date::fromYmd(2024, 3, 20)};
    for (const char* table : {"LOAN", "SHARE"}) {
        xbase::Table t(folder.file(std::string(table) + ".DBF"));
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            if (std::string(table) == "LOAN") {
                t.setInteger("GRACE_DAYS", 10);
                t.setCurrency("LATE_CHRG", base::Currency::parse("55.15"));
            } else {
                t.setInteger("INV_LATE", t.asString("INV_NUM") == "A1" ? 75 : 25);
            }
            t.post();
        }
    }
    data->UserLevel = 3;
    data->CurAccount = "100";
    core::setModalRunner([&](QDialog& d) -> int {
        if (auto* pay = qobject_cast<TfrmServPaym*>(&d)) {
            pay->show();
            settle();
            pay->AddPmtBtnClick();
            // The status chosen (current), the status step finds the payment late.
            qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Late Fees are due.  Charge Fee?");
            pay->PymtStatusCloseUp();
            xbase::Table& row = data->tblServFile;
            row.setDate("INT_PAID_2", base::Date::fromYmd(2024, 3, 1));
            row.setCurrency("AMT_REC", base::Currency::parse("1155.15"));
            pay->AMT_REC_Exit_INTEREST_Enter(pay->EditAMT_REC);
            EXPECT_EQ(row.asCurrency("LATE_FEES"), base::Currency::parse("55.15"));
            EXPECT_EQ(row.asCurrency("INTEREST"), base::Currency::fromInt(1000));
            EXPECT_EQ(row.asCurrency("PRINCIPAL"), base::Currency::fromInt(100));
            pay->EditSRVC_FEEEnter();
            qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Distribute this Payment to Investors Now ?");
            pay->PostBtn->click();
            EXPECT_TRUE(pay->FormClose());
            pay->hide();
            return ui::mrOk;
        }
        if (qobject_cast<TfrmReviewCheckEntry*>(&d))
            return ui::mrOk;
        if (auto* run = qobject_cast<TfrmPrintCheck*>(&d)) {
            qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Did All Checks Print Properly?");
            run->OkBtnEnter();
            run->OkBtnClick();
            return run->modalResult();
        }
        ADD_FAILURE() << "unexpected window " << d.metaObject()->className();
        return ui::mrCancel;
    });
    main->Payment1Click();
    EXPECT_EQ(columnOf("CHK_FILE", "100", "LATE_FEE"), (Strings{"24.82", "5.51"}));
    EXPECT_EQ(columnOf("CHK_FILE", "100", "OTHER_FEES"), (Strings{"8.27", "16.55"}));
    qvtest::prompts()
        .answer(K::YesNo, ui::Answer::No, "Do you want to do a Backup Before Printing Checks?")
        .answer(K::YesNo, ui::Answer::No, "Do you want to Review the Checks before Printing?");
    main->PrintChecks1Click();
    QApplication::processEvents();
    QTest::qWait(50);
    EXPECT_EQ(folder.column("CHK_HIST", "INV_NUM"), (Strings{"A1", "B2", "BROKER"}));
    EXPECT_EQ(folder.column("CHK_HIST", "TOTAL_CHK"), (Strings{"634.82", "412.18", "108.15"}));
    EXPECT_EQ(folder.column("CHK_HIST", "CHK_DATE"), (Strings(3, "03/20/2024")));
    // The investors' two checks are the cash less what the servicer keeps: its fees and the
    // late charge it does not pass on.
    const base::Currency kept = base::Currency::parse("83.33") + base::Currency::parse("24.82");
    EXPECT_EQ(base::Currency::parse("634.82") + base::Currency::parse("412.18"), base::Currency::parse("1155.15") - kept);
    EXPECT_EQ(folder.column("CHK_HIST", "OTHER_FEES"), (Strings{"8.27", "16.55", "24.82"}));
    EXPECT_TRUE(folder.column("CHK_FILE", "INV_NUM").empty());
}

} // namespace
