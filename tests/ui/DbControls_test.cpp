/*
 * Drives the data-bound controls the way a user would, by typing, clicking and moving the focus,
 * and checks both what they show and what reaches the table. A control starts an edit through its
 * data source on the first change, stores its value as it is typed or when it is left, and the
 * navigator then posts or cancels the row. Scripted prompts must be queued before the action that
 * raises them, and a pending count of zero shows that all of them came. The later tests cover
 * input masks, formats and the date picker.
 */
#include "UiFixture.h"
#include "ui/DatePicker.h"
#include "ui/DbControls.h"
#include "ui/DbNavigator.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using qvtest::prompts;
using K = qvtest::ScriptedPrompt::Kind;

namespace {

// The rows given to makeTable list their values in this field order. ACTIVE and PAID are both
// shown as check boxes, but one is a logical field and the other a character field holding Y or N.
constexpr const char* kLoanFields =
    "ACCOUNT,Char,10;NAME,Char,20;AMOUNT,Numeric,12,2;DUE,Date;ACTIVE,Logical;STATUS,Char,1;"
    "NOTES,Memo;PAID,Char,1;";

// A window of one control per field kind over LOAN.DBF, as the program's windows build them.
struct LoanWindow : QWidget {
    ui::DataSource src;
    ui::DbEdit* EditNAME = new ui::DbEdit(QStringLiteral("EditNAME"), this);
    ui::DbEdit* EditAMOUNT = new ui::DbEdit(QStringLiteral("EditAMOUNT"), this);
    ui::DbEdit* EditDUE = new ui::DbEdit(QStringLiteral("EditDUE"), this);
    ui::DbCheckBox* ckbxACTIVE = new ui::DbCheckBox(QStringLiteral("ckbxACTIVE"), QStringLiteral("Active"), this);
    ui::DbCheckBox* ckbxPAID = new ui::DbCheckBox(QStringLiteral("ckbxPAID"), QStringLiteral("Paid"), this);
    ui::DbComboBox* cbSTATUS = new ui::DbComboBox(QStringLiteral("cbSTATUS"), this);
    ui::DbMemo* MemoNOTES = new ui::DbMemo(QStringLiteral("MemoNOTES"), this);
    ui::DbLabel* lblAMOUNT = new ui::DbLabel(QStringLiteral("lblAMOUNT"), this);
    ui::DbNavigator* nav = new ui::DbNavigator(QStringLiteral("DBNavigator1"), this);
    QPushButton* OKBtn = new QPushButton(QStringLiteral("OK"), this);

