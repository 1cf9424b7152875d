// The borrower and loan window headless: opened by its command on the current account, every
// page's fields bound to their table fields, edits posted, the repairs of activation, the
// warnings when a record is left, one window for all opens, and the closing that gives the
// tables back.
#include "base/Trim.h"
#include "records/InpuBorr.h"
#include "records/Active.h"
#include "records/InpuBorrPages.h"
#include "records/LoanPayment.h"
#include "records/LoanWindowRules.h"
#include "records/NewAccount.h"
#include "RecordsFixture.h"
#include "support/OtherProgram.h"

#include "base/Date.h"
#include "core/DataFolder.h"
#include "core/Layouts.h"
#include "core/Reindex.h"
#include "core/LookupCodes.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/LookupCombo.h"
#include "xbase/Lock.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

#include <chrono>
#include <cmath>
#include <cstdio>

using records::LoanTable;
using rectest::K;
using qvtest::OtherProgram;

namespace {

// Opens the borrower and loan window on seeded accounts and checks it from opening to closing:
// what the pages show, when an edit is posted, what opening repairs and what is said on leaving.
// Prompts and modal dialogs are scripted, so an expected message is queued before the step that
// raises it. The window and the tests share the tables in data, so reading them shows entries not
// yet posted, and moving them moves the window. LoanPaymentWindow adds helpers for the payment
// rules.
class LoanWindow : public rectest::RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        main->show();
        // Focus changes and key clicks need an active window, and the rules on entering and
        // leaving a field depend on them.
        QApplication::setActiveWindow(main.get());
        settle();
    }

    // An account with its four rows; values by table.
    void addAccount(const std::string& account, const qvtest::FieldValues& loan = {},
                    const qvtest::FieldValues& borrower = {}, bool withProperty = true)
    {
        // The surname carries the account, so EditL_NAME tells whose row is shown.
        qvtest::FieldValues b = {{"ACCOUNT", account}, {"F_NAME", "Ann"}, {"L_NAME", "Lee " + account}};
        b.insert(b.end(), borrower.begin(), borrower.end());
        folder.addRow("BORROWER", b);
        qvtest::FieldValues l = {{"ACCOUNT", account}, {"PIPESTAT", "I"},       {"RATE", "10"},
                                 {"TERM", "360"},      {"PER_PERIOD", "Monthly"}, {"PPP_3", "Y"}};
        l.insert(l.end(), loan.begin(), loan.end());
        folder.addRow("LOAN", l);
        if (withProperty)
            folder.addRow("PROPERTY", {{"ACCOUNT", account}, {"IMAGE_NAME", "C:\\PICTURES"}});
    }

    // CurAccount is set first because the window loads the current account when the command runs.
    // If a window is already open, the command brings that one forward.
    TfrmInpuBorr* open(const std::string& account)
    {
        data->CurAccount = account;
        main->Dispatch("Borrower1");
        settle();
        return frmInpuBorr.data();
    }
    // Closed from its title bar: the leave warnings of the Close button are not asked.
    void closeQuietly(TfrmInpuBorr* w)
    {
        w->subWindow()->close();
        settle();
        // Ordinary event processing does not carry out a deferred delete, so it is sent here by
        // name. After it the window is gone and the next open() makes a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Goes through the Close button and so through the leave rules, which can warn and can fill in
    // dates on the loan. The test has to queue any warning it expects.
    void closeWindow(TfrmInpuBorr* w)
    {
        w->CloseBtn->click();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Reports a wrong name or type without ending the test; callers use the result directly, so
    // both must be right.
    template <class T>
    T* get(TfrmInpuBorr* w, const char* name)
    {
        T* c = qobject_cast<T*>(w->control(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // The text as the control formats it, for edit and combo boxes; for another kind of widget the
    // result is empty.
    static QString shown(QWidget* w)
    {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        if (auto* c = qobject_cast<QComboBox*>(w))
            return c->currentText();
        return {};
    }
    bool pageShown(TfrmInpuBorr* w, const char* name)
    {
        return w->pcBorrowerInfo->pageVisible(w->page(name));
    }
};


// Account 200 is the second one on file, so the window cannot pass by staying on the first row.
// Closing must give back the tables it took, down to a use count of 0, or the files would stay
// open.
TEST_F(LoanWindow, OpensOnTheCurrentAccountAndASecondOpenBringsTheSameWindowForward)
{
    addAccount("100");
    addAccount("200");
    TfrmInpuBorr* w = open("200");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Edit Borrower Information");
    EXPECT_TRUE(data->BorrowerEditorOpen);
    EXPECT_EQ(w->EditACCOUNT->text(), "200");
    EXPECT_EQ(shown(w->control("EditL_NAME")), "Lee 200");
    EXPECT_EQ(w->pcBorrowerInfo->currentWidget(), w->page("tsBorrowerPage1"));
    EXPECT_EQ(QApplication::focusWidget(), w->control("EditMR_MRS"));

    main->Dispatch("Borrower1");
    settle();
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(frmInpuBorr.data(), w);
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), w->subWindow());

    closeWindow(w);
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(data->BorrowerEditorOpen);
    for (xbase::Table* t : {&data->tblBorrowers, &data->tblLoans, &data->tblCompany, &data->tblProperties,
                            &data->tblLupAmort, &data->tblCrossE})
        EXPECT_EQ(data->UseCount(*t), 0) << data->ComponentName(*t);
    EXPECT_FALSE(data->tblLoans.isOpen());
}

// Every field of the description shows its own table field: each row of the account holds a
// value of its own in every text, date and logical field, and each control must show it.
TEST_F(LoanWindow, EveryPagesFieldsAreBoundToTheirTableFields)
{
    setOptions({{19, 'Y'}, {20, 'Y'}, {23, 'B'}});  // custom fields, California, collection fee
    addAccount("100");
    folder.addRow("COMMERC", {{"ACCOUNT", "100"}});
    folder.addRow("ENCUMBER", {{"ACCOUNT", "100"}});
    folder.addRow("CROSSP", {{"ACCOUNT", "100"}, {"PROPERTYNO", "1"}});
    std::map<std::string, std::string> expected;  // TABLE.FIELD -> what the control shows
    // Runs on across the fields of all six tables, which is what varies the dates.
    int n = 0;
    for (LoanTable table : {LoanTable::Borrower, LoanTable::Loan, LoanTable::Property, LoanTable::Commerc,
                            LoanTable::Encumber, LoanTable::CrossP}) {
        xbase::Table t(folder.file(records::LoanTableFile(table)));
        t.open();
        t.first();
        ASSERT_FALSE(t.eof());
        t.edit();
        for (const xbase::FieldDef& f : t.fields()) {
            const std::string key = std::string(records::LoanTableFile(table)) + "." + f.name;
            ++n;
            // These tie a row to its account and property; overwriting them would leave the window
            // without its rows.
            if (f.name == "ACCOUNT" || f.name == "PROPERTYNO")
                continue;
            if (f.type == xbase::FieldType::Char && f.width >= 2) {
                std::string v = f.name.substr(0, static_cast<std::size_t>(f.width));
                // The value is the field's own name cut to its width, so a control bound to the
                // wrong field shows the wrong name.
                t.setString(f.name, v);
                expected[key] = v;
            } else if (f.type == xbase::FieldType::Date) {
                // For n = 25 this is 02/26/2006: 2001 + 5, 1 + 1 and 1 + 25. The day stays at 28
                // or below, so the date exists in every month.
                const base::Date d = base::Date::fromYmd(2001 + n % 20, 1 + n % 12, 1 + n % 28);
                t.setDate(f.name, d);
                expected[key] = d.toMdy();
            } else if (f.type == xbase::FieldType::Logical) {
                t.setBoolean(f.name, true);
                expected[key] = "T";
            }
        }
        t.post();
    }
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    int checked = 0;
    // Walks the window's own description of its fields, so a field added there is covered without
    // a change to this test.
    for (const records::PageField& f : records::LoanWindowFields()) {
        const std::string key = std::string(records::LoanTableFile(f.table)) + "." + f.field;
        SCOPED_TRACE(std::string(f.name) + " " + key);
        QWidget* c = w->control(f.name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->parentWidget() && w->page(f.page)->isAncestorOf(c), true) << "on page " << f.page;
        auto it = expected.find(key);
        // Numbers and one-character fields have no expected value; for them only the control and
        // its page are checked.
        if (it == expected.end())
            continue;
        switch (f.control) {
        case records::FieldControl::CheckBox:
            EXPECT_TRUE(qobject_cast<QCheckBox*>(c)->isChecked());
            break;
        case records::FieldControl::Edit:
        case records::FieldControl::Password:
        case records::FieldControl::DateEdit:
        case records::FieldControl::DatePicker:
            // For a password box text() gives the real content, not the dots on the screen.
            EXPECT_EQ(shown(c).toStdString(), it->second);
            break;
        default:
            continue;
        }
        ++checked;
    }
    // Keeps the test from passing when the loop has skipped nearly everything.
    EXPECT_GT(checked, 350);
    // Captions stand beside their controls.
    EXPECT_EQ(w->captionOf(w->control("L_Rate"))->text(), "Int. Rate");
    EXPECT_EQ(qobject_cast<QCheckBox*>(w->control("ckbxOWNER_OCC"))->text(), "Owner Occupied");
    EXPECT_EQ(w->captionOf(w->control("EditNOTEO_2"))->text(), "Name of Loan Seller 1");
    closeQuietly(w);
}

// Amounts show separators and two decimals, rates three decimals and counts none. A stored
// 20250131 is shown as 01/31/2025.
TEST_F(LoanWindow, DatesAmountsRatesAndCountsShowAsTheLayoutsSayAndCodesThroughTheirLists)
{
    folder.addRow("LOOKUP", {{"TYPE", "Z"}, {"VALUE", "A"}, {"MEANING", "Amortized"}});
    folder.addRow("LOOKUP", {{"TYPE", "Z"}, {"VALUE", "I"}, {"MEANING", "Interest Only"}});
    addAccount("100", {{"LOANAMT", "123456.78"}, {"RATE", "12.5"}, {"DATE_FUND", "20250131"},
                       {"TYPE_LOAN", "A"},   {"PER_PERIOD", "Quarterly"}, {"BALLON_MOS", "36"}});
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(shown(w->control("L_LoanAmt")), "123,456.78");
    EXPECT_EQ(shown(w->control("L_Rate")), "12.500");
    EXPECT_EQ(shown(w->control("L_Term")), "360");
    EXPECT_EQ(shown(w->control("L_Ballon_Mos")), "36");
    EXPECT_EQ(shown(w->control("L_Date_fund")), "01/31/2025");
    EXPECT_EQ(shown(w->control("edtPER_PERIOD")), "Quarterly");
    // The list takes its entries from the LOOKUP rows of type Z, while the loan row stores only
    // the code.
    auto* type = get<ui::LookupCombo>(w, "L_Type_Loan");
    EXPECT_EQ(type->lookupValue(), "A");
    EXPECT_GE(type->rowCount(), 2);
    closeWindow(w);
}

TEST_F(LoanWindow, TheCodesOfANewDataFolderFillTheLoansPickLists)
{
    {
        // What a new data folder holds (the fixture starts without codes).
        xbase::Table lookup(core::FileInFolder(folder.path(), "LOOKUP.DBF"));
        // Exclusive use ends with this block, before the window opens the table for its lists.
        lookup.open(xbase::OpenMode::Exclusive);
        core::AddDefaultLookupCodes(lookup);
    }
    addAccount("100", {{"TYPE_LOAN", "H"}, {"P_OR_R", "R"}, {"PIPESTAT", "7"}, {"AGT_PRIN", "F"}, {"ADJUSTABLE", "V"}});
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* control;
        int codes;
        const char* value;
        const char* shown;
    };
    for (const Case& c : {Case{"L_Type_Loan", 16, "H", "HELOC / Credit Line"}, Case{"lcbP_OR_R", 3, "R", "Refinance"},
                          Case{"L_PipeStat", 6, "7", "Article 7"}, Case{"lcbAGT_PRIN", 3, "F", "Funded Only"},
                          Case{"L_Adjustable", 3, "V", "Variable"}}) {
        SCOPED_TRACE(c.control);
        auto* list = get<ui::LookupCombo>(w, c.control);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->rowCount(), c.codes);
        EXPECT_EQ(list->lookupValue(), c.value);
        // Column 1 of the list holds the meaning alone, while the closed box shows both, such as
        // "R = Refinance".
        EXPECT_EQ(list->model()->index(list->currentIndex(), 1).data().toString(), QString::fromLatin1(c.shown));
        EXPECT_EQ(list->currentText(), QString::fromLatin1(c.value) + " = " + QString::fromLatin1(c.shown));
    }
    closeQuietly(w);
}

