// The loan window's field rules, buttons, liens and figures headless: what a field or button
// writes, which controls show, and the prompts on the way.
#include "records/InpuBorr.h"
#include "records/CrossE.h"
#include "records/TBill.h"
#include "RecordsFixture.h"

#include "base/Date.h"
#include "core/DataFolder.h"
#include "core/LookupCodes.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/LookupCombo.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using rectest::K;

namespace {

// Drives the loan window with focus changes, key strokes and clicks, and checks what its rules
// leave in the tables, the labels and the visibility of controls. A test adds rows to the data
// folder, opens the window on an account, works on controls by name and closes it. Prompts are
// scripted, so an expected message or answer has to be queued before the action that raises it.
// Results are read with field(), by table and account, or from the tables in data, which the
// window itself works on.
class LoanRules : public rectest::RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        main->show();
        // Qt gives keyboard focus only inside the active window. The field rules run on entering
        // and leaving a field, so without this the setFocus() calls below would trigger nothing.
        QApplication::setActiveWindow(main.get());
        settle();
    }
    // Adds one BORROWER, one LOAN and one PROPERTY row, so opening finds nothing missing to
    // repair. The defaults, 100000 at 12 percent over 360 months, carry the worked figures below
    // unless a test overrides them.
    void addAccount(const std::string& account, const qvtest::FieldValues& loan = {},
                    const qvtest::FieldValues& borrower = {}, const qvtest::FieldValues& property = {})
    {
        qvtest::FieldValues b = {{"ACCOUNT", account}, {"F_NAME", "Ann"}, {"L_NAME", "Lee"}};
        b.insert(b.end(), borrower.begin(), borrower.end());
        folder.addRow("BORROWER", b);
        qvtest::FieldValues l = {{"ACCOUNT", account}, {"PIPESTAT", "S"},       {"RATE", "12"},     {"TERM", "360"},
                                 {"PER_PERIOD", "Monthly"}, {"PPP_3", "Y"}, {"LOANAMT", "100000"}};
        // The caller's values follow the defaults, so a field can be listed twice and the later
        // entry has to win: TERM 1 after TERM 360 must leave 1.
        l.insert(l.end(), loan.begin(), loan.end());
        folder.addRow("LOAN", l);
        qvtest::FieldValues p = {{"ACCOUNT", account}, {"IMAGE_NAME", "C:\\PICTURES"}};
        p.insert(p.end(), property.begin(), property.end());
        folder.addRow("PROPERTY", p);
    }
    // The window loads the current account when its command runs, so CurAccount is set first.
    TfrmInpuBorr* open(const std::string& account)
    {
        data->CurAccount = account;
        main->Dispatch("Borrower1");
        settle();
        return frmInpuBorr.data();
    }
    // Closes by the window frame, not by the Close button. Ordinary event processing does not
    // carry out deferred deletions, so the last line sends them; w must not be used afterwards.
    void closeQuietly(TfrmInpuBorr* w)
    {
        w->subWindow()->close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A wrong name or type is reported but does not end the test, and callers use the result
    // directly, so both have to match the control.
    template <class T>
    T* get(TfrmInpuBorr* w, const char* name)
    {
        T* c = qobject_cast<T*>(w->control(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Replaces the whole text as a user would. Moving the focus to EditDOT_NUM is what makes the
    // field's leave rule run, so its result can be checked right after this call.
    void typeAndLeave(TfrmInpuBorr* w, const char* name, const QString& text)
    {
        auto* e = get<QLineEdit>(w, name);
        e->setFocus(Qt::TabFocusReason);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
        get<QWidget>(w, "EditDOT_NUM")->setFocus(Qt::TabFocusReason);
        settle();
    }
    // A page change runs rules of its own, such as storing the lien totals on leaving
    // tsEncumbrance; settle() lets them finish.
    void showPage(TfrmInpuBorr* w, const char* name)
    {
        w->pcBorrowerInfo->setCurrentWidget(w->page(name));
        settle();
    }
    // Reads the row the window is working on, so a change shows here before it is posted.
    std::string loan(const char* name) const { return data->tblLoans.asString(name); }
    std::string label(TfrmInpuBorr* w, const char* name) { return get<QLabel>(w, name)->text().toStdString(); }
    bool pageShown(TfrmInpuBorr* w, const char* name) { return w->pcBorrowerInfo->pageVisible(w->page(name)); }
};

// The word counts as a whole and in any case: "sAmE" brings over street, city and zip from the
// PRES_ fields, while "SAMEX" is an ordinary street and is stored as typed.
TEST_F(LoanRules, SameInThePropertyStreetCopiesThePresentAddress)
{
    const qvtest::FieldValues present = {{"PRES_STRET", "12 Elm St"}, {"PRES_CITY", "Reno"}, {"PRES_ST", "NV"},
                                         {"PRES_ZIP", "89501"}};
    addAccount("100", {}, present);
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    typeAndLeave(w, "EditPROP_STRET", QStringLiteral("sAmE"));
    EXPECT_EQ(field("BORROWER", "100", "PROP_STRET"), "12 Elm St");
    EXPECT_EQ(field("BORROWER", "100", "PROP_CITY"), "Reno");
    EXPECT_EQ(field("BORROWER", "100", "PROP_ZIP"), "89501");
    typeAndLeave(w, "EditPROP_STRET", QStringLiteral("SAMEX"));
    w->DBNavigator1->click(ui::NavButton::Post);
    settle();
    EXPECT_EQ(field("BORROWER", "100", "PROP_STRET"), "SAMEX");
    closeQuietly(w);
}

// One month after 01/31/2025 would be a 31st of February, so the date falls back to 02/28/2025.
// With type S the first payment is also the last, so both fields get the same day.
TEST_F(LoanRules, AStraightNoteIsDueTermMonthsAfterFunding)
{
    addAccount("100", {{"TYPE_LOAN", "S"}, {"TERM", "1"}});
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    showPage(w, "tsLoanPage1");
    typeAndLeave(w, "L_Date_fund", QStringLiteral("01312025"));
    EXPECT_EQ(data->tblLoans.asDate("DATE_PMT_1"), base::Date::fromYmd(2025, 2, 28));
    EXPECT_EQ(data->tblLoans.asDate("BALLON_DAY"), base::Date::fromYmd(2025, 2, 28));
    closeQuietly(w);
}

// The key works as a switch: level 4 gets the warning and nothing changes, level 5 turns on the
// boxes and titles, and the button's handler turns them off again. The level changes while the
// window is open, so it has to be read at each key press.
TEST_F(LoanRules, AltF10OnClosingCostsIsForAdministratorsAndFlipsTheBoxesAndTitles)
{
    addAccount("100");
    data->UserLevel = 4;
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    showPage(w, "tsClosingCost");
    auto* box = get<QCheckBox>(w, "ckbx_Def_PPP1");
    auto* title = get<QWidget>(w, "edtDTOTPOINTS");
    auto* points = get<QWidget>(w, "EditTOTPOINTS");
    points->setFocus(Qt::TabFocusReason);
    qvtest::prompts().expectMessage(K::Warning, "Not enought user rights. Contact an administrator");
    QTest::keyClick(points, Qt::Key_F10, Qt::AltModifier);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(title->isHidden());
    data->UserLevel = 5;
    QTest::keyClick(points, Qt::Key_F10, Qt::AltModifier);
    // Each enabled box adds 1, so 41 shows that none was left out.
    int enabled = 0;
    for (int i = 1; i <= 41; ++i)
        enabled += get<QCheckBox>(w, ("ckbx_Def_PPP" + std::to_string(i)).c_str())->isEnabled();
    EXPECT_EQ(enabled, 41);
    EXPECT_FALSE(title->isHidden());
    EXPECT_FALSE(get<QWidget>(w, "edtDCREDIT_LI")->isHidden());
    w->btnClosingCostCustomEditClick();
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(title->isHidden());

    // On the distribution page the same key opens the paid-to date for any user.
    data->UserLevel = 1;
    showPage(w, "tsDistribution");
    auto* paidTo = get<ui::DbEdit>(w, "EditINT_PAID_2_3");
    EXPECT_TRUE(paidTo->isReadOnly());
    QTest::keyClick(paidTo, Qt::Key_F10, Qt::AltModifier);
    EXPECT_FALSE(paidTo->isReadOnly());
    closeQuietly(w);
}

// A fee with a company title shows that title; one without, like DCR_REPORT, keeps the built-in
// text. The button for the custom titles opens and closes them in turn and checks the level at
// each click.
TEST_F(LoanRules, CompanyTitlesRetitleTheClosingCostsAndCustomTitlesAreForLevelFive)
{
    setOptions({{19, 'Y'}});
    folder.setCompany({{"DAPP_FEE", "Valuation"}});
    addAccount("100");
    data->UserLevel = 4;
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    showPage(w, "tsClosingCost");
    EXPECT_EQ(label(w, "lblDAPP_FEE"), "Valuation");
    EXPECT_EQ(label(w, "lblDCR_REPORT"), "Credit Report (1)");
    showPage(w, "tsCustomFields");
    qvtest::prompts().expectMessage(K::Warning, "Not enought user rights");
    get<QPushButton>(w, "btnCustomEdit")->click();
    EXPECT_TRUE(get<QWidget>(w, "edtCUSTOM01D")->isHidden());
    data->UserLevel = 5;
    get<QPushButton>(w, "btnCustomEdit")->click();
    EXPECT_FALSE(get<QWidget>(w, "edtCUSTOM40D")->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), w->control("edtCUSTOM01D"));
    get<QPushButton>(w, "btnCustomEdit")->click();
    EXPECT_TRUE(get<QWidget>(w, "edtCUSTOM01D")->isHidden());
    closeQuietly(w);
}

// The key fills the row at once, with no Post and without leaving the field. One picker belongs to
// the borrower row and one to the loan row.
TEST_F(LoanRules, F8InADatePickerStoresToday)
{
    addAccount("100");
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    auto* dob = get<ui::DatePicker>(w, "EditDOB");
    dob->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dob, Qt::Key_F8);
    EXPECT_EQ(data->tblBorrowers.asDate("DOB"), base::Date::today());
    EXPECT_EQ(dob->text().toStdString(), base::Date::today().toMdy());
    showPage(w, "tsLoanPage1");
    auto* funded = get<ui::DatePicker>(w, "L_Date_fund");
    funded->setFocus(Qt::TabFocusReason);
    QTest::keyClick(funded, Qt::Key_F8);
    EXPECT_EQ(data->tblLoans.asDate("DATE_FUND"), base::Date::today());
    closeQuietly(w);
}

// The mark COMM_OTHLN, the page and the COMMERC row are separate things. The box sets or clears
// the mark and the page follows it, but clearing does not delete the row, so checking again finds
// it.
TEST_F(LoanRules, TheCommercialBoxMakesTheRowOnceAndUncheckedKeepsIt)
{
    addAccount("100");
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    showPage(w, "tsLoanPage1");
    EXPECT_FALSE(w->ckbxCommercial->isChecked());
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Create Commercial Record for This Loan?");
    w->ckbxCommercial->click();
    settle();
    EXPECT_EQ(rowsOf("COMMERC", "100"), 1);
    EXPECT_EQ(loan("COMM_OTHLN"), "C");
    EXPECT_TRUE(pageShown(w, "tsCommerce"));
    w->ckbxCommercial->click();
    settle();
    EXPECT_EQ(loan("COMM_OTHLN"), "");
    EXPECT_FALSE(pageShown(w, "tsCommerce"));
    EXPECT_EQ(rowsOf("COMMERC", "100"), 1) << "the row is kept";
    // Checked again: the row is there, nothing is asked.
    w->ckbxCommercial->click();
    settle();
    EXPECT_EQ(loan("COMM_OTHLN"), "C");
    // Typed as "C" on a loan whose row the user does not want: the mark goes again.
    addAccount("200");
    closeQuietly(w);
    w = open("200");
    showPage(w, "tsLoanPage1");
    // No has to take back the typed mark as well, or the loan would count as commercial with no
    // row behind it.
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Create Commercial Record");
    typeAndLeave(w, "EdtCommOthLoan", QStringLiteral("C"));
    EXPECT_EQ(loan("COMM_OTHLN"), "");
    EXPECT_FALSE(pageShown(w, "tsCommerce"));
    EXPECT_EQ(rowsOf("COMMERC", "200"), 0);
    closeQuietly(w);
}

// Status P and the inactive box lead to the same question, and only Yes changes the balance.
TEST_F(LoanRules, PaidOffStatusAndTheInactiveBoxOfferToZeroTheBalance)
{
    {
        // The block ends the exclusive use of the lookup table before the window needs it for its
        // lists.
        xbase::Table lookup(core::FileInFolder(folder.path(), "LOOKUP.DBF"));
        lookup.open(xbase::OpenMode::Exclusive);
        core::AddDefaultLookupCodes(lookup);
    }
    addAccount("100", {{"REM_BAL", "5000"}});
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    showPage(w, "tsLoanPage1");
    auto* status = get<ui::LookupCombo>(w, "L_PipeStat");
    status->setFocus(Qt::TabFocusReason);
    settle();
    // Column 0 of the list holds the code. If P is missing, -1 stops the test at the check below.
    int paid = -1;
    for (int i = 0; i < status->rowCount(); ++i)
        if (status->model()->index(i, 0).data().toString() == QStringLiteral("P"))
            paid = i;
    ASSERT_GE(paid, 0);
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Do you want to set loan remaining balance to zero?");
    // Chosen with a key: the list's choice and the key's release run the rule once between them.
    status->setCurrentIndex(paid);
    emit status->activated(paid);
    QTest::keyClick(status, Qt::Key_Shift);
    settle();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(loan("PIPESTAT"), "P");
    EXPECT_EQ(data->tblLoans.asCurrency("REM_BAL").toString(2), "5000.00") << "No keeps it";
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "remaining balance to zero");
    get<QCheckBox>(w, "ckbxInactive")->click();
    settle();
    EXPECT_TRUE(data->tblLoans.asCurrency("REM_BAL").isZero());
    closeQuietly(w);
}

