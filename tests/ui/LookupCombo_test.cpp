/*
 * Checks a combo box that lists the rows of one data source and stores the chosen key in a field
 * of another. Moving the bound table selects the matching row in the list, and choosing a row
 * writes its key and moves the lookup table or query there too. The combo also works with no bound
 * field, and then holds the key itself.
 */
#include "UiFixture.h"
#include "ui/LookupCombo.h"
#include "xbase/Connection.h"
#include "xbase/Query.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>

namespace {

class LookupCombos : public uitest::UiTest {
protected:
    std::unique_ptr<xbase::Table> borrowers =
        makeTable("BORROWER.DBF", "ACCOUNT,Char,10;F_NAME,Char,15;L_NAME,Char,20;",
                  {{"B1", "Ann", "Adams"}, {"B2", "Bob", "Baker"}, {"B3", "Cy", "Cole"}});
    // The first loan holds B3, so a bound combo starts on the last borrower. ZZ on the third loan
    // matches no borrower, on purpose.
    std::unique_ptr<xbase::Table> loans =
        makeTable("LOAN.DBF", "LOAN_NUM,Char,10;ACCOUNT,Char,10;", {{"L1", "B3"}, {"L2", "B1"}, {"L3", "ZZ"}});
    ui::DataSource srcBorrowers{*borrowers};
    ui::DataSource srcLoans{*loans};

    // The first list field, L_NAME, is what the closed box shows. The stored key is ACCOUNT in
    // both tables, although the lookup and bound fields are set separately.
    void setUp(ui::LookupCombo& c) {
        c.setLookupSource(&srcBorrowers);
        c.setLookupField("ACCOUNT");
        c.setListFields({"L_NAME", "F_NAME", "ACCOUNT"}, {"Last", "First", "Account"}, {120, 80, 60});
        c.setDataSource(&srcLoans);
        c.setDataField("ACCOUNT");
        show(c);
    }
};

TEST_F(LookupCombos, ACodeShowsItsMeaningBesideItAndChoosingStoresTheCodeOnly) {
    auto codes = makeTable("LOOKUP.DBF", "VALUE,Char,4;MEANING,Char,30;",
                           {{"A", "Amortized"}, {"H", "HELOC / Credit Line"}, {"Z", ""}});
    // The bound field is one character wide and the lookup key four, and H must still find its
    // row.
    auto held = makeTable("HELD.DBF", "TYPE_LOAN,Char,1;", {{"H"}});
    ui::DataSource srcCodes{*codes}, srcHeld{*held};
    ui::LookupCombo c;
    c.setLookupSource(&srcCodes);
    c.setLookupField("VALUE");
    c.setListFields({"VALUE", "MEANING"}, {"Code", "Meaning"});
    c.setMeaningField("MEANING");
    c.setDataSource(&srcHeld);
    c.setDataField("TYPE_LOAN");
    show(c);
    EXPECT_EQ(c.currentText(), "H = HELOC / Credit Line");
    auto* view = qobject_cast<QTableView*>(c.view());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->index(1, 1).data().toString(), "HELOC / Credit Line");   // the list keeps its columns
    // Only two list fields were given, so the model's third column is not meant for the user and
    // has to stay hidden.
    EXPECT_TRUE(view->isColumnHidden(2));
    EXPECT_FALSE(view->isColumnHidden(1));

    enter(&c);
    // The closed box moves from H, row 1, to A, row 0. The box then shows code and meaning
    // together, but the field receives only the code.
    QTest::keyClick(&c, Qt::Key_Up);
    EXPECT_EQ(c.currentText(), "A = Amortized");
    EXPECT_EQ(held->asString("TYPE_LOAN"), "A");
    held->post();
    c.setLookupValue("Z");
    EXPECT_EQ(c.currentText(), "Z");   // a code without a meaning reads as itself
}