// The name is stored by the page change alone, with no Save in between; the rate is stored by the
// navigator's Post on the same page.
TEST_F(LoanWindow, AnEditIsPostedBySaveAndByAPageChange)
{
    addAccount("100");
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    auto* first = get<ui::DbEdit>(w, "EditF_NAME");
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(first, QStringLiteral("Beth"));
    w->pcBorrowerInfo->setCurrentWidget(w->page("tsLoanPage1"));
    settle();
    EXPECT_EQ(field("BORROWER", "100", "F_NAME"), "Beth");

    auto* rate = get<ui::DbEdit>(w, "L_Rate");
    rate->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rate, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(rate, QStringLiteral("7.25"));
    QTest::keyClick(rate, Qt::Key_Tab);
    w->DBNavigator1->click(ui::NavButton::Post);
    settle();
    EXPECT_EQ(field("LOAN", "100", "RATE"), "7.25");
    closeWindow(w);
}

// No loan field is touched, so the Save button has to follow the borrower row as well: off after
// opening, on with the first change to the name, off again once it is saved.
TEST_F(LoanWindow, SaveStoresABorrowerEditWhileTheLoanRowIsAtRest)
{
    addAccount("101");
    TfrmInpuBorr* w = open("101");
    ASSERT_NE(w, nullptr);
    QToolButton* save = w->DBNavigator1->button(ui::NavButton::Post);
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    auto* first = get<ui::DbEdit>(w, "EditF_NAME");
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(first, QStringLiteral("Cara"));
    settle();
    EXPECT_TRUE(save->isEnabled()) << "a borrower edit is offered for saving";
    w->DBNavigator1->click(ui::NavButton::Post);
    settle();
    EXPECT_EQ(field("BORROWER", "101", "F_NAME"), "Cara");
    EXPECT_FALSE(save->isEnabled());
    closeWindow(w);
}

TEST_F(LoanWindow, TabGoesThroughAPageInTheOrderOfItsFields)
{
    addAccount("100");
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    w->pcBorrowerInfo->setCurrentWidget(w->page("tsLoanPage1"));
    settle();
    std::vector<QWidget*> order;
    for (const records::PageField& f : records::LoanWindowFields())
        if (std::string(f.page) == "tsLoanPage1")
            order.push_back(w->control(f.name));
    // Each field's next stop (visible ones) is the next field of the description.
    for (std::size_t i = 0; i + 1 < 6; ++i) {
        // The focus chain also holds widgets that Tab does not stop at, so those are passed over.
        // The loop covers five steps, from the first field to the sixth.
        QWidget* next = order[i]->nextInFocusChain();
        while (next && next != order[i + 1] && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i + 1]) << order[i]->objectName().toStdString();
    }
    get<QWidget>(w, "L_LoanAmt")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w->control("L_Rate"));
    closeWindow(w);
}

// ---- repairs of activation -----------------------------------------------------------------