// isHidden() looks at a widget's own state, so the groups can be checked without bringing their
// page forward.
TEST_F(LoanRules, TheOutsideServicingGroupGoesWithStatusF)
{
    addAccount("100", {{"PIPESTAT", "F"}});
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(get<QWidget>(w, "grpBxOutSvcAgt")->isHidden());
    EXPECT_TRUE(get<QWidget>(w, "GrpBoxAddlInfo")->isHidden());
    get<QCheckBox>(w, "ckbxCORP")->click();
    EXPECT_FALSE(get<QWidget>(w, "GrpBoxAddlInfo")->isHidden());
    EXPECT_FALSE(get<QWidget>(w, "grpBusinessEntity_tsBorrowerPage1")->isHidden());
    EXPECT_TRUE(get<QWidget>(w, "grpBankruptcy_tsBorrowerPage1")->isHidden());
    closeQuietly(w);
}

// One month before the first payment is 02/01/2009, 22 days after the funding on 01/10/2009. The
// interest is 100000 at 12 percent over a 360-day year: 33.333 a day, times 22, is 733.33.
TEST_F(LoanRules, TheOddDaysButtonStoresTheCountAndItsInterest)
{
    addAccount("100", {{"DATE_FUND", "20090110"}, {"DATE_PMT_1", "20090301"}});
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    showPage(w, "tsClosingCost");
    get<QPushButton>(w, "Oddd_daysBtn")->click();
    settle();
    EXPECT_EQ(field("LOAN", "100", "ODD_DAY_N"), "22");
    EXPECT_EQ(field("LOAN", "100", "ODD_DAYS"), "733.33");
    closeQuietly(w);
}