TEST_F(LookupCombos, ChoosingARowWritesItsKeyAndPutsTheLookupOnThatRow) {
    ui::LookupCombo wwDBLookupCombo1(QStringLiteral("wwDBLookupCombo1"), nullptr);
    setUp(wwDBLookupCombo1);
    EXPECT_EQ(wwDBLookupCombo1.rowCount(), 3);
    EXPECT_EQ(wwDBLookupCombo1.currentText(), "Cole");
    EXPECT_EQ(wwDBLookupCombo1.lookupValue(), "B3");

    int changes = 0;
    // Connected after the combo is filled, so the count covers the key press alone: one choice
    // must give one signal.
    QObject::connect(&wwDBLookupCombo1, &ui::LookupCombo::changed, [&] { ++changes; });
    enter(&wwDBLookupCombo1);
    QTest::keyClick(&wwDBLookupCombo1, Qt::Key_Up);          // Cole -> Baker
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(loans->state(), xbase::State::Edit);
    EXPECT_EQ(loans->asString("ACCOUNT"), "B2");
    // The lookup table moves along with the choice, so anything else reading borrowers sees the
    // chosen row.
    EXPECT_EQ(borrowers->asString("ACCOUNT"), "B2");
    EXPECT_EQ(wwDBLookupCombo1.currentText(), "Baker");
    loans->post();

    // The list shows the three columns under their titles.
    auto* view = qobject_cast<QTableView*>(wwDBLookupCombo1.view());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->columnCount(), 3);
    // Row 0 is B1, and column 1 is the second list field, F_NAME.
    EXPECT_EQ(view->model()->index(0, 1).data().toString(), "Ann");
    EXPECT_EQ(view->model()->headerData(2, Qt::Horizontal).toString(), "Account");
    EXPECT_EQ(view->columnWidth(0), 120);
}

TEST_F(LookupCombos, ShowsTheRowOfTheKeyTheBoundRowHolds) {
    ui::LookupCombo c;
    setUp(c);
    // The second loan holds B1, so the combo has to pick its row again from the bound field.
    loans->next();
    EXPECT_EQ(c.currentText(), "Adams");
    loans->next();                         // a key with no lookup row shows nothing
    EXPECT_EQ(c.currentIndex(), -1);
    // The unmatched key is still reported although no row is selected, so it is not lost just
    // because the list lacks it.
    EXPECT_EQ(c.lookupValue(), "ZZ");
}

// No data source is set, so the combo alone remembers the choice.
TEST_F(LookupCombos, AnUnboundComboKeepsTheChosenKeyAndListsNewRowsAfterAMoment) {
    ui::LookupCombo c;
    c.setLookupSource(&srcBorrowers);
    c.setLookupField("ACCOUNT");
    c.setListFields({"L_NAME"});
    show(c);
    c.setLookupValue("B2");
    EXPECT_EQ(c.currentText(), "Baker");
    // The append moves borrowers to the new row. The refreshed list must keep B2 selected and not
    // follow the table's cursor.
    borrowers->append();
    borrowers->setString("ACCOUNT", "B4");
    borrowers->setString("L_NAME", "Dunn");
    borrowers->post();
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.rowCount() == 4; }, 2000));
    EXPECT_EQ(c.currentText(), "Baker");
    enter(&c);
    // The new row was added at the end of the list, so End reaches B4.
    QTest::keyClick(&c, Qt::Key_End);
    EXPECT_EQ(c.lookupValue(), "B4");
}

TEST_F(LookupCombos, OverAQueryTheListIsItsRowsAndTheChoiceMovesIt) {
    // Connection, query, source and combo are declared so that each is destroyed before what it
    // depends on.
    xbase::Connection conn(dir_.path().toStdString());
    xbase::Query qryActiveB(conn);
    // Without B2 and in descending order of last name, the list is B3, then B1.
    qryActiveB.setSql("SELECT ACCOUNT, F_NAME, L_NAME FROM BORROWER WHERE ACCOUNT <> 'B2' ORDER BY L_NAME DESC");
    qryActiveB.open();
    ui::DataSource srcActiveB(qryActiveB);
    ui::LookupCombo c;
    c.setLookupSource(&srcActiveB);
    c.setLookupField("ACCOUNT");
    c.setListFields({"L_NAME", "F_NAME"});
    c.setDataSource(&srcLoans);
    c.setDataField("ACCOUNT");
    show(c);
    ASSERT_EQ(c.rowCount(), 2);
    EXPECT_EQ(c.currentText(), "Cole");          // L1 holds B3
    enter(&c);
    QTest::keyClick(&c, Qt::Key_Down);           // Cole -> Adams
    EXPECT_EQ(loans->asString("ACCOUNT"), "B1");
    // F_NAME is read from the query itself, which proves that the choice moved its cursor and not
    // only the combo's index.
    EXPECT_EQ(qryActiveB.asString("F_NAME"), "Ann");
    loans->post();
}

} // namespace