TEST_F(LoanWindow, MissingLoanAndPropertyRowsAreMadeAgainOnceWithTheirMessages)
{
    // Only the borrower row exists, so opening has to make the loan and the property row, with one
    // message for each. The new loan starts with the period "Monthly".
    folder.addRow("BORROWER", {{"ACCOUNT", "100"}});
    qvtest::prompts().expectMessage(K::Information, "Missing Loan file corrected. Please verify data.");
    qvtest::prompts().expectMessage(K::Information, "Missing property record corrected. Please verify data.");
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rowsOf("LOAN", "100"), 1);
    EXPECT_EQ(rowsOf("PROPERTY", "100"), 1);
    EXPECT_EQ(field("LOAN", "100", "PER_PERIOD"), "Monthly");
    closeQuietly(w);
    // A second open finds them.
    w = open("100");
    // No message is queued for this open, and the count of 1 shows that no second row was made.
    EXPECT_EQ(rowsOf("LOAN", "100"), 1);
    closeQuietly(w);
}

// Account 100 lacks its loan and property rows; account 200 has a penalty without expiry and no
// period. Opening would repair all of this for another user. Here nothing may be written, and no
// message is queued.
TEST_F(LoanWindow, AReadOnlyUserGetsNoRepairsAndNoMessages)
{
    folder.addRow("BORROWER", {{"ACCOUNT", "100"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "200"}});
    folder.addRow("LOAN", {{"ACCOUNT", "200"}, {"PPP_USED", "T"}, {"BALLON_DAY", "20300601"}});
    data->ReadOnlyUser = true;
    data->UserLevel = 1;
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rowsOf("LOAN", "100"), 0);
    EXPECT_EQ(rowsOf("PROPERTY", "100"), 0);
    closeWindow(w);
    w = open("200");
    EXPECT_EQ(field("LOAN", "200", "PPP_EXP"), "");
    EXPECT_EQ(field("LOAN", "200", "PER_PERIOD"), "");
    closeWindow(w);
}

// Account 100 has no penalty terms, so it gets PPP_MO 6, PPP_BAL 80 and PPP_UNPBAL, with the
// expiry taken from BALLON_DAY. Account 200 has its own terms, 3 and 50, so only the missing
// expiry is filled in. Account 300 has PPP_USED off and stays as it is, although its BALLON_DAY
// would give a date.
TEST_F(LoanWindow, OpeningRepairsAPenaltyWithoutExpiryAndLeavesOtherLoansAlone)
{
    addAccount("100", {{"PPP_USED", "T"}, {"BALLON_DAY", "20300601"}, {"PPP_MO", "0"}, {"PPP_BAL", "0"}});
    addAccount("200", {{"PPP_USED", "T"}, {"BALLON_DAY", "20300601"}, {"PPP_MO", "3"}, {"PPP_BAL", "50"}});
    addAccount("300", {{"PPP_USED", "F"}, {"BALLON_DAY", "20300601"}});  // a new account's loan without a penalty
    for (const char* a : {"100", "200", "300"})
        closeWindow(open(a));
    EXPECT_EQ(field("LOAN", "100", "PPP_EXP"), "06/01/2030");
    EXPECT_EQ(field("LOAN", "100", "PPP_MO"), "6");
    EXPECT_EQ(field("LOAN", "100", "PPP_BAL"), "80");
    EXPECT_EQ(field("LOAN", "100", "PPP_UNPBAL"), "True");

    EXPECT_EQ(field("LOAN", "200", "PPP_EXP"), "06/01/2030");
    EXPECT_EQ(field("LOAN", "200", "PPP_MO"), "3");
    EXPECT_EQ(field("LOAN", "200", "PPP_BAL"), "50");
    EXPECT_EQ(field("LOAN", "200", "PPP_UNPBAL"), "False");

    EXPECT_EQ(field("LOAN", "300", "PPP_USED"), "False");
    EXPECT_EQ(field("LOAN", "300", "PPP_EXP"), "");
    EXPECT_EQ(field("LOAN", "300", "PPP_MO"), "0");
}

TEST_F(LoanWindow, AUserBelowLevelFourSeesNoTaxIdWhileARepairFindsTheRowHeldElsewhere)
{
    // The penalty repair of activation wants to write this loan row.
    addAccount("100", {{"PPP_USED", "T"}, {"BALLON_DAY", "20300601"}}, {{"SS_NUM", "123-45-6789"}});
    // Stands for another workstation, which holds the loan row from edit() until cancel() below.
    OtherProgram other(folder.file("LOAN.DBF"), "100");
    other.table().edit();
    data->UserLevel = 2;
    qvtest::prompts().expectMessage(K::Warning, "is in use");
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    // The repair cannot write, but opening still has to run to its end: the tax ids hidden for
    // level 2, the first page in front and the focus in its first field.
    EXPECT_EQ(qvtest::prompts().records().size(), 1u) << "one busy message";
    EXPECT_TRUE(w->control("EditSS_NUM")->isHidden());
    EXPECT_TRUE(w->control("EditCO_SS_NUM")->isHidden());
    EXPECT_EQ(w->pcBorrowerInfo->currentWidget(), w->page("tsBorrowerPage1"));
    EXPECT_EQ(QApplication::focusWidget(), w->control("EditMR_MRS"));
    EXPECT_EQ(field("LOAN", "100", "PPP_MO"), "0") << "the repair waits for the row";
    // Released before the window closes, because closing writes the fee boxes back to the loan
    // row.
    other.table().cancel();
    closeQuietly(w);
}

// Record numbers change under the open window: once the row of 050 is packed out, account 300
// moves from record 4 to record 3. The window has to find its row again by account, or the later
// edit would miss it.
TEST_F(LoanWindow, AReindexLeavesTheWindowOnItsRowAndAnEditThenSavedChangesOnlyThatRow)
{
    for (const char* a : {"050", "100", "200", "300"}) {
        addAccount(a, {{"LOANAMT", "1000"}});
        folder.addRow("ENCUMBER", {{"ACCOUNT", a}});
    }
    {
        // A row the pack takes out, so that every later row is renumbered.
        for (const char* file : {"BORROWER.DBF", "LOAN.DBF", "PROPERTY.DBF"}) {
            xbase::Table t(folder.file(file));
            t.open();
            t.first();
            // This only marks the row as deleted; the reindex below takes it out.
            t.deleteRecord();
        }
    }
    TfrmInpuBorr* w = open("300");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->EditACCOUNT->text(), "300");
    EXPECT_TRUE(core::ReindexDataTables(*data).empty());
    settle();
    EXPECT_EQ(base::trim(data->tblLoans.asString("ACCOUNT")), "300");
    EXPECT_EQ(base::trim(data->tblBorrowers.asString("ACCOUNT")), "300");
    EXPECT_EQ(w->EditACCOUNT->text(), "300");
    EXPECT_EQ(shown(w->control("EditL_NAME")), "Lee 300");
    // The liens shown are still the account's own.
    int liens = 0;
    // An own lien counts 1 and a foreign one 100, so the sum is 1 only for a single lien that
    // belongs to the account.
    for (data->tblEncum.first(); !data->tblEncum.eof(); data->tblEncum.next())
        liens += base::trim(data->tblEncum.asString("ACCOUNT")) == "300" ? 1 : 100;
    EXPECT_EQ(liens, 1);
    // The loop has left the shared table past its end; this puts it back on a row for the window.
    data->tblEncum.first();

    w->pcBorrowerInfo->setCurrentWidget(w->page("tsLoanPage1"));
    settle();
    auto* amount = get<ui::DbEdit>(w, "L_LoanAmt");
    amount->setFocus(Qt::TabFocusReason);
    QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(amount, "2500");
    get<QWidget>(w, "EditDOT_NUM")->setFocus(Qt::TabFocusReason);
    w->DBNavigator1->click(ui::NavButton::Post);
    settle();
    EXPECT_EQ(field("LOAN", "300", "LOANAMT"), "2500");
    for (const char* a : {"100", "200"})
        EXPECT_EQ(field("LOAN", a, "LOANAMT"), "1000") << a;
    closeQuietly(w);
}