// The same dates give 22 days for both accounts, but account 200 already holds an amount of 100,
// so its count of 3 must survive.
TEST_F(LoanRules, LeavingTheFirstPaymentDateCountsOddDaysUnlessAnAmountIsThere)
{
    addAccount("100", {{"DATE_FUND", "20090110"}});
    addAccount("200", {{"DATE_FUND", "20090110"}, {"ODD_DAYS", "100"}, {"ODD_DAY_N", "3"}});
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    showPage(w, "tsLoanPage1");
    qvtest::prompts().tolerateMessages();
    typeAndLeave(w, "L_Date_pmt_1", QStringLiteral("03012009"));
    EXPECT_TRUE(qvtest::prompts().saw("Payment Zero Odd Days = 22"));
    EXPECT_EQ(data->tblLoans.asInteger("ODD_DAY_N"), 22);
    closeQuietly(w);
    // Forgets the messages of account 100, or saw() below would still find its odd-days text.
    qvtest::prompts().clear();
    w = open("200");
    showPage(w, "tsLoanPage1");
    typeAndLeave(w, "L_Date_pmt_1", QStringLiteral("03012009"));
    EXPECT_FALSE(qvtest::prompts().saw("Payment Zero Odd Days"));
    EXPECT_EQ(data->tblLoans.asInteger("ODD_DAY_N"), 3);
    closeQuietly(w);
}

