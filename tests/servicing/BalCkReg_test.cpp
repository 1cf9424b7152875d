// The checkbook balancing window, its sort dialog and the deposit slip dialog, headless.
#include "servicing/BalCkReg.h"
#include "servicing/DailyCash.h"

#include "BankFixture.h"
#include "base/Clock.h"
#include "core/FormCRpt.h"
#include "core/MainCommands.h"
#include "support/GridReads.h"
#include "support/ScriptedPrompt.h"
#include "ui/DatePicker.h"
#include "ui/DbGrid.h"
#include "ui/ReportPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace banktest;
using K = qvtest::ScriptedPrompt::Kind;

class CheckbookBalancing : public BankAccount {
protected:
    void SetUp() override
    {
        BankAccount::SetUp();
        data.CompanyName = "First Lending";
        frmCRpt = &runner;
        qvtest::prompts().clear();
    }
    void TearDown() override
    {
        core::setModalRunner(nullptr);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ui::ReportPreview*>(w))
                delete w;
        frmCRpt = nullptr;
        qvtest::prompts().clear();
        BankAccount::TearDown();
    }
    static void settle()
    {
        QApplication::processEvents();
        QTest::qWait(40);
        qvtest::WaitForGridReads();
    }
    static std::vector<std::string> column(ui::DbGrid* grid, int c)
    {
        settle();
        // The rows as they stand now, however busy the machine.
        grid->datasetModel()->reload();
        std::vector<std::string> v;
        for (int r = 0; r < grid->rows(); ++r)
            v.push_back(grid->cellText(r, c));
        return v;
    }
    std::vector<std::string> cleared(const char* table)
    {
        const auto v = folder.column(table, "CLEARED");
        return {v.begin(), v.end()};
    }
    void clearAccount(const char* account)
    {
        xbase::Table t;
        t.setPath(folder.file("SERVFILE.DBF"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            if (t.asString("ACCOUNT") == account) {
                t.edit();
                t.setString("CLEARED", "X");
                t.post();
            }
    }
    void company(const char* name)
    {
        xbase::Table t;
        t.setPath(folder.file("COMPANY.DBF"));
        t.open();
        t.first();
        if (t.eof())
            t.append();
        else
            t.edit();
        t.setString("CO_NAME", name);
        t.setString("CO_BANK_N", "12345");
        t.post();
    }
    static std::vector<std::vector<std::string>> previews()
    {
        std::vector<std::vector<std::string>> r;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<ui::ReportPreview*>(w))
                r.push_back(p->model().texts());
        return r;
    }
    base::clock::FixedClock clock{D(7, 31)};
    TfrmCRpt runner;
};

TEST_F(CheckbookBalancing, BalanceAndCalculateCompareTheClearedItemsWithTheStatement)
{
    TfrmBalCkReg w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Balance Servicing Account"));
    EXPECT_EQ(w.lblOurBal->text(), QStringLiteral("$0.00"));
    // Nothing cleared yet.
    w.BalanceBtn->click();
    EXPECT_TRUE(w.CalcBtn->isVisibleTo(&w));
    EXPECT_FALSE(w.BalanceBtn->isVisibleTo(&w));
    EXPECT_EQ(w.edtBankBal->text(), QStringLiteral("0.00"));
    qvtest::prompts().expectMessage(K::Information, "Congratulations, You are in Balance !");
    w.CalcBtn->click();
    EXPECT_TRUE(w.BalanceBtn->isVisibleTo(&w));

    // 10,000.00 cleared in, 7,500.00 out on a check without a number: counted, though the
    // check grid never shows it.
    receipt("A9", "10000.00", "20260702", "20260702", "", "", "CLARK");
    folder.addRow("CHK_HIST", {{"ACCOUNT", "A9"}, {"TOTAL_CHK", "7500.00"}, {"CHK_DATE", "20260702"},
                               {"CHK_NUM", "0"}, {"CLEARED", "X"}});
    clearAccount("A9");
    w.BalanceBtn->click();
    EXPECT_EQ(w.lblOurBal->text(), QStringLiteral("$2,500.00"));
    // A statement balance that is no money value keeps the focus in its edit.
    qvtest::prompts().clear();
    w.edtBankBal->setText(QStringLiteral("2,6x0"));
    w.CalcBtn->click();
    EXPECT_TRUE(w.CalcBtn->isVisibleTo(&w));
    EXPECT_TRUE(qvtest::prompts().records().empty());
    w.edtBankBal->setText(QStringLiteral("2600.00"));
    qvtest::prompts().expectMessage(K::Information, "Check For Uncleared Checks or Payments Not Entered !");
    w.CalcBtn->click();
    EXPECT_EQ(w.Difference, C("100.00"));
    EXPECT_EQ(w.lblDifference->text(), QStringLiteral("$100.00"));
    EXPECT_EQ(w.lblBankBal->text(), QStringLiteral("$2,600.00"));

    // Print hands the last figures to the balancing report.
    w.PrintBtn->click();
    ASSERT_FALSE(previews().empty());
    const auto texts = previews().back();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "$10,000.00"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "$100.00"), texts.end());
}