    // The table belongs to the caller and must outlive the window. In these tests it is a member
    // of the fixture and the window is a local of the test body, so the window goes first.
    explicit LoanWindow(xbase::Table& t) {
        src.setTable(&t);
        src.setDisplayFormat("AMOUNT", "###,###,##0.00");
        src.setEditMask("DUE", "!99/99/0000;1;_");
        auto* lay = new QVBoxLayout(this);
        for (QWidget* w : std::initializer_list<QWidget*>{EditNAME, EditAMOUNT, EditDUE, ckbxACTIVE, ckbxPAID, cbSTATUS,
                                                          MemoNOTES, lblAMOUNT, nav, OKBtn})
            lay->addWidget(w);
        // This changes what the box shows, not the row: a stored "Smith" appears as SMITH and
        // stays "Smith" in the table until the name is edited.
        EditNAME->setUpperCase(true);
        // The list shows the words while the field holds the one-letter code, so choosing "Past
        // Due" stores P.
        cbSTATUS->addValue("Current", "C");
        cbSTATUS->addValue("Past Due", "P");
        cbSTATUS->addValue("Default", "D");
        EditNAME->setDataSource(&src), EditNAME->setDataField("NAME");
        EditAMOUNT->setDataSource(&src), EditAMOUNT->setDataField("AMOUNT");
        EditDUE->setDataSource(&src), EditDUE->setDataField("DUE");
        ckbxACTIVE->setDataSource(&src), ckbxACTIVE->setDataField("ACTIVE");
        ckbxPAID->setDataSource(&src), ckbxPAID->setDataField("PAID");
        cbSTATUS->setDataSource(&src), cbSTATUS->setDataField("STATUS");
        MemoNOTES->setDataSource(&src), MemoNOTES->setDataField("NOTES");
        lblAMOUNT->setDataSource(&src), lblAMOUNT->setDataField("AMOUNT");
        nav->setDataSource(&src);
    }
};

// The second row differs from the first in every field except the empty memo, and its due date is
// blank. Moving to it therefore shows whether each control follows the table.
class DbControls : public uitest::UiTest {
protected:
    std::unique_ptr<xbase::Table> loans = makeTable(
        "LOAN.DBF", kLoanFields,
        {{"A100", "Smith", "1000", "01/15/2024", "F", "C", "", "N"}, {"A200", "Brown", "250.5", "", "T", "P", "", "Y"}});
};

TEST_F(DbControls, EachControlWritesItsFieldAndThePostedRowReadsBack) {
    LoanWindow w(*loans);
    show(w);
    EXPECT_EQ(w.EditNAME->text(), "SMITH");
    EXPECT_EQ(w.EditAMOUNT->text(), "1,000.00");      // display pattern while not focused
    EXPECT_EQ(w.EditDUE->text(), "01/15/2024");
    EXPECT_EQ(w.cbSTATUS->currentText(), "Current");
    EXPECT_EQ(w.lblAMOUNT->text(), "1,000.00");

    // What the recalculation hung on the exit sees: the value just typed, already stored.
    base::Currency amountAtExit;
    // The handler reads the table and not the edit box, so it catches an exit signal sent before
    // the value is stored.
    QObject::connect(w.EditAMOUNT, &ui::DbEdit::exited, [&] { amountAtExit = loans->asCurrency("AMOUNT"); });
    int nameExits = 0;
    QObject::connect(w.EditNAME, &ui::DbEdit::exited, [&] { ++nameExits; });

    retype(w.EditNAME, QStringLiteral("jones"));
    EXPECT_EQ(w.EditNAME->text(), "JONES");
    EXPECT_EQ(loans->state(), xbase::State::Edit);      // the change started the edit
    EXPECT_TRUE(w.src.modified());
    leave(w.EditNAME);
    EXPECT_EQ(nameExits, 1);

    enter(w.EditAMOUNT);
    EXPECT_EQ(w.EditAMOUNT->text(), "1000");           // plain while typed into
    retype(w.EditAMOUNT, QStringLiteral("2500.5"));
    leave(w.EditAMOUNT);
    EXPECT_EQ(amountAtExit, base::Currency::parse("2500.50"));
    EXPECT_EQ(w.EditAMOUNT->text(), "2,500.50");
    EXPECT_EQ(w.lblAMOUNT->text(), "2,500.50");

    // Only digits are typed; the mask supplies the slashes, giving 03/01/2025.
    retype(w.EditDUE, QStringLiteral("03012025"));
    leave(w.EditDUE);

    w.ckbxACTIVE->click();
    w.ckbxPAID->click();
    enter(w.cbSTATUS);
    QTest::keyClick(w.cbSTATUS, Qt::Key_Down);       // Current -> Past Due
    enter(w.MemoNOTES);
    QTest::keyClicks(w.MemoNOTES, QStringLiteral("Called twice"));
    // Return inside the memo is text and does not leave the control. It is stored as a carriage
    // return and line feed, as the last check shows.
    QTest::keyClick(w.MemoNOTES, Qt::Key_Return);
    QTest::keyClicks(w.MemoNOTES, QStringLiteral("no answer"));

    // The memo still has the focus here, so the post must also take in text from a control that
    // was never left.
    w.nav->click(ui::NavButton::Post);
    EXPECT_EQ(loans->state(), xbase::State::Browse);

    // A second table on the same file reads what was written to disk, not the buffer of the cursor
    // that made the change.
    xbase::Table again(path("LOAN.DBF"));
    again.open(xbase::OpenMode::ReadOnly);
    again.first();
    EXPECT_EQ(again.asString("NAME"), "JONES");
    EXPECT_EQ(again.asCurrency("AMOUNT"), base::Currency::parse("2500.50"));
    EXPECT_EQ(again.asDate("DUE"), base::Date::fromYmd(2025, 3, 1));
    EXPECT_TRUE(again.asBoolean("ACTIVE"));
    EXPECT_EQ(again.asString("PAID"), "Y");
    EXPECT_EQ(again.asString("STATUS"), "P");
    EXPECT_EQ(again.asString("NOTES"), "Called twice\r\nno answer");
}

// Both edits were left and so already stored in the row's buffer. Cancel has to undo them there
// and also refresh each control.
TEST_F(DbControls, CancelRestoresTheRowAndWhatTheControlsShow) {
    LoanWindow w(*loans);
    show(w);
    retype(w.EditNAME, QStringLiteral("Jones"));
    leave(w.EditNAME);
    retype(w.EditAMOUNT, QStringLiteral("99"));
    leave(w.EditAMOUNT);
    w.ckbxACTIVE->click();
    ASSERT_EQ(loans->state(), xbase::State::Edit);

    w.nav->click(ui::NavButton::Cancel);
    EXPECT_EQ(loans->state(), xbase::State::Browse);
    EXPECT_EQ(loans->asString("NAME"), "Smith");
    EXPECT_EQ(loans->asCurrency("AMOUNT"), base::Currency::fromInt(1000));
    EXPECT_EQ(w.EditNAME->text(), "SMITH");   // an upper-case edit shows capitals
    EXPECT_EQ(w.EditAMOUNT->text(), "1,000.00");
    EXPECT_FALSE(w.ckbxACTIVE->isChecked());
}

// With automatic editing off, typing and clicking change neither the row nor the display. The Edit
// button starts the edit by hand, and the same typing then goes through.
TEST_F(DbControls, ASourceThatDoesNotStartEditingLeavesTheRowAloneUntilEditIsPressed) {
    LoanWindow w(*loans);
    w.src.setAutoEdit(false);
    show(w);
    retype(w.EditNAME, QStringLiteral("Jones"));
    w.ckbxACTIVE->click();
    EXPECT_EQ(w.EditNAME->text(), "SMITH");
    EXPECT_FALSE(w.ckbxACTIVE->isChecked());
    EXPECT_EQ(loans->state(), xbase::State::Browse);

    w.nav->click(ui::NavButton::Edit);
    retype(w.EditNAME, QStringLiteral("Jones"));
    w.nav->click(ui::NavButton::Post);
    EXPECT_EQ(loans->asString("NAME"), "JONES");
}

TEST_F(DbControls, TextTheTablesCodePageCannotHoldIsRefusedAtEntry) {
    LoanWindow w(*loans);
    show(w);
    // The euro sign is Windows-1252 but not in the table's OEM code page; the arrow is in neither.
    prompts().expectMessage(K::Error, "NAME").expectMessage(K::Error, "NAME");
    // The two plain letters are accepted. Each of the two characters that follow brings its own
    // message and is dropped, so the box keeps AB.
    retype(w.EditNAME, QStringLiteral("Ab"));
    typeChar(w.EditNAME, QChar(0x20AC));
    typeChar(w.EditNAME, QChar(0x2192));
    EXPECT_EQ(w.EditNAME->text(), "AB");
    leave(w.EditNAME);
    EXPECT_EQ(loans->asString("NAME"), "AB");
    EXPECT_EQ(prompts().pending(), 0u);
    // The message names the character by its code point, since the character itself may not be
    // printable.
    EXPECT_TRUE(prompts().saw("U+2192"));
}

TEST_F(DbControls, ARowAnotherCursorIsEditingIsNamedByItsAccountAndTheTypedTextWaitsInTheBox) {
    LoanWindow w(*loans);
    show(w);
    // A second cursor on the same file stands in for another user, because record locks are held
    // per cursor here.
    xbase::Table other(path("LOAN.DBF"));
    other.open();
    other.first();
    other.edit();                                   // holds the record lock
    prompts().expectMessage(K::Error, "Account A100 is being changed by another user or window. What you typed is kept");
    enter(w.EditNAME);
    // Entering the box may select its text, and End makes the new letters go after SMITH instead
    // of replacing it.
    QTest::keyClick(w.EditNAME, Qt::Key_End);
    QTest::keyClicks(w.EditNAME, QStringLiteral("XY"));
    EXPECT_EQ(prompts().pending(), 0u) << "one message, not one per key";
    EXPECT_EQ(loans->state(), xbase::State::Browse);
    EXPECT_EQ(w.EditNAME->text(), "SMITHXY");

    // Left while still held: told again, the text and the focus stay.
    prompts().expectMessage(K::Error, "(LOAN.DBF, record 1)");
    leave(w.EditNAME);
    // Events are run first, so that a focus change still waiting in the queue has happened before
    // the focus is checked.
    QApplication::processEvents();
    EXPECT_EQ(w.EditNAME->text(), "SMITHXY");
    EXPECT_EQ(QApplication::focusWidget(), w.EditNAME);

    // Once the other has finished, leaving stores it.
    other.cancel();
    leave(w.EditNAME);
    EXPECT_EQ(loans->state(), xbase::State::Edit);
    EXPECT_EQ(loans->asString("NAME"), "SMITHXY");
    // The edit just started holds the record lock. It has to end before the other cursor can take
    // the record again below.
    w.nav->click(ui::NavButton::Cancel);

    // Esc takes the waiting entry back.
    other.edit();
    prompts().expectMessage(K::Error, "Account A100");
    enter(w.EditNAME);
    QTest::keyClicks(w.EditNAME, QStringLiteral("Z"));
    QTest::keyClick(w.EditNAME, Qt::Key_Escape);
    EXPECT_EQ(w.EditNAME->text(), "SMITH");
    other.cancel();
}

// A refused value keeps the focus in the box and holds back the exit signal, so a recalculation
// hung on it never runs on text that is no number.
TEST_F(DbControls, TextThatIsNoNumberOrDateIsRefusedOnLeavingAndKeepsTheFocus) {
    LoanWindow w(*loans);
    show(w);
    int exits = 0;
    QObject::connect(w.EditAMOUNT, &ui::DbEdit::exited, [&] { ++exits; });
    prompts().expectMessage(K::Error, "'12x' is not a valid number");
    // The text is stored as it is typed while it makes a number: 12 goes into the field, then the
    // x makes the text invalid and the field stays at 12.
    retype(w.EditAMOUNT, QStringLiteral("12x"));
    leave(w.EditAMOUNT);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.EditAMOUNT);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(loans->asCurrency("AMOUNT"), base::Currency::fromInt(12));   // "12" was whole once
    // Removing the x leaves "12", which is accepted, and only now is the exit counted.
    QTest::keyClick(w.EditAMOUNT, Qt::Key_Backspace);
    leave(w.EditAMOUNT);
    EXPECT_EQ(exits, 1);