// Every date field of every page takes the date as digits only, as the mask shows it.
TEST_F(LoanWindow, DigitsTypedIntoEveryDateFieldOfEveryPageGiveTheDate)
{
    setOptions({{19, 'Y'}, {20, 'Y'}});  // custom fields, California
    // With EXNOT_TYPE E the existing-notes page shows and tsHypotication does not, so one account
    // cannot reach the date fields of both. The marks for commercial and cross collateral bring in
    // two more pages.
    addAccount("100", {{"EXNOTE", "T"}, {"EXNOT_TYPE", "H"}, {"COMM_OTHLN", "C"}, {"CROSSCOL", "T"}});
    addAccount("200", {{"EXNOTE", "T"}, {"EXNOT_TYPE", "E"}});
    folder.addRow("ENCUMBER", {{"ACCOUNT", "100"}});
    folder.addRow("CROSSP", {{"ACCOUNT", "100"}, {"PROPERTYNO", "1"}});
    int typed = 0;
    for (const char* account : {"100", "200"}) {
        TfrmInpuBorr* w = open(account);
        ASSERT_NE(w, nullptr);
        for (const records::PageField& f : records::LoanWindowFields()) {
            if (f.control != records::FieldControl::DateEdit && f.control != records::FieldControl::DatePicker)
                continue;
            if (f.readOnly || !w->pcBorrowerInfo->pageVisible(w->page(f.page)))
                continue;
            SCOPED_TRACE(std::string(account) + " " + f.name);
            w->pcBorrowerInfo->setCurrentWidget(w->page(f.page));
            settle();
            auto* e = get<QLineEdit>(w, f.name);
            if (!e || e->isHidden())
                continue;
            // Leaving the first payment date ends with the loan-entry warnings (the loan is
            // still marked incomplete).
            const bool firstPayment = std::string(f.name) == "L_Date_pmt_1";
            if (firstPayment)
                qvtest::prompts().expectMessage(K::Warning, records::MsgIncomplete);
            e->setFocus(Qt::TabFocusReason);
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(e, Qt::Key_Delete);
            // The mask keeps its fixed places even when the box is empty. Typing has to start at
            // the first one, or the digits would land in the wrong parts of the date.
            e->home(false);
            QTest::keyClicks(e, "01152027");
            QTest::keyClick(e, Qt::Key_Tab);
            settle();
            // The incomplete warning is expected for this field and must not count in the check
            // that follows.
            if (firstPayment)
                qvtest::prompts().clear();
            EXPECT_TRUE(qvtest::prompts().records().empty()) << (qvtest::prompts().records().empty() ? "" : qvtest::prompts().records().back().text);
            qvtest::prompts().clear();
            EXPECT_EQ(e->text(), "01/15/2027");
            ++typed;
        }
        w->DBNavigator1->click(ui::NavButton::Post);
        settle();
        closeQuietly(w);
    }
    EXPECT_EQ(field("LOAN", "100", "DATE_FUND"), "01/15/2027");
    EXPECT_EQ(field("LOAN", "100", "NOTEL_INT"), "01/15/2027");
    EXPECT_EQ(field("LOAN", "200", "NOTED"), "01/15/2027");
    // Shows that the skips above have not quietly left out most of the fields.
    EXPECT_GT(typed, 20);
}

TEST_F(LoanWindow, EntryAndLayoutAsAUserExpectsThem)
{
    setOptions({{19, 'Y'}, {20, 'Y'}});  // custom fields, California
    addAccount("100", {{"TYPE_LOAN", "A"}, {"LOANAMT", "1000"}, {"EXNOTE", "T"}, {"EXNOT_TYPE", "H"},
                       {"COMM_OTHLN", "C"}, {"CROSSCOL", "T"}});
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    // The title is a narrow box of its own, captioned as such.
    auto* title = get<QWidget>(w, "EditMR_MRS");
    EXPECT_EQ(w->captionOf(title)->text(), "Title");
    EXPECT_LT(title->width(), get<QWidget>(w, "EditF_NAME")->width());

    // Every page fits the window's 800 pixels.
    EXPECT_LE(w->subWindow()->width(), 800);
    for (const records::PageInfo& p : records::LoanWindowPages()) {
        if (!w->pcBorrowerInfo->pageVisible(w->page(p.name)))
            continue;
        w->pcBorrowerInfo->setCurrentWidget(w->page(p.name));
        settle();
        auto* scroll = w->page(p.name)->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr) << p.name;
        // A horizontal scroll bar means that the page needs more width than the window gives; the
        // failure text names both widths.
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible())
            << p.name << " needs " << scroll->widget()->minimumSizeHint().width() << " of " << scroll->viewport()->width();
    }

    // The distribution's captions stand beside their values.
    w->pcBorrowerInfo->setCurrentWidget(w->page("tsDistribution"));
    settle();
    for (const char* name : {"lblLoanAmount", "lblMonthlyPmt", "lblLoanType", "lblPctAssign", "lblUnAssignBal",
                             "lblTotSvcFee"}) {
        QWidget* value = w->control(name);
        // A caption has the name of its value with "Caption" added. The same y and a smaller x put
        // it on the same line, to the left.
        QWidget* caption = w->findChild<QWidget*>(QString::fromLatin1(name) + QStringLiteral("Caption"));
        ASSERT_TRUE(value && caption) << name;
        EXPECT_EQ(caption->y(), value->y()) << name;
        EXPECT_LT(caption->x(), value->x()) << name;
    }

    // Enter goes on to the next field; Esc takes back an entry.
    w->pcBorrowerInfo->setCurrentWidget(w->page("tsLoanPage1"));
    settle();
    auto* amount = get<ui::DbEdit>(w, "L_LoanAmt");
    amount->setFocus(Qt::TabFocusReason);
    QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(amount, "2500");
    QTest::keyClick(amount, Qt::Key_Escape);
    EXPECT_EQ(data->tblLoans.asCurrency("LOANAMT"), base::Currency::fromInt(1000));
    // While the box has the focus it shows the plain number 1000, without the separators and
    // decimals of a box at rest.
    EXPECT_EQ(amount->text(), "1000");
    QTest::keyClick(amount, Qt::Key_Return);
    settle();
    EXPECT_NE(QApplication::focusWidget(), amount);
    closeQuietly(w);
}

// An empty PPP_3 takes the default marks "Y Y", one character for each box, so boxes 1 and 3 are
// checked and box 2 is not. An empty period becomes Monthly. The fee of 12.5 is reset to 0,
// because none of the options given here turns on a collection fee.
TEST_F(LoanWindow, OpeningFillsTheLoansDefaultsAndEmptyMarks)
{
    setOptions({}, "Y Y");
    addAccount("100", {{"PPP_3", ""}, {"PER_PERIOD", ""}, {"BORR_FEE", "12.5"}});
    {
        // A logical field that holds nothing at all (older rows) reads as unchecked and is stored so.
        xbase::Table t(folder.file("BORROWER.DBF"));
        t.open();
        t.first();
        t.edit();
        t.clearField("INACTIVE");
        t.post();
    }
    main->ImageFolder = "C:\\IMAGES";
    // Added row by row, because addAccount() fills IMAGE_NAME and this account needs it empty.
    folder.addRow("BORROWER", {{"ACCOUNT", "200"}});
    folder.addRow("LOAN", {{"ACCOUNT", "200"}});
    folder.addRow("PROPERTY", {{"ACCOUNT", "200"}});
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(field("LOAN", "100", "PPP_3"), "Y Y");
    EXPECT_EQ(field("LOAN", "100", "PER_PERIOD"), "Monthly");
    EXPECT_EQ(field("LOAN", "100", "BORR_FEE"), "0") << "no collection fee at this company";
    EXPECT_EQ(field("BORROWER", "100", "INACTIVE"), "False");
    EXPECT_EQ(field("PROPERTY", "100", "IMAGE_NAME"), "C:\\PICTURES") << "a folder on file stays";
    EXPECT_TRUE(get<QWidget>(w, "edtBorrCollFee")->isHidden());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(w->control("ckbx_Def_PPP1"))->isChecked());
    EXPECT_FALSE(qobject_cast<QCheckBox*>(w->control("ckbx_Def_PPP2"))->isChecked());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(w->control("ckbx_Def_PPP3"))->isChecked());
    closeQuietly(w);
    closeQuietly(open("200"));
    EXPECT_EQ(field("PROPERTY", "200", "IMAGE_NAME"), "C:\\IMAGES") << "an empty folder takes the program's";
}