TEST_F(CheckbookBalancing, MarkingChecksFindAndAllMarkOnlyWhatTheGridShows)
{
    folder.addRow("CHK_HIST", {{"ACCOUNT", "A9"}, {"TOTAL_CHK", "75.00"}, {"CHK_DATE", "20260702"}, {"CHK_NUM", "0"}});
    bool sortAsked = false;
    core::setModalRunner([&](QDialog& d) {
        auto* sort = qobject_cast<TdlgSortOption*>(&d);
        if (!sort)
            return int(ui::mrCancel);
        sortAsked = true;
        EXPECT_TRUE(sort->rbCheckNumber->isChecked());
        sort->rbCheckDate->setChecked(true);
        return int(ui::mrOk);
    });
    TfrmBalCkReg w;
    w.MarkChkBtn->click();
    EXPECT_TRUE(sortAsked);
    EXPECT_TRUE(w.Marking);
    EXPECT_EQ(data.tblChkHist.indexTag(), "CHK_DATE1");
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("Enter X for Cleared Checks"));
    EXPECT_EQ(w.QuitBtn->toolTip(), QStringLiteral("Back To Main Panel"));
    // By check date; no $0 check, no check without a number.
    EXPECT_EQ(column(w.dbgChecks, 1), (std::vector<std::string>{"900", "901", "902", "904"}));

    // A check number that is no whole number is refused and the grid keeps its rows.
    w.edtChkNum->setText(QStringLiteral("90 OR 1=1"));
    qvtest::prompts().expectMessage(K::Warning, "Please enter a valid number!");
    w.btnOkFilter->click();
    EXPECT_EQ(column(w.dbgChecks, 1).size(), 4u);
    w.edtChkNum->setText(QStringLiteral("901"));
    w.btnOkFilter->click();
    EXPECT_EQ(column(w.dbgChecks, 1), (std::vector<std::string>{"901"}));
    qvtest::prompts().answer(K::OkCancel, ui::Answer::Ok, "Mark All Entries as Cleared?");
    qvtest::prompts().expectMessage(K::Information, "All Entries Are Marked!");
    w.MarkAllBtn->click();
    // Reset empties the fields; the grid keeps its filter until the next Find.
    w.btnClearFltrClick();
    EXPECT_TRUE(w.edtChkNum->text().isEmpty());
    EXPECT_EQ(w.dtpDate->date(), servicing::FilterBlankDate());
    EXPECT_EQ(column(w.dbgChecks, 1).size(), 1u);

    w.ContinueBtn->click();
    EXPECT_FALSE(w.Marking);
    EXPECT_EQ(w.QuitBtn->toolTip(), QStringLiteral("Close This Window"));
    EXPECT_EQ(folder.column("CHK_HIST", "CLEARED"), (std::vector<std::string>{"", "X", "", "", "", ""}));
    EXPECT_FALSE(data.tblChkHist.isOpen());
}