// Loan to value includes the senior lien: (150000 + 50000) / 250000 is 80 percent. Against the
// broker value of 100 the same sum is 200000 percent, so that label is hidden.
TEST_F(LoanRules, PointsReservesYieldRatiosLoanToValueAndImpound)
{
    addAccount("100",
               {{"LOANAMT", "150000"}, {"NOTEPUR", "90000"}, {"RATE", "10"}, {"ENC_SENIOR", "50000"},
                {"PAYMENT", "1500"}, {"DRE_IMP_MO", "250"}, {"BORR_FEE", "15"}},
               {{"B_PMT_1", "4000"}, {"CR_PMT_1", "1000"}, {"RENT", "500"}},
               {{"APP_VALUE", "250000"}, {"BKR_VALUE", "100"}});
    setOptions({{23, 'B'}});
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(label(w, "lblAppraisal_LTV"), "80 %");
    EXPECT_EQ(data->tblProperties.asInteger("LTV_APP"), 80);
    EXPECT_TRUE(get<QLabel>(w, "lblBValue_LTV")->isHidden()) << "far above 999 %";
    showPage(w, "tsClosingCost");
    // Two points are 2 percent of 150000, so 3000.00. The reserve below is 6 months at 85.50, so
    // 513.00.
    typeAndLeave(w, "EditPOINTS", QStringLiteral("2"));
    EXPECT_EQ(data->tblLoans.asCurrency("TOTPOINTS").toString(2), "3000.00");
    typeAndLeave(w, "EditHAZ_R_MO", QStringLiteral("6"));
    typeAndLeave(w, "EditHAZ_R_AMT", QStringLiteral("85.50"));
    EXPECT_EQ(data->tblLoans.asCurrency("HAZ_RESERV").toString(2), "513.00");
    // A year's interest of 15000 on the purchase price of 90000 is 16.667 percent.
    w->BitBtnDo_YldClick();
    EXPECT_NEAR(data->tblLoans.asFloat("NOTESEL_Y"), 16.667, 0.001);
    showPage(w, "tsBorrowerPage1");
    // Entering the total is enough to add it up. Income is 4000 + 1000 = 5000, expense is the
    // payment of 1500 plus the rent of 500, so the ratios are 1500 / 5000 = 30 percent and 2000 /
    // 5000 = 40 percent.
    get<QWidget>(w, "EditTOT_INC")->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(data->tblBorrowers.asCurrency("TOT_INC").toString(2), "5000.00");
    EXPECT_EQ(data->tblBorrowers.asCurrency("TOT_EXP").toString(2), "2000.00");
    EXPECT_EQ(label(w, "lblFirstRatio"), "30 %");
    EXPECT_EQ(label(w, "lblSecondRatio"), "40 %");
    closeQuietly(w);
}