// PPP_1 holds one character for each box: seven blanks, then Y at place 8, a blank at 9 and Y at
// 10. Box 9 is checked by hand. Closing writes all 41 places anew with N for an unchecked box, so
// the field begins NNNNNNNYYYN. By the same rule PPP_3 goes from "Y" to "YNN" and so on.
TEST_F(LoanWindow, TheFeeBoxesComeFromTheLoanAndGoBackWhenTheWindowCloses)
{
    addAccount("100", {{"PPP_1", "       Y Y"}, {"PPP_3", "Y"}});
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    auto box = [&](const char* name) { return qobject_cast<QCheckBox*>(w->control(name)); };
    EXPECT_TRUE(box("ckbx_PPP8")->isChecked());
    EXPECT_TRUE(box("ckbx_PPP10")->isChecked());
    EXPECT_FALSE(box("ckbx_PPP9")->isChecked());
    EXPECT_TRUE(box("ckbx_Def_PPP1")->isChecked());
    EXPECT_FALSE(box("ckbx_Def_PPP1")->isEnabled()) << "the per-loan APR flags are for administrators";
    EXPECT_EQ(box("ckbx_PPP8")->text(), "");
    box("ckbx_PPP9")->setChecked(true);
    closeWindow(w);
    const std::string toBroker = field("LOAN", "100", "PPP_1");
    ASSERT_EQ(toBroker.size(), 41u);
    EXPECT_EQ(toBroker.substr(0, 11), "NNNNNNNYYYN");
    EXPECT_EQ(field("LOAN", "100", "PPP_3").substr(0, 3), "YNN");
}

// First no options, level 3 and one set of loan marks, then three options, level 5 and other
// marks. That way five of the pages are each seen both hidden and shown.
TEST_F(LoanWindow, PagesAndFieldsFollowTheOptionsTheLoanAndTheUser)
{
    addAccount("100", {{"EXNOTE", "T"}, {"EXNOT_TYPE", "E"}, {"CROSSCOL", "T"}});
    addAccount("200", {{"COMM_OTHLN", "C"}});
    data->UserLevel = 3;
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(pageShown(w, "tsSec32"));
    EXPECT_FALSE(pageShown(w, "tsCustomFields"));
    EXPECT_FALSE(pageShown(w, "tsCommerce"));
    EXPECT_TRUE(pageShown(w, "tsExistingNotes"));
    EXPECT_FALSE(pageShown(w, "tsHypotication"));
    EXPECT_TRUE(pageShown(w, "tsCrossProp"));
    EXPECT_TRUE(w->control("ckbxCA_DRE")->isHidden());
    EXPECT_TRUE(w->control("EditSS_NUM")->isHidden()) << "level 3 sees no tax ids";
    EXPECT_TRUE(w->captionOf(w->control("EditSS_NUM"))->isHidden());
    EXPECT_EQ(w->LoanDistGrid->rows(), 0) << "the distribution comes with its own rules";
    EXPECT_EQ(qobject_cast<QLabel*>(w->control("lblPctAssign"))->text(), "0.00");
    closeWindow(w);

    // Option 2 turns on the Canadian features, here the ckbxCA_DRE box and the T5 wording; 20
    // brings the tsSec32 page and 19 the custom fields.
    setOptions({{2, 'Y'}, {20, 'Y'}, {19, 'Y'}});
    data->UserLevel = 5;
    w = open("200");
    EXPECT_TRUE(pageShown(w, "tsSec32"));
    EXPECT_TRUE(pageShown(w, "tsCustomFields"));
    EXPECT_TRUE(pageShown(w, "tsCommerce"));
    EXPECT_FALSE(pageShown(w, "tsExistingNotes"));
    EXPECT_FALSE(pageShown(w, "tsCrossProp"));
    EXPECT_FALSE(w->control("ckbxCA_DRE")->isHidden());
    EXPECT_EQ(qobject_cast<QCheckBox*>(w->control("ckbxNO_P1098"))->text(), "Exclude from Printed T5");
    EXPECT_FALSE(w->control("EditSS_NUM")->isHidden());
    // Nothing is asked here, because the loan already carries the mark C; checking the box by hand
    // asks first.
    EXPECT_EQ(rowsOf("COMMERC", "200"), 1) << "the commercial row is made with the page";
    closeWindow(w);
}

// This company account gets a layout for businesses: the personal name boxes are hidden, and
// captions speak of a TIN and officers.
TEST_F(LoanWindow, TheBusinessBorrowerLayoutOfOneCustomer)
{
    data->CompanyAccount = "KESTRAVIN";
    addAccount("100");
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(qobject_cast<QPushButton*>(w->control("PPPButton"))->text(), "Kestravin Other");
    EXPECT_TRUE(w->control("EditF_NAME")->isHidden());
    EXPECT_TRUE(w->control("EditMR_MRS")->isHidden());
    EXPECT_EQ(w->captionOf(w->control("EditSS_NUM"))->text(), "TIN");
    EXPECT_EQ(w->captionOf(w->control("EditCOBORR2"))->text(), "Officer # 1");
    EXPECT_EQ(w->captionOf(w->control("EditPROP3D"))->text(), "Description # 4");
    // The usual first field is hidden in this layout, so the opening focus has to go elsewhere.
    EXPECT_NE(QApplication::focusWidget(), w->control("EditMR_MRS"));
    closeWindow(w);
}

// ---- leaving a record ------------------------------------------------------------------------

TEST_F(LoanWindow, TheCloseButtonWarnsAboutTheLoanAndFillsItsDates)
{
    // The funding on a 31st and the rate of 0.5 each raise a warning, and status S keeps the
    // incomplete warning away. The empty dates are then filled, NEXT_PMT from DATE_PMT_1 and
    // INT_PAID_2 from DATE_FUND.
    addAccount("100", {{"PIPESTAT", "S"}, {"DATE_PMT_1", "20250301"}, {"DATE_FUND", "20250131"},
                       {"REM_BAL", "5000"}, {"RATE", "0.5"}});
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    qvtest::prompts().expectMessage(K::Warning, "Funding Dates on the 31st are problematic");
    qvtest::prompts().expectMessage(K::Warning, "Warning - Verify interest rate");
    closeWindow(w);
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty()) << "the warnings do not stop the close";
    EXPECT_EQ(field("LOAN", "100", "NEXT_PMT"), "03/01/2025");
    EXPECT_EQ(field("LOAN", "100", "INT_PAID_2"), "01/31/2025");
}

// Funding on the 1st and the default rate of 10 keep the other leave warnings away, so this one
// comes alone.
TEST_F(LoanWindow, AnIncompleteLoanWithBothDatesIsNamedWhenLeft)
{
    addAccount("100", {{"PIPESTAT", "I"}, {"DATE_PMT_1", "20250301"}, {"DATE_FUND", "20250201"}});
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    qvtest::prompts().expectMessage(K::Warning,
                                    "This loan is marked Incomplete. Change the status when ready to service.");
    closeWindow(w);
}