    struct Case {
        const char* typed;
        // The first date is complete but no calendar day, the second is unfinished, and the
        // message shows the mask's blanks for the missing year. Neither reaches the field, which
        // keeps 01/15/2024.
        const char* message;
    } dates[] = {{"02302024", "'02/30/2024' is not a valid date"}, {"0230", "'02/30/____' is not a valid date"}};
    for (const auto& c : dates) {
        prompts().expectMessage(K::Error, c.message);
        retype(w.EditDUE, QString::fromLatin1(c.typed));
        leave(w.EditDUE);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), w.EditDUE) << c.typed;
        EXPECT_EQ(loans->asDate("DUE"), base::Date::fromYmd(2024, 1, 15)) << c.typed;
    }
    EXPECT_EQ(prompts().pending(), 0u);
}

TEST_F(DbControls, APostStopsWhileAControlHoldsAHalfTypedDate) {
    LoanWindow w(*loans);
    show(w);
    // Four digits fill month and day and start the edit, but the year is still open, so there is
    // no date to store.
    retype(w.EditDUE, QStringLiteral("0301"));
    prompts().expectMessage(K::Error, "not a valid date");
    w.nav->click(ui::NavButton::Post);       // the navigator takes no focus: the edit is not left
    EXPECT_EQ(loans->state(), xbase::State::Edit);
    EXPECT_EQ(prompts().pending(), 0u);
    // The refused post leaves the typed part and the cursor where they were, so the year simply
    // carries on to 03/01/2025.
    QTest::keyClicks(w.EditDUE, QStringLiteral("2025"));
    w.nav->click(ui::NavButton::Post);
    EXPECT_EQ(loans->state(), xbase::State::Browse);
    EXPECT_EQ(loans->asDate("DUE"), base::Date::fromYmd(2025, 3, 1));
}