// 1028.61 + 250 + 15 = 1293.61. Account 200 has neither impound nor fee, so there is no second
// figure to show.
TEST_F(LoanRules, ThePaymentWithImpoundShowsOnlyWithAnImpound)
{
    addAccount("100", {{"PAYMENT", "1028.61"}, {"DRE_IMP_MO", "250"}, {"BORR_FEE", "15"}});
    addAccount("200", {{"PAYMENT", "1028.61"}});
    // Without a collection fee at the company, opening the window resets BORR_FEE to 0 and the sum
    // would lack the 15.
    setOptions({{23, 'B'}});
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(label(w, "lblPmtWithImpound"), "$1,293.61");
    EXPECT_FALSE(get<QLabel>(w, "lblPmtWithImpound")->isHidden());
    closeQuietly(w);
    w = open("200");
    EXPECT_TRUE(get<QLabel>(w, "lblPmtWithImpound")->isHidden());
    closeQuietly(w);
}

TEST_F(LoanRules, LeavingTheEncumbrancePageStoresTheLienTotals)
{
    addAccount("100");
    folder.addRow("ENCUMBER", {{"ACCOUNT", "100"}, {"ORIG_BAL", "50000"}, {"SENIOR", "T"}, {"EXPECTED", "T"},
                               {"ORIG_PAYOF", "T"}});
    folder.addRow("ENCUMBER", {{"ACCOUNT", "100"}, {"ORIG_BAL", "20000"}, {"DEL_AMT", "700"}});
    // Another account's lien: if it were counted, ENC_TOTAL would be 70001.
    folder.addRow("ENCUMBER", {{"ACCOUNT", "999"}, {"ORIG_BAL", "1"}});
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    showPage(w, "tsEncumbrance");
    showPage(w, "tsLoanPage1");
    w->DBNavigator1->click(ui::NavButton::Post);
    settle();
    // Leaving the page has added up 50000 + 20000 = 70000. Only the first lien is marked for
    // payoff, so 50000 goes there and 20000 stays.
    EXPECT_EQ(field("LOAN", "100", "ENC_TOTAL"), "70000");
    EXPECT_EQ(field("LOAN", "100", "ENC_PAYOFF"), "50000");
    EXPECT_EQ(field("LOAN", "100", "ENC_STAY"), "20000");
    EXPECT_EQ(field("LOAN", "100", "ENC_SENIOR"), "50000");
    EXPECT_EQ(field("LOAN", "100", "ENC_EXPECT"), "50000");
    EXPECT_EQ(field("LOAN", "100", "ENC_REMAIN"), "0");
    EXPECT_EQ(field("LOAN", "100", "ENC_DEL"), "700");
    EXPECT_EQ(field("BORROWER", "100", "PO_ENC"), "True");
    closeQuietly(w);
}