TEST_F(LoanWindow, SelectChoosesAnotherAccountInTheOpenWindowOrKeepsThisOne)
{
    addAccount("100");
    addAccount("200");
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    // The runner below captures this by reference and serves both clicks: "200" selects that
    // account, an empty string cancels.
    std::string pick = "200";
    bool addShown = false;
    core::setModalRunner([&](QDialog& d) {
        auto* picker = qobject_cast<TfrmActive*>(&d);
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return int(ui::mrCancel);
        // Asked before show(): isVisibleTo() tells whether the button will appear once its dialog
        // does.
        addShown = picker->AddBtn->isVisibleTo(picker);
        d.show();
        if (pick.empty()) {
            picker->btnCancel->click();
        } else {
            picker->edtBorrower->setText(QString::fromStdString(pick));
            // Puts the shared borrower table on the chosen row, as a choice in the picker's list
            // would.
            data->tblBorrowers.findKey(pick);
            picker->btnSelect->click();
        }
        settle();
        // The runner replaces the dialog's event loop, so it has to hand back the result that the
        // clicked button has set.
        return picker->modalResult();
    });
    w->SelectBtn->click();
    settle();
    EXPECT_TRUE(addShown);
    EXPECT_EQ(data->CurAccount, "200");
    EXPECT_EQ(w->EditACCOUNT->text(), "200");
    EXPECT_EQ(shown(w->control("EditL_NAME")), "Lee 200");

    pick.clear();
    w->SelectBtn->click();
    settle();
    EXPECT_EQ(data->CurAccount, "200");
    EXPECT_EQ(w->EditACCOUNT->text(), "200");
    closeWindow(w);
}

TEST_F(LoanWindow, SwitchingBackToTheWindowShowsTheAccountChosenMeanwhile)
{
    addAccount("100");
    addAccount("200");
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    // Another window of the program becomes the active one and changes the current account.
    auto* other = new ui::MdiChild;
    other->setObjectName(QStringLiteral("frmOther"));
    ui::addMdiChild(main->mdiArea(), other);
    settle();
    // The window must really have lost its activation, or making it active again below would
    // change nothing and reload nothing.
    EXPECT_NE(main->mdiArea()->activeSubWindow(), w->subWindow());
    data->CurAccount = "200";
    main->mdiArea()->setActiveSubWindow(w->subWindow());
    settle();
    EXPECT_EQ(w->EditACCOUNT->text(), "200");
    EXPECT_EQ(shown(w->control("EditL_NAME")), "Lee 200");
    closeWindow(w);
}

// The repair of missing rows is for a borrower on file. For 999 there is none, so the window
// warns, empties its fields instead of keeping those of account 100, and makes no loan or property
// row.
TEST_F(LoanWindow, AnAccountNoLongerOnFileShowsNothingOfAnotherAndRepairsNothing)
{
    addAccount("100");
    data->CurAccount = "100";
    TfrmInpuBorr* w = open("100");
    ASSERT_NE(w, nullptr);
    // Another workstation removed account 999 while it was chosen here.
    auto* other = new ui::MdiChild;
    ui::addMdiChild(main->mdiArea(), other);
    settle();
    data->CurAccount = "999";
    qvtest::prompts().expectMessage(K::Warning, "Account 999 was not found.");
    main->mdiArea()->setActiveSubWindow(w->subWindow());
    settle();
    EXPECT_EQ(w->EditACCOUNT->text(), "");
    EXPECT_EQ(shown(w->control("EditL_NAME")), "");
    EXPECT_EQ(shown(w->control("L_Rate")), "");
    EXPECT_EQ(rowsOf("LOAN", "999"), 0);
    EXPECT_EQ(rowsOf("PROPERTY", "999"), 0);
    data->CurAccount = "100";
    closeQuietly(w);
}

// ---- the loan payment ------------------------------------------------------------------------

// The loan window on its "Loan Info" page, with the loan row's figures at hand.
class LoanPaymentWindow : public LoanWindow {
protected:
    // The payment boxes are on tsLoanPage1, so that page has to be in front before they can take
    // the focus.
    TfrmInpuBorr* openLoanPage(const std::string& account)
    {
        TfrmInpuBorr* w = open(account);
        if (w) {
            w->pcBorrowerInfo->setCurrentWidget(w->page("tsLoanPage1"));
            settle();
        }
        return w;
    }
    // Types text over what a box holds and tabs out of it, or goes to the field `next`.
    void typeAndLeave(TfrmInpuBorr* w, const char* name, const QString& text, const char* next = nullptr)
    {
        auto* e = get<ui::DbEdit>(w, name);
        e->setFocus(Qt::TabFocusReason);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        // Typing replaces the selection, but an empty text types nothing, so blanking a box needs
        // the Delete key.
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, text);
        // Tab moves into the neighbouring box, whose own rule runs when that box is left in turn.
        // Naming a field avoids this where a message should come only once.
        if (next)
            get<QWidget>(w, next)->setFocus(Qt::TabFocusReason);
        else
            QTest::keyClick(e, Qt::Key_Tab);
    }
    // Focus into a control and out again to a field that runs nothing when left.
    void enterAndLeave(TfrmInpuBorr* w, const char* name)
    {
        get<QWidget>(w, name)->setFocus(Qt::TabFocusReason);
        get<QWidget>(w, "EditDOT_NUM")->setFocus(Qt::TabFocusReason);
    }
    // The amount in the row as it stands, posted or not, with two decimals and no separators.
    std::string money(const char* name) const { return data->tblLoans.asCurrency(name).toString(2); }
    void clearPayment()
    {
        xbase::Table& t = data->tblLoans;
        // An earlier field may have left the row in edit already; only a row at rest needs edit().
        if (t.state() == xbase::State::Browse)
            t.edit();
        t.setCurrency("PAYMENT", base::Currency());
    }
    static std::string cents(double v)
    {
        char buf[32];
        // Rounded to whole cents first, halves away from zero, so that the print only formats.
        std::snprintf(buf, sizeof buf, "%.2f", std::round(v * 100) / 100);
        return buf;
    }
    // The payment of an annuity: amount at the periodic rate i over n periods.
    static std::string annuity(double amount, double i, double n) { return cents(amount * i / (1 - std::pow(1 + i, -n))); }
    QString paymentCaption(TfrmInpuBorr* w) { return get<QLabel>(w, "lblPayment")->text(); }
};

TEST_F(LoanPaymentWindow, TypedTermsOfALevelPaymentLoanGiveTheAnnuityPaymentAndItsBalloon)
{
    // Rate and term start at 0, so there is no payment to work out before the third entry.
    addAccount("100", {{"TYPE_LOAN", "A"}, {"RATE", "0"}, {"TERM", "0"}});
    TfrmInpuBorr* w = openLoanPage("100");
    ASSERT_NE(w, nullptr);
    typeAndLeave(w, "L_LoanAmt", "100000");
    typeAndLeave(w, "L_Rate", "12");
    typeAndLeave(w, "L_Term", "360");
    // Twelve percent a year is 1 percent a month: 100000 * 0.01 / (1 - 1.01^-360) is 1028.6126,
    // stored as 1028.61. The balloon of 1036.78 is that payment plus the 8.17 left over.
    EXPECT_EQ(money("PAYMENT"), annuity(100000, 0.01, 360));
    EXPECT_EQ(money("PAYMENT"), "1028.61");
    EXPECT_EQ(shown(w->control("L_Payment")), "1,028.61");
    EXPECT_EQ(data->tblLoans.asInteger("BALLON_MOS"), 360);
    EXPECT_EQ(money("BALLON_AMT"), "1036.78") << "the rows of the rounded-down payment leave 8.17 at the end";
    EXPECT_EQ(money("REM_BAL"), "100000.00") << "not funded yet";
    EXPECT_EQ(paymentCaption(w), "Monthly Pmt");

    // A term of 0 has no payment to spread; the window goes on and keeps what the row holds.
    typeAndLeave(w, "L_Term", "0");
    EXPECT_EQ(money("PAYMENT"), "1028.61");
    typeAndLeave(w, "L_Term", "180");
    EXPECT_EQ(money("PAYMENT"), annuity(100000, 0.01, 180));

    w->DBNavigator1->click(ui::NavButton::Post);
    settle();
    EXPECT_EQ(field("LOAN", "100", "PAYMENT"), annuity(100000, 0.01, 180));
    closeQuietly(w);
}