TEST_F(CheckbookBalancing, MarkingDepositsASecondFindReplacesTheFirst)
{
    TfrmBalCkReg w;
    w.MarkDepBtn->click();
    EXPECT_EQ(w.lblMessage->text(), QStringLiteral("Enter X for Cleared Deposits"));
    EXPECT_EQ(column(w.dbgDeposits, 3).size(), 5u);
    // Typed in the Cleared column: "X" (a lower-case x too) or nothing.
    ui::DatasetModel* model = w.dbgDeposits->datasetModel();
    model->reload();
    EXPECT_EQ(w.dbgDeposits->cellText(0, 2), "BAKER");
    qvtest::prompts().expectMessage(K::Warning, "Enter X for Cleared Deposits");
    EXPECT_FALSE(model->setData(model->index(0, 0), QStringLiteral("y"), Qt::EditRole));
    EXPECT_TRUE(model->setData(model->index(0, 0), QStringLiteral("x"), Qt::EditRole));
    w.edtChkNum->setText(QStringLiteral("12A"));  // no part of a deposit's filter
    w.edtAmount->setText(QStringLiteral("1000"));
    w.btnOkFilter->click();
    EXPECT_EQ(column(w.dbgDeposits, 2), (std::vector<std::string>{"JONES"}));
    w.edtAmount->setText(QStringLiteral("300.00"));
    w.btnOkFilter->click();
    EXPECT_EQ(column(w.dbgDeposits, 2), (std::vector<std::string>{"ADAMS"}));
    qvtest::prompts().answer(K::OkCancel, ui::Answer::Ok, "Mark All Entries as Cleared?");
    qvtest::prompts().expectMessage(K::Information, "All Entries Are Marked!");
    w.MarkAllBtn->click();
    w.QuitBtn->click();
    EXPECT_EQ(folder.column("SERVFILE", "CLEARED"), (std::vector<std::string>{"", "X", "", "", "X"}));
    // From the main panel, Close closes.
    w.QuitBtn->click();
    EXPECT_EQ(w.modalResult(), ui::mrCancel);
}

TEST_F(CheckbookBalancing, TheDepositSlipOfOneUserFromTheList)
{
    folder.addRow("USERS", {{"NAME", "ANN"}});
    folder.addRow("USERS", {{"NAME", "O\"BRIEN"}});
    company("First Lending");
    {
        xbase::Table t;
        t.setPath(folder.file("SERVFILE.DBF"));
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            const std::string a = t.asString("ACCOUNT");
            t.setString("USER", a == "A5" ? "ANN" : "O\"BRIEN");
            if (a == "A3")
                t.setString("PAST_CODE", "NSF");
            t.post();
        }
    }
    TDlgDepoSlip dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Deposit Slip"));
    EXPECT_EQ(dlg.FromDate->date(), D(7, 31));
    ASSERT_GE(dlg.cbUser->count(), 3);
    EXPECT_EQ(dlg.cbUser->itemText(0), QStringLiteral("<ALL> Users"));
    EXPECT_FALSE(dlg.cbUser->isEditable());
    EXPECT_TRUE(dlg.rbDepositDate->isChecked());

    dlg.FromDate->setDate(D(8, 1));
    qvtest::prompts().expectMessage(K::Error, kDateRangeError);
    dlg.OKBtn->click();
    EXPECT_EQ(dlg.modalResult(), ui::mrNone);
    EXPECT_TRUE(previews().empty());

    dlg.FromDate->setDate(D(6, 1));
    dlg.rbReceivedDate->setChecked(true);
    dlg.cbUser->setCurrentIndex(dlg.cbUser->findText(QStringLiteral("O\"BRIEN")));
    dlg.OKBtn->click();
    EXPECT_EQ(dlg.modalResult(), ui::mrOk);
    ASSERT_EQ(previews().size(), 1u);
    const auto texts = previews().back();
    auto has = [&](const std::string& s) { return std::find(texts.begin(), texts.end(), s) != texts.end(); };
    EXPECT_TRUE(has("DEPOSIT SLIP  Received From 06/01/2026 To 07/31/2026"));
    EXPECT_TRUE(has("BANK ACCOUNT# 12345"));
    EXPECT_TRUE(has("FIRST LENDING"));
    EXPECT_FALSE(has("-500.00"));   // the NSF reversal
    EXPECT_FALSE(has("ADAMS"));     // another user's
    EXPECT_TRUE(has("JONES"));
}

} // namespace