TEST_F(DbControls, MaximumLengthPasswordAndScrollingFollowTheField) {
    LoanWindow w(*loans);
    show(w);
    // The limit comes from the field's width of 20 until the window sets a shorter one.
    EXPECT_EQ(w.EditNAME->maxLength(), 20);
    w.EditNAME->setMaxLength(5);
    retype(w.EditNAME, QStringLiteral("abcdefgh"));
    EXPECT_EQ(w.EditNAME->text(), "ABCDE");
    // The shortened name is thrown away first, so that the move to the next row starts without an
    // open edit.
    w.nav->click(ui::NavButton::Cancel);

    w.EditNAME->setPassword(true);
    EXPECT_EQ(w.EditNAME->echoMode(), QLineEdit::Password);

    // The table is moved directly, not through the navigator, and the controls must follow all the
    // same.
    loans->next();
    EXPECT_EQ(w.EditNAME->text(), "BROWN");
    EXPECT_EQ(w.EditAMOUNT->text(), "250.50");
    // displayText includes the mask's blanks, which text() leaves out of a masked box.
    EXPECT_EQ(w.EditDUE->displayText(), "__/__/____");
    EXPECT_TRUE(w.ckbxACTIVE->isChecked());
    EXPECT_TRUE(w.ckbxPAID->isChecked());
    EXPECT_EQ(w.cbSTATUS->currentText(), "Past Due");
}