TEST_F(LoanPaymentWindow, ANumberThatDoesNotFitItsFieldOrIsNegativeIsRefusedAndTheOldValueKept)
{
    addAccount("100", {{"TYPE_LOAN", "A"}, {"LOANAMT", "100000"}, {"RATE", "12"}, {"TERM", "360"}});
    TfrmInpuBorr* w = openLoanPage("100");
    ASSERT_NE(w, nullptr);
    // Passing through the field computes the payment without any typing, which gives the cases
    // known figures to keep.
    enterAndLeave(w, "L_Term");
    ASSERT_EQ(money("PAYMENT"), "1028.61");
    // Each entry is refused at its last character, which a user would see the message after.
    const struct {
        const char* control;
        const char* typed;
        const char* message;
        const char* field;
        double kept;
    } cases[] = {
        {"L_Term", "1000", "TERM holds numbers up to 999 without decimals", "TERM", 360},
        {"L_Rate", "1000", "RATE holds numbers up to 999.999 with 3 decimals", "RATE", 12},
        {"L_Rate", "12.3456", "RATE holds numbers up to 999.999 with 3 decimals", "RATE", 12},
        {"L_LoanAmt", "-5", "LOANAMT cannot be negative", "LOANAMT", 100000},
        {"L_Term", "-1", "TERM cannot be negative", "TERM", 360},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        qvtest::prompts().expectMessage(K::Error, c.message);
        typeAndLeave(w, c.control, c.typed);
        settle();
        EXPECT_EQ(qvtest::prompts().records().size(), 1u);
        qvtest::prompts().clear();
        // The whole old value comes back, not the part typed so far: "1000" is refused at its
        // fourth digit, yet TERM is 360 and not 100. The payment and the balloon must not move
        // either.
        EXPECT_EQ(data->tblLoans.asFloat(c.field), c.kept);
        EXPECT_EQ(money("PAYMENT"), "1028.61");
        EXPECT_EQ(money("BALLON_AMT"), "1036.78");
    }
    closeQuietly(w);
}

TEST_F(LoanPaymentWindow, AnEditShowsAnotherProgramsChangeAndLeavingTheTermsHoldsNoLock)
{
    addAccount("100", {{"TYPE_LOAN", "A"}, {"LOANAMT", "100000"}, {"RATE", "12"}, {"TERM", "360"}});
    TfrmInpuBorr* w = openLoanPage("100");
    ASSERT_NE(w, nullptr);
    // The first round still computes and changes the row, so it is posted. Only then can the
    // second round show that passing through unchanged fields starts no edit.
    for (const char* name : {"L_LoanAmt", "L_Rate", "L_Term", "L_Payment"})
        enterAndLeave(w, name);
    w->DBNavigator1->click(ui::NavButton::Post);
    settle();
    ASSERT_EQ(field("LOAN", "100", "PAYMENT"), "1028.61");

    // Leaving the terms again changes nothing, so nothing holds the row.
    for (const char* name : {"L_LoanAmt", "L_Rate", "L_Term", "L_Payment"})
        enterAndLeave(w, name);
    EXPECT_EQ(data->tblLoans.state(), xbase::State::Browse);
    OtherProgram other(folder.file("LOAN.DBF"), "100");
    ASSERT_NO_THROW(other.table().edit());
    other.table().setCurrency("LOANAMT", base::Currency::fromInt(50000));
    other.table().setInteger("TERM", 180);
    other.table().post();

    // The edit starts from the row as it is now, and every control shows it.
    typeAndLeave(w, "L_Rate", "6");
    // Starting the edit reads the row again, so the other program's 50000 and 180 are shown and go
    // into the payment. At 0.5 percent a month that gives 421.93.
    EXPECT_EQ(shown(w->control("L_LoanAmt")), "50,000.00");
    EXPECT_EQ(shown(w->control("L_Term")), "180");
    EXPECT_EQ(money("PAYMENT"), annuity(50000, 0.005, 180));
    // Below 1000 the box shows no separator, so the plain text from annuity() matches it.
    EXPECT_EQ(shown(w->control("L_Payment")), QString::fromStdString(annuity(50000, 0.005, 180)));
    closeQuietly(w);
}

// The payment is one month's interest, 100000 * 12 percent / 12 = 1000, and the balloon is the
// loan plus that last interest, 101000. At 9 percent both must follow, to 750 and 100750.
TEST_F(LoanPaymentWindow, TheInterestOnlyBalloonFollowsEveryTermChange)
{
    addAccount("100", {{"TYPE_LOAN", "I"}, {"RATE", "0"}, {"TERM", "0"}});
    TfrmInpuBorr* w = openLoanPage("100");
    ASSERT_NE(w, nullptr);
    typeAndLeave(w, "L_LoanAmt", "100000");
    typeAndLeave(w, "L_Rate", "12");
    typeAndLeave(w, "L_Term", "360");
    EXPECT_EQ(money("PAYMENT"), "1000.00");
    EXPECT_EQ(money("BALLON_AMT"), "101000.00");
    EXPECT_EQ(data->tblLoans.asInteger("BALLON_MOS"), 360);
    typeAndLeave(w, "L_Rate", "9");
    EXPECT_EQ(money("PAYMENT"), "750.00");
    EXPECT_EQ(money("BALLON_AMT"), "100750.00");
    EXPECT_EQ(data->tblLoans.asInteger("BALLON_MOS"), 360);
    closeQuietly(w);
}