// The old total of 5 and the set PO_ENC must both be cleared, so leaving the page with an empty
// list has to store zeros rather than skip the totals.
TEST_F(LoanRules, AnAccountWithoutLiensHasNoneToEditAndStoresZeroTotals)
{
    addAccount("100", {{"ENC_TOTAL", "5"}}, {{"PO_ENC", "T"}});
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    showPage(w, "tsEncumbrance");
    qvtest::prompts().expectMessage(K::Warning, "No Current Active Record To Edit!");
    w->EncumbranceNav->click(ui::NavButton::Edit);
    showPage(w, "tsLoanPage1");
    w->DBNavigator1->click(ui::NavButton::Post);
    settle();
    EXPECT_EQ(field("LOAN", "100", "ENC_TOTAL"), "0");
    EXPECT_EQ(field("BORROWER", "100", "PO_ENC"), "False");
    closeQuietly(w);
}

// CROSSCOL on the loan brings up the page. Property numbers are unique within the account; the
// subject property takes number 1 when it is loaded, the others are typed in.
TEST_F(LoanRules, CrossCollateralPropertiesAreNumberedOnceAndTheSubjectPropertyLoadedOnce)
{
    addAccount("100", {{"CROSSCOL", "T"}}, {}, {{"APP_VALUE", "300000"}});
    folder.addRow("ENCUMBER", {{"ACCOUNT", "100"}, {"ORIG_WHO", "First Bank"}, {"ORIG_BAL", "100000"}});
    folder.addRow("ENCUMBER", {{"ACCOUNT", "100"}, {"ORIG_WHO", "Second Bank"}, {"ORIG_BAL", "20000"},
                               {"EXPECTED", "T"}});
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    showPage(w, "tsCrossProp");
    qvtest::prompts().expectMessage(K::Warning, "No Current Active Record To Edit!");
    w->navCrossP->click(ui::NavButton::Edit);

    qvtest::prompts().answerText(K::Input, std::string("2"), "Enter Property#");
    w->navCrossP->click(ui::NavButton::Insert);
    w->navCrossP->click(ui::NavButton::Post);
    settle();
    EXPECT_EQ(folder.column("CROSSP", "PROPERTYNO"), (std::vector<std::string>{"2"}));
    // A number already taken ends the insert with a warning and no new row. So does a cancelled
    // input, which std::nullopt stands for below.
    qvtest::prompts().answerText(K::Input, std::string("2"), "Enter Property#");
    qvtest::prompts().expectMessage(K::Warning, "Property # 2 already in the system!");
    w->navCrossP->click(ui::NavButton::Insert);
    qvtest::prompts().answerText(K::Input, std::nullopt, "Enter Property#");
    qvtest::prompts().expectMessage(K::Warning, "Please enter the property# to add!");
    w->navCrossP->click(ui::NavButton::Insert);
    EXPECT_EQ(rowsOf("CROSSP", "100"), 1);

    qvtest::prompts().answer(K::YesCancel, ui::Answer::Cancel, "(Only do this once)");
    get<QPushButton>(w, "btnUpdatePpty")->click();
    EXPECT_EQ(rowsOf("CROSSP", "100"), 1);
    qvtest::prompts().answer(K::YesCancel, ui::Answer::Yes, "Load subject property and encumbrances here?");
    get<QPushButton>(w, "btnUpdatePpty")->click();
    settle();
    EXPECT_EQ(rowsOf("CROSSP", "100"), 2);
    // In the order of adding: property 2 made by hand without a value, then the loaded subject
    // property with its 300000.
    EXPECT_EQ(folder.column("CROSSP", "PROPERTYNO"), (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(folder.column("CROSSP", "APP_VALUE"), (std::vector<std::string>{"0", "300000"}));
    EXPECT_EQ(folder.column("CROSSE", "BENEFCIARY"), (std::vector<std::string>{"First Bank", "Second Bank"}));
    EXPECT_EQ(folder.column("CROSSE", "PROPERTYNO"), (std::vector<std::string>{"1", "1"}));
    // The liens are split by their EXPECTED mark: First Bank's 100000 remains, Second Bank's 20000
    // is expected, and BOTH adds them up.
    EXPECT_EQ(w->fSnrEnc("REM").toString(2), "100000.00");
    EXPECT_EQ(w->fSnrEnc("EXP").toString(2), "20000.00");
    EXPECT_EQ(w->fSnrEnc("BOTH").toString(2), "120000.00");
    // Property 1 now exists, so a second load is refused before it can double the liens in CROSSE.
    qvtest::prompts().expectMessage(K::Warning, "Property # 1 already in the system!");
    get<QPushButton>(w, "btnUpdatePpty")->click();
    EXPECT_EQ(rowsOf("CROSSP", "100"), 2);
    EXPECT_EQ(rowsOf("CROSSE", "100"), 2);

    std::string caption;
    // The runner stands in for the dialog's event loop. If no dialog opened, caption would stay
    // empty and the check on its beginning would fail.
    core::setModalRunner([&](QDialog& d) {
        caption = d.windowTitle().toStdString();
        EXPECT_NE(qobject_cast<TdlgCrossE*>(&d), nullptr);
        return int(ui::mrOk);
    });
    get<QPushButton>(w, "BitBtn1")->click();
    EXPECT_EQ(caption.rfind("Cross Collateral Encumbrances for Property# ", 0), 0u) << caption;
    closeQuietly(w);
}

// The yield used is the 4 of February 1, although the 4.5 of March 3 also lies before the receipt
// date of 03/15/2008. The limit is 4 + 8 = 12 percent, so an APR of 13 fails. The 1000 in fees
// passes on a 100000 loan, but one failed test is enough to set SEC32.
TEST_F(LoanRules, TheHighCostTestOnTheCaDrePage)
{
    setOptions({{20, 'Y'}});
    folder.addRow("TBILL", {{"PUB_DATE", "20080303"}, {"YR_30", "4.5"}});
    folder.addRow("TBILL", {{"PUB_DATE", "20080201"}, {"YR_30", "4"}});
    addAccount("100", {{"DATE_REC", "20080315"}, {"POSITION", "1"}, {"APR", "13"}, {"TOTPOINTS", "1000"}},
               {}, {{"OWNER_OCC", "T"}});
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    QCheckBox* toBroker = get<QCheckBox>(w, "ckbx_PPP1");
    toBroker->setChecked(true);
    showPage(w, "tsSec32");
    EXPECT_EQ(label(w, "lbl_tbill_yrs"), "30 Year TBill");
    EXPECT_EQ(label(w, "lbl_tbill_rate"), "4.000 %");
    EXPECT_EQ(label(w, "lbl_tbill_plus"), "12.000 %");
    EXPECT_EQ(label(w, "lbl_tb_plus_limit"), "T-Bill + 8% Limit (1st)");
    EXPECT_EQ(label(w, "lbl_fcharges_32"), "$1,000.00");
    EXPECT_EQ(label(w, "I_over"), "FAIL");
    EXPECT_EQ(get<QLabel>(w, "I_over")->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(label(w, "F_over"), "PASS");
    EXPECT_EQ(label(w, "lbl_sec32"), "FAIL");
    EXPECT_EQ(label(w, "lbl_Not32"), "");
    EXPECT_TRUE(data->tblLoans.asBoolean("SEC32"));
    closeQuietly(w);
}

// The rows are added oldest first, so the order in the window cannot come from the order in the
// file.
TEST_F(LoanRules, TheTreasuryYieldsWindowShowsTheNewestFirst)
{
    folder.addRow("TBILL", {{"PUB_DATE", "20080201"}, {"YR_30", "4"}});
    folder.addRow("TBILL", {{"PUB_DATE", "20080303"}, {"YR_30", "4.5"}});
    addAccount("100");
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    // Set inside the runner, so the test fails if the window never opens and its checks are
    // skipped.
    bool shown = false;
    core::setModalRunner([&](QDialog& d) {
        auto* t = qobject_cast<TfrmTBill*>(&d);
        EXPECT_NE(t, nullptr);
        if (t) {
            shown = true;
            EXPECT_EQ(d.windowTitle(), QStringLiteral("T-Bill Entries Form"));
            EXPECT_EQ(data->tblTBill.asDate("PUB_DATE"), base::Date::fromYmd(2008, 3, 3));
            settle();
            EXPECT_EQ(t->grdTBill->rows(), 2);
        }
        return int(ui::mrOk);
    });
    w->btnEdit_TBillClick();
    EXPECT_TRUE(shown);
    EXPECT_EQ(records::TBillLinkError(31), " Error Opening web page. Error # 31");
    closeQuietly(w);
}

// An empty PRES_STRET makes the envelope fall back on the property's address; a filled one is used
// alone. The middle initial is typed just before printing, without Post, and still has to appear.
TEST_F(LoanRules, TheEnvelopeHoldsTheNamesAndAddressAndTheReturnAddressWhenAsked)
{
    folder.setCompany({{"CO_NAME", "O'Neil Lending"}, {"CO_STREET", "5 Main St"}, {"CO_CITY", "Reno"},
                       {"CO_STATE", "NV"}});
    addAccount("100", {},
               {{"MR_MRS", "Ms"}, {"SF_NAME", "Bo"}, {"SL_NAME", "Lee"}, {"PRES_STRET", ""}, {"PROP_STRET", "9 Oak Ln"},
                {"PROP_CITY", "Fresno"}, {"PROP_ST", "CA"}, {"PROP_ZIP", "93701"}});
    // The global report object has to be in place before the button is clicked and must live until
    // the last preview.
    TfrmCRpt runner;
    frmCRpt = &runner;
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    typeAndLeave(w, "EditM_NAME", QStringLiteral("J"));
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Include Return Address?");
    get<QPushButton>(w, "EnvelopeBtn")->click();
    settle();
    ui::ReportPreview* preview = shownPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(preview->windowTitle().indexOf(QStringLiteral("Borrower Envelope")), -1);
    const auto texts = preview->model().texts();
    std::string all;
    for (const std::string& t : texts)
        all += t + "|";
    EXPECT_NE(all.find("Ms Ann J Lee"), std::string::npos) << all;
    EXPECT_NE(all.find("& Bo Lee"), std::string::npos) << all;
    EXPECT_NE(all.find("9 Oak Ln"), std::string::npos) << all;
    EXPECT_NE(all.find("Fresno, CA 93701"), std::string::npos) << all;
    // The company is printed in capitals, so the search has to use that form; the stored spelling
    // would not be found in either case.
    EXPECT_EQ(all.find("O'NEIL LENDING"), std::string::npos) << all;
    delete preview;
    qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Include Return Address?");
    get<QPushButton>(w, "EnvelopeBtn")->click();
    settle();
    preview = shownPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(previewShows(*preview, "O'NEIL LENDING"));
    EXPECT_TRUE(previewShows(*preview, "RENO NV"));
    delete preview;
    closeQuietly(w);

    // The present address when there is one, without the property's; no spouse line.
    addAccount("200", {},
               {{"PRES_STRET", "1 Main St"}, {"PRES_ADD2", "Apt 4"}, {"PRES_CITY", "Reno"}, {"PRES_ST", "NV"},
                {"PRES_ZIP", "89501"}, {"PROP_STRET", "9 Oak Ln"}});
    w = open("200");
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Include Return Address?");
    get<QPushButton>(w, "EnvelopeBtn")->click();
    settle();
    preview = shownPreview();
    ASSERT_NE(preview, nullptr);
    all.clear();
    for (const std::string& t : preview->model().texts())
        all += t + "|";
    EXPECT_NE(all.find("Ann Lee"), std::string::npos) << all;
    EXPECT_NE(all.find("1 Main St"), std::string::npos) << all;
    EXPECT_NE(all.find("Apt 4"), std::string::npos) << all;
    EXPECT_NE(all.find("Reno, NV 89501"), std::string::npos) << all;
    EXPECT_EQ(all.find("9 Oak Ln"), std::string::npos) << all;
    EXPECT_EQ(all.find("&"), std::string::npos) << all;
    closeQuietly(w);
}

} // namespace