// The data module's date mask "!99/99/0000;1;_": month and day may be typed with one digit
// (a slash jumps to the next part), the year takes four; clearing the box blanks the date.
TEST_F(DbControls, DateEditMaskTakesTheDateAsTyped) {
    LoanWindow w(*loans);
    show(w);
    struct Case {
        const char* typed;
        int y, m, d;
        const char* shown;
    } cases[] = {
        {"01052024", 2024, 1, 5, "01/05/2024"},
        {"1/5/2024", 2024, 1, 5, "01/05/2024"},
        {"12312099", 2099, 12, 31, "12/31/2099"},
        {"", 0, 0, 0, "__/__/____"},
    };
    for (const auto& c : cases) {
        // Each case is typed over the result of the one before, so the empty one has a real date
        // to clear.
        retype(w.EditDUE, QString::fromLatin1(c.typed));
        leave(w.EditDUE);
        // A year of 0 in the case table stands for a blank date.
        base::Date want = c.y ? base::Date::fromYmd(c.y, c.m, c.d) : base::Date();
        EXPECT_EQ(loans->asDate("DUE"), want) << c.typed;
        EXPECT_EQ(w.EditDUE->displayText(), c.shown) << c.typed;
    }
}

TEST_F(DbControls, FormatsByFieldNameComeFromTheDataModulesRulesUnlessSetByName) {
    ui::DataSource src(*loans);
    // The provider chooses by field type, so one rule covers every numeric or date field without
    // naming it.
    src.setFormatProvider([](const xbase::FieldDef& f) {
        ui::FieldFormat r;
        if (f.type == xbase::FieldType::Numeric) r.displayFormat = "###,###,##0.00";
        if (f.type == xbase::FieldType::Date) r.editMask = "!99/99/0000;1;_";
        return r;
    });
    QWidget w;
    auto* EditAMOUNT = new ui::DbEdit(QStringLiteral("EditAMOUNT"), &w);
    auto* EditDUE = new ui::DbEdit(QStringLiteral("EditDUE"), &w);
    EditAMOUNT->setDataSource(&src);
    EditAMOUNT->setDataField("AMOUNT");
    EditDUE->setDataSource(&src);
    EditDUE->setDataField("DUE");
    EXPECT_EQ(EditAMOUNT->text(), "1,000.00");
    // Qt's mask takes only the pattern and the blank character, so the leading exclamation mark
    // and the middle part of the data module's mask are gone.
    EXPECT_EQ(EditDUE->inputMask(), "99/99/0000;_");
    // A format set by field name wins over the provider and shows at once in a control that is
    // already bound.
    src.setDisplayFormat("AMOUNT", "#0");
    EXPECT_EQ(EditAMOUNT->text(), "1000");
}