TEST_F(LoanPaymentWindow, InterestOnlyLoansPayThePeriodsInterestAndRetitleThePayment)
{
    const struct {
        const char* type;
        const char* payment;
        const char* balloon;
    } cases[] = {{"I", "2250.00", "102250.00"}, {"6", "2281.25", "102281.25"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string account = std::string("IO") + c.type;
        addAccount(account, {{"TYPE_LOAN", c.type}, {"LOANAMT", "100000"}, {"PER_PERIOD", "Quarterly"}});
        TfrmInpuBorr* w = openLoanPage(account);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(paymentCaption(w), "Payment") << "the caption follows the loan's frequency";
        typeAndLeave(w, "L_Rate", "9");
        EXPECT_EQ(money("PAYMENT"), c.payment);
        EXPECT_EQ(paymentCaption(w), "Payment");
        EXPECT_EQ(money("BALLON_AMT"), c.balloon);
        EXPECT_EQ(data->tblLoans.asInteger("BALLON_MOS"), 360);
        closeQuietly(w);
    }
}

// A typed payment wins over the calculation, so the change to 11 percent leaves 900.00. Blanking
// the box asks for the calculation again, now at the new rate: 952.32.
TEST_F(LoanPaymentWindow, ATypedPaymentOfTypeTIsKeptUntilItIsBlankedOut)
{
    addAccount("100", {{"TYPE_LOAN", "T"}, {"LOANAMT", "100000"}, {"RATE", "12"}, {"TERM", "360"}});
    TfrmInpuBorr* w = openLoanPage("100");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(get<QWidget>(w, "L_Payment")->toolTip(), "Blank out to recalculate unless Amortization type is 'M'anual");
    typeAndLeave(w, "L_Payment", "900");
    EXPECT_EQ(money("PAYMENT"), "900.00");
    typeAndLeave(w, "L_Rate", "11");
    EXPECT_EQ(money("PAYMENT"), "900.00");
    typeAndLeave(w, "L_Payment", "");
    EXPECT_EQ(money("PAYMENT"), annuity(100000, 0.11 / 12, 360));
    closeQuietly(w);
}

// Two loans for which no payment can be computed, each with its own message. The incremental one
// keeps its balance of 1.00. Type U without a funding date lacks only the payment; its balance is
// still set to the loan amount.
TEST_F(LoanPaymentWindow, AnIncrementalLoanOfAnotherTypeAndAnEngineLoanWithoutDatesAreToldSo)
{
    addAccount("100", {{"TYPE_LOAN", "A"}, {"INCR_LOAN", "T"}, {"LOANAMT", "50000"}, {"REM_BAL", "1"}});
    addAccount("200", {{"TYPE_LOAN", "U"}, {"LOANAMT", "50000"}, {"DATE_PMT_1", "20250301"}});
    // Interest on the full loan amount: the fundings (none here) leave the balance alone.
    setOptions({{16, 'Y'}});
    TfrmInpuBorr* w = openLoanPage("100");
    ASSERT_NE(w, nullptr);
    qvtest::prompts().expectMessage(K::Information, records::MsgIncrementalType);
    typeAndLeave(w, "L_Rate", "8", "EditDOT_NUM");
    // An expected message that did not come would still be pending.
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(money("PAYMENT"), "0.00") << "nothing is computed";
    EXPECT_EQ(money("REM_BAL"), "1.00");
    closeQuietly(w);

    w = openLoanPage("200");
    ASSERT_NE(w, nullptr);
    qvtest::prompts().expectMessage(K::Information, records::MsgDatesNeeded);
    typeAndLeave(w, "L_Rate", "8", "EditDOT_NUM");
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(money("PAYMENT"), "0.00");
    EXPECT_EQ(money("REM_BAL"), "50000.00") << "the steps after the payment still run";
    closeQuietly(w);
}

TEST_F(LoanPaymentWindow, AReadOnlyUsersLoanIsNotTouched)
{
    addAccount("100", {{"TYPE_LOAN", "A"}, {"LOANAMT", "100000"}, {"RATE", "12"}, {"PER_PERIOD", "Quarterly"},
                       {"DATE_PMT_1", "20250301"}});
    const char* fields[] = {"PAYMENT", "BALLON_AMT", "BALLON_MOS", "REM_BAL", "BALLON_DAY"};
    std::vector<std::string> before;
    // Taken before the window opens, so that changes made by opening are caught too.
    for (const char* f : fields)
        before.push_back(field("LOAN", "100", f));
    data->ReadOnlyUser = true;
    data->UserLevel = 1;
    TfrmInpuBorr* w = openLoanPage("100");
    ASSERT_NE(w, nullptr);
    for (const char* name : {"L_LoanAmt", "L_Rate", "L_Term", "L_Payment", "L_Balloon_Day"})
        enterAndLeave(w, name);
    EXPECT_EQ(data->tblLoans.state(), xbase::State::Browse);
    EXPECT_EQ(money("PAYMENT"), "0.00");
    // For another user, entering this box would fill an empty date from the first payment date;
    // here it must stay blank.
    EXPECT_TRUE(data->tblLoans.asDate("BALLON_DAY").isBlank());
    EXPECT_EQ(paymentCaption(w), "Payment") << "the loan's frequency, whoever opens it";
    closeQuietly(w);
    for (std::size_t i = 0; i < std::size(fields); ++i)
        EXPECT_EQ(field("LOAN", "100", fields[i]), before[i]) << fields[i];
}

// Every box whose value goes into the payment recomputes it when left; the two boxes of the
// Canadian installations only there.
TEST_F(LoanPaymentWindow, LeavingAnyPaymentTermRecomputes)
{
    // A hidden box cannot take the focus, so without these options the loop could not reach the
    // two fields.
    setOptions({{23, 'B'}, {26, 'Y'}});  // the borrower fee and the adjustment fields are shown
    addAccount("100", {{"TYPE_LOAN", "A"}, {"LOANAMT", "100000"}, {"RATE", "12"}});
    TfrmInpuBorr* w = openLoanPage("100");
    ASSERT_NE(w, nullptr);
    for (const char* name : {"L_LoanAmt", "L_Rate", "L_Term", "L_Type_Loan", "L_Payment", "L_Ballon_Mos", "L_Late_Prc",
                             "L_Balloon_Day", "edtBorrCollFee", "edtRem_bal", "edtPER_PERIOD", "edtADJ_MARGIN"}) {
        SCOPED_TRACE(name);
        // Emptied on each turn, so 1028.61 can only come from the field just left and not from the
        // one before.
        clearPayment();
        enterAndLeave(w, name);
        EXPECT_EQ(money("PAYMENT"), "1028.61");
    }
    clearPayment();
    enterAndLeave(w, "ckbxCONS_LOAN");
    EXPECT_EQ(money("PAYMENT"), "0.00") << "no Canadian features here";
    closeQuietly(w);
}

TEST_F(LoanPaymentWindow, TheCanadianBoxRecomputesAtTheSemiAnnualRate)
{
    setOptions({{2, 'Y'}});
    addAccount("100", {{"TYPE_LOAN", "A"}, {"LOANAMT", "100000"}, {"RATE", "6"}});
    TfrmInpuBorr* w = openLoanPage("100");
    ASSERT_NE(w, nullptr);
    auto* box = get<QCheckBox>(w, "ckbxCA_DRE");
    box->setFocus(Qt::TabFocusReason);
    // Space toggles the box from the keyboard, so it has the focus and can then be left like the
    // other terms.
    QTest::keyClick(box, Qt::Key_Space);
    get<QWidget>(w, "EditDOT_NUM")->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(data->tblLoans.asBoolean("CA_DRE"));
    // Six percent compounded twice a year is 3 percent for a half-year. The monthly rate is the
    // one that grows to 1.03 in six months, 0.4939 percent instead of 0.5.
    EXPECT_EQ(money("PAYMENT"), annuity(100000, std::pow(1.03, 1.0 / 6) - 1, 360));
    closeQuietly(w);
}

TEST_F(LoanPaymentWindow, ABalloonTooLargeForItsFieldIsToldAndTheOtherFiguresWritten)
{
    // Little paid against a high rate for many months: the balance outgrows the field.
    addAccount("100", {{"TYPE_LOAN", "M"}, {"LOANAMT", "100000"}, {"TERM", "999"}, {"BALLON_MOS", "999"},
                       {"BALLON_AMT", "5"}});
    TfrmInpuBorr* w = openLoanPage("100");
    ASSERT_NE(w, nullptr);
    qvtest::prompts().expectMessage(K::Warning, records::MsgBalloonTooLarge);
    typeAndLeave(w, "L_Rate", "24", "EditDOT_NUM");
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    // At 2 percent a month for 999 months a debt grows by 1.02^999, some 390 million times. A
    // balloon that does not fit is left out, so the old 5.00 stays, and the balance is still
    // written.
    EXPECT_EQ(money("BALLON_AMT"), "5.00");
    EXPECT_EQ(money("REM_BAL"), "100000.00");
    closeQuietly(w);
}

TEST_F(LoanPaymentWindow, EnteringAnEmptyFinalPaymentDateFillsItFromTheFirstPayment)
{
    addAccount("100", {{"DATE_PMT_1", "20250131"}, {"PER_PERIOD", "Quarterly"}, {"BALLON_MOS", "36"}});
    addAccount("200", {{"DATE_PMT_1", "20250301"}, {"BALLON_DAY", "20300601"}});
    TfrmInpuBorr* w = openLoanPage("100");
    ASSERT_NE(w, nullptr);
    get<QWidget>(w, "L_Balloon_Day")->setFocus(Qt::TabFocusReason);
    // Thirty-six months hold 12 quarterly payments. The first falls on 01/31/2025 itself, so the
    // last comes 11 quarters, or 33 months, later.
    EXPECT_EQ(data->tblLoans.asDate("BALLON_DAY").toMdy(), "10/31/2027") << "33 months on";
    EXPECT_EQ(shown(w->control("L_Balloon_Day")), "10/31/2027");
    closeQuietly(w);

    w = openLoanPage("200");
    ASSERT_NE(w, nullptr);
    get<QWidget>(w, "L_Balloon_Day")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(data->tblLoans.asDate("BALLON_DAY").toMdy(), "06/01/2030") << "a date on file stays";
    closeQuietly(w);
}

} // namespace
