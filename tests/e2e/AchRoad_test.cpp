// The road of one borrower payment on to the bank: logged, posted and distributed in the payment
// window, paid by the check run and exported by ACH, through the main window's commands on a
// fixture folder and a set clock (February 3, 2024, 09:30).
//
// Loan 1001 of 100,000.00 at 12 % pays 1,000.00 a month, all of it interest, held 60/40 by
// A0001 (direct deposit into 222000037 / "9876 5432", checking) and B0001 (a paper check), no
// servicing fees. The run numbers from 5001: A0001 gets 600.00 on an advice, B0001 400.00 on a
// check. The export of February 1 to 3, effective February 5, pays A0001's 600.00 from the
// servicing account 123456780 / "1234 5678 9012" of "TEST SERVICING CO" (tax id 123456789, PPD):
// the file worked by hand in servicing/AchReader.h.
#include "servicing/AchReader.h"
#include "servicing/ServicingFixture.h"

#include "core/FormCRpt.h"
#include "reports/Windows.h"
#include "servicing/AchDialog.h"
#include "servicing/PrintCheck.h"
#include "servicing/ReviewCheckEntry.h"
#include "servicing/ServPaym.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/ReportPreview.h"
#include "xbase/Table.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using servtest::K;
using Strings = std::vector<std::string>;
using base::Date;

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class AchRoad : public servtest::ServicingTest {
protected:
    void SetUp() override
    {
        ServicingTest::SetUp();
        reports::RegisterWindows();
        frmCRpt = &runner;
        data->UserFolder = folder.file("USERS/ADMIN");
        std::filesystem::create_directories(data->UserFolder);
        std::filesystem::copy_file(folder.file("TRPT_GEN.DBF"), data->UserFolder + "/TRPT_GEN.DBF");
        folder.setCompany({{"CHK_NUM", "5001"}, {"DEF_GRACE", "0"}, {"CO_NAME", "TEST SERVICING CO"},
                           {"ID", "123456789"}, {"ACH_TYPE", "PPD"}});
        data->CompanyName = "TEST SERVICING CO";
        data->CompanyTaxId = "123456789";
        folder.addRow("BANKTRST", {{"TRUST_NAME", "SERVACCT"}, {"TR_BKNAME", "FIRST TEST BANK"},
                                   {"TR_BKID", "123456780"}, {"TR_BKIDM", "123456780"},
                                   {"TRCKG_ACCT", "1234 5678 9012"}});
        folder.addRow("BORROWER", {{"ACCOUNT", "1001"}, {"F_NAME", "Ann"}, {"L_NAME", "Lee"}});
        folder.addRow("PROPERTY", {{"ACCOUNT", "1001"}});
        folder.addRow("LOAN", {{"ACCOUNT", "1001"}, {"LOANAMT", "100000"}, {"REM_BAL", "100000"}, {"RATE", "12"},
                               {"PAYMENT", "1000"}, {"TYPE_LOAN", "A"}, {"PER_PERIOD", "Monthly"}, {"TERM", "360"},
                               {"DATE_FUND", "20240103"}, {"DATE_PMT_1", "20240203"}, {"INT_PAID_2", "20240103"},
                               {"LOAN_STAT", "C"}});
        folder.addRow("INVESTOR", {{"INV_NUM", "A0001"}, {"INV_NAME", "ALPHA INVESTOR"}, {"INV_SSN", "111223333"},
                                   {"DIRECT_DEP", "T"}, {"I_BK_ABA", "222000037"}, {"I_BK_ACCT", "9876 5432"},
                                   {"I_BK_TCODE", "22"}});
        folder.addRow("INVESTOR", {{"INV_NUM", "B0001"}, {"INV_NAME", "BETA INVESTOR"}});
        for (auto [inv, amount, fraction] :
             {std::tuple{"A0001", "60000", "0.6"}, std::tuple{"B0001", "40000", "0.4"}})
            folder.addRow("SHARE", {{"ACCOUNT", "1001"}, {"INV_NUM", inv}, {"AMT_INVEST", amount},
                                    {"PRCT_SHARE", fraction}, {"SRVC_D_P", "%"}, {"SRVC_FEE", "0"},
                                    {"DATE_IN", "20240103"}});
    }
    void TearDown() override
    {
        frmCRpt = nullptr;
        ServicingTest::TearDown();
    }

    // The payment of February 3 logged, posted and distributed, and the check run that pays it.
    void payAndRunChecks()
    {
        core::setModalRunner([&](QDialog& d) -> int {
            if (auto* pay = qobject_cast<TfrmServPaym*>(&d)) {
                pay->show();
                settle();
                pay->AddPmtBtnClick();
                xbase::Table& row = data->tblServFile;
                row.setDate("INT_PAID_2", Date::fromYmd(2024, 2, 3));
                row.setCurrency("AMT_REC", base::Currency::fromInt(1000));
                pay->AMT_REC_Exit_INTEREST_Enter(pay->EditAMT_REC);
                pay->EditSRVC_FEEEnter();
                qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Distribute this Payment to Investors Now ?");
                pay->PostBtn->click();
                settle();
                EXPECT_TRUE(pay->FormClose());
                pay->hide();
                return ui::mrOk;
            }
            if (qobject_cast<TfrmReviewCheckEntry*>(&d))
                return ui::mrOk;
            if (auto* run = qobject_cast<TfrmPrintCheck*>(&d)) {
                EXPECT_EQ(run->NextChkNum->text(), QStringLiteral("5001"));
                qvtest::prompts()
                    .answer(K::YesNo, ui::Answer::Yes, "Did All Checks Print Properly?")
                    .expectMessage(K::Information, "No fees to pay.");
                run->OkBtnEnter();
                run->OkBtnClick();
                return run->modalResult();
            }
            ADD_FAILURE() << "unexpected window " << d.metaObject()->className();
            return ui::mrCancel;
        });
        data->UserLevel = 3;
        data->CurAccount = "1001";
        main->Payment1Click();
        qvtest::prompts()
            .answer(K::YesNo, ui::Answer::No, "Do you want to do a Backup Before Printing Checks?")
            .answer(K::YesNo, ui::Answer::No, "Do you want to Review the Checks before Printing?");
        main->PrintChecks1Click();
        QApplication::processEvents();
        QTest::qWait(50);
    }

    // Servicing > Disbursements > ACH: the investor file of February 1 to 3, effective the 5th.
    void exportInvestors(const std::function<void(TDlgACHExport&)>& script)
    {
        core::setModalRunner([&](QDialog& d) -> int {
            auto* w = qobject_cast<TDlgACHExport*>(&d);
            if (!w) {
                ADD_FAILURE() << "unexpected window " << d.metaObject()->className();
                return ui::mrCancel;
            }
            EXPECT_TRUE(w->btnPayInvestor->isChecked());
            EXPECT_EQ(w->edtFileName->text(), QStringLiteral("EXPORT1.ACH"));
            w->dTransactionFrom->setDate(Date::fromYmd(2024, 2, 1));
            w->dTransactionTo->setDate(Date::fromYmd(2024, 2, 3));
            w->dEffectiveD->setDate(Date::fromYmd(2024, 2, 5));
            script(*w);
            return w->modalResult();
        });
        main->ACHExport1Click();
    }

    TfrmCRpt runner;
    std::vector<std::pair<std::string, report::PageModel>> previews;
    // Each preview is read and closed as soon as it shows.
    ScopedPreviewHook user{[this](ui::ReportPreview& p) {
        previews.push_back({p.windowTitle().toStdString(), p.model()});
        p.close();
    }};
    base::clock::FixedClock onTime{base::DateTime{Date::fromYmd(2024, 2, 3), (9 * 60 + 30) * 60000}};
};