// A two-digit year typed into a date picker is read as 1950-1999 for 50-99 and 2000-2049 for
// 00-49; the picker then shows the whole date.
TEST_F(DbControls, DatePickerReadsTwoDigitYearsInTheFixedWindow) {
    QWidget w;
    auto* HoldDate = new ui::DatePicker(QStringLiteral("HoldDate"), &w);
    auto* OKBtn = new QPushButton(QStringLiteral("OK"), &w);
    auto* lay = new QVBoxLayout(&w);
    lay->addWidget(HoldDate);
    lay->addWidget(OKBtn);
    show(w);
    struct Case {
        const char* typed;
        int y, m, d;
        const char* shown;
    } cases[] = {
        {"1/5/49", 2049, 1, 5, "01/05/2049"},   {"1/5/50", 1950, 1, 5, "01/05/1950"},
        {"12/31/99", 1999, 12, 31, "12/31/1999"}, {"2/29/00", 2000, 2, 29, "02/29/2000"},
        {"07/04/76", 1976, 7, 4, "07/04/1976"},  {"3/1/2049", 2049, 3, 1, "03/01/2049"},
        {"3/1/1949", 1949, 3, 1, "03/01/1949"},  {"", 0, 0, 0, "//"},  // the mask's separators stay
        {"03012049", 2049, 3, 1, "03/01/2049"},  // digits only, as the mask shows them
    };
    for (const auto& c : cases) {
        // Starting each case from a date that none of them expects means a picker that ignored the
        // typing could not pass.
        HoldDate->setDate(base::Date::fromYmd(2020, 6, 1));
        retype(HoldDate, QString::fromLatin1(c.typed));
        leave(HoldDate);
        // Four-digit years are taken as they stand, so 3/1/1949 stays in 1949 although a typed 49
        // means 2049.
        base::Date want = c.y ? base::Date::fromYmd(c.y, c.m, c.d) : base::Date();
        EXPECT_EQ(HoldDate->date(), want) << c.typed;
        EXPECT_EQ(HoldDate->text(), c.shown) << c.typed;
    }
    // The message repeats the text as typed, without filling it up to the mask's form.
    prompts().expectMessage(K::Error, "'2/30/24' is not a valid date");
    retype(HoldDate, QStringLiteral("2/30/24"));
    leave(HoldDate);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), HoldDate);
}

TEST_F(DbControls, BoundDatePickerWritesTheFieldWhenLeftOrPicked) {
    QWidget w;
    ui::DataSource src(*loans);
    auto* pick = new ui::DatePicker(QStringLiteral("wwDBDateTimePicker1"), &w);
    auto* other = new QPushButton(QStringLiteral("OK"), &w);
    auto* lay = new QVBoxLayout(&w);
    lay->addWidget(pick);
    lay->addWidget(other);
    pick->setDataSource(&src);
    pick->setDataField("DUE");
    show(w);
    EXPECT_EQ(pick->text(), "01/15/2024");
    int changes = 0;
    QObject::connect(pick, &ui::DatePicker::changed, [&] { ++changes; });
    // The two-digit year is widened here as well, so 2/1/25 is stored as 02/01/2025. Typing and
    // leaving together count as one change.
    retype(pick, QStringLiteral("2/1/25"));
    leave(pick);
    EXPECT_EQ(loans->asDate("DUE"), base::Date::fromYmd(2025, 2, 1));
    EXPECT_EQ(changes, 1);

    pick->showCalendar();
    // Sending the calendar's own signal stands in for a mouse click on a day. The field takes the
    // date straight away, without the picker being left.
    emit pick->calendar()->clicked(QDate(2026, 7, 9));
    EXPECT_EQ(loans->asDate("DUE"), base::Date::fromYmd(2026, 7, 9));
    EXPECT_EQ(pick->text(), "07/09/2026");
    // Posting stores the row that the picker has been editing.
    loans->post();
}

} // namespace