TEST_F(AchRoad, TheDirectDepositInvestorGetsAnAdviceAndOneCreditInTheBankFile)
{
    payAndRunChecks();
    EXPECT_EQ(folder.column("CHK_HIST", "INV_NUM"), (Strings{"A0001", "B0001"}));
    EXPECT_EQ(folder.column("CHK_HIST", "CHK_NUM"), (Strings{"5001", "5002"}));
    EXPECT_EQ(folder.column("CHK_HIST", "TOTAL_CHK"), (Strings{"600", "400"}));
    EXPECT_EQ(folder.column("CHK_HIST", "DIRECT_DEP"), (Strings{"True", "False"}));

    // The run printed an advice for A0001 and a negotiable check for B0001.
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].first, "Print Check - QV_CkLSt.Rpt");
    const report::PageModel& checks = previews[0].second;
    ASSERT_EQ(checks.pages.size(), 2u);
    auto pageHas = [&](std::size_t page, const std::string& text) {
        report::PageModel one;
        one.pages.push_back(checks.pages[page]);
        const Strings t = one.texts();
        return std::find(t.begin(), t.end(), text) != t.end();
    };
    EXPECT_TRUE(pageHas(0, "DIRECT DEPOSIT ADVICE - NON-NEGOTIABLE"));
    EXPECT_TRUE(pageHas(0, "ALPHA INVESTOR"));
    EXPECT_FALSE(pageHas(0, "Six hundred exactly ****"));
    EXPECT_FALSE(pageHas(0, "AUTHORIZED SIGNATURE"));
    EXPECT_FALSE(pageHas(1, "DIRECT DEPOSIT ADVICE - NON-NEGOTIABLE"));
    EXPECT_TRUE(pageHas(1, "Four hundred exactly ****"));
    EXPECT_TRUE(pageHas(1, "AUTHORIZED SIGNATURE"));

    // The export: the file of A0001's check alone, and only its row marked.
    const std::string path = folder.file("EXPORT1.ACH");
    exportInvestors([&](TDlgACHExport& w) {
        qvtest::prompts().expectMessage(K::Information, path + " Created");
        w.OKBtn->click();
    });
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(Slurp(path), achtest::Joined(achtest::HandWorkedInvestorFile()));
    const std::string fields = achtest::ReadBackFile(path);
    EXPECT_EQ(achtest::Field(fields, "fault="), Strings{});
    EXPECT_EQ(achtest::Field(fields, "batches.0.entries.0.addenda.info="),
              Strings{"batches.0.entries.0.addenda.info=INV# A0001, CHECK# 5001"});
    EXPECT_EQ(folder.column("CHK_HIST", "DIRECT_ACH"), (Strings{"A", ""}));

    // A second export asks about check 5001 before anything is written; No writes nothing.
    const auto stamp = std::filesystem::last_write_time(path);
    exportInvestors([&](TDlgACHExport& w) {
        qvtest::prompts()
            .answer(K::YesNo, ui::Answer::No, "Check #5001 was already added to an ACH export")
            .expectMessage(K::Error, "No entries to export.");
        w.OKBtn->click();
        EXPECT_EQ(w.modalResult(), ui::mrNone) << "a refusal keeps the dialog open";
        w.CancelBtn->click();
    });
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
    EXPECT_EQ(Slurp(path), achtest::Joined(achtest::HandWorkedInvestorFile()));
    EXPECT_EQ(folder.column("CHK_HIST", "DIRECT_ACH"), (Strings{"A", ""}));
}

} // namespace
