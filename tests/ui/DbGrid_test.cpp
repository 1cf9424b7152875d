/*
 * Drives a data grid with simulated clicks and keys over small tables, and checks that the grid,
 * the table cursor and the stored file agree. A table or query feeds a ui::DataSource, and the
 * grid takes its rows and formats from there. Moves travel both ways: a cursor move changes the
 * current row, and a click moves the cursor. After an append or a new filter the row count catches
 * up through the event loop, so those checks wait, while cursor moves and edits of the current row
 * are checked at once.
 */
#include "UiFixture.h"
#include "ui/DbGrid.h"
#include "xbase/Connection.h"
#include "xbase/Query.h"

#include <QHeaderView>
#include <QScrollBar>

#include "support/GridReads.h"

#include <algorithm>
#include <cstdio>

namespace {

class DbGrids : public uitest::UiTest {
protected:
    // Three rows in a known order, so grid row 0 is A100 and row 2 is A300. The source below
    // refers to this table, so the table must stay declared first: members are destroyed in
    // reverse order.
    std::unique_ptr<xbase::Table> loans =
        makeTable("LOAN.DBF", "ACCOUNT,Char,10;NAME,Char,20;AMOUNT,Numeric,12,2;",
                  {{"A100", "Smith", "1000"}, {"A200", "Brown", "250.5"}, {"A300", "Green", "75"}});
    ui::DataSource src{*loans};

    // Called by the tests themselves, unlike gtest's SetUp, because they differ in readOnly, which
    // also turns on whole-row selection. Only the ACCOUNT column is marked read-only on its own.
    // The grid is shown last, so that cells have positions for the mouse tests to click.
    void setUp(ui::DbGrid& grid, bool readOnly) {
        src.setDisplayFormat("AMOUNT", "###,###,##0.00");
        grid.setDataSource(&src);
        grid.setColumns({{"ACCOUNT", "Loan #", 80, true}, {"NAME", "Borrower", 0, false}, {"AMOUNT", "Amount", 0, false}});
        grid.setReadOnly(readOnly);
        grid.setRowSelect(readOnly);
        grid.resize(500, 300);
        show(grid);
    }

    // visualRect gives viewport coordinates, so the point is only right for events sent to the
    // grid's viewport(), not to the grid.
    static QPoint cellCenter(ui::DbGrid& g, int row, int col) {
        return g.visualRect(g.model()->index(row, col)).center();
    }

    // Keys go to whatever has the focus, as they do for a user (the cell editor once it opened).
    static void typeToFocus(const QString& text) {
        // The focus widget is looked up again for each character, because the first one may open
        // an editor that takes the focus. Some widget must have the focus before the call.
        for (QChar c : text) QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
};

TEST_F(DbGrids, ShowsTheRowsAndFollowsTheCursorBothWays) {
    ui::DbGrid DBGrid1(QStringLiteral("DBGrid1"), nullptr);
    setUp(DBGrid1, true);
    ASSERT_EQ(DBGrid1.rows(), 3);
    EXPECT_EQ(DBGrid1.cellText(1, 1), "Brown");
    EXPECT_EQ(DBGrid1.cellText(0, 2), "1,000.00");
    EXPECT_EQ(DBGrid1.model()->headerData(0, Qt::Horizontal).toString(), "Loan #");
    EXPECT_EQ(DBGrid1.columnWidth(0), 80);
    EXPECT_EQ(DBGrid1.currentRowNumber(), 0);

    // No events are processed between the move and the check, so the grid has to follow the cursor
    // within the call itself.
    loans->next();
    EXPECT_EQ(DBGrid1.currentRowNumber(), 1);
    loans->last();
    EXPECT_EQ(DBGrid1.currentRowNumber(), 2);

    // The cursor stands on the last row here, so finding A100 afterwards proves that the click
    // moved the table.
    QTest::mouseClick(DBGrid1.viewport(), Qt::LeftButton, {}, cellCenter(DBGrid1, 0, 1));
    EXPECT_EQ(loans->asString("ACCOUNT"), "A100");
    EXPECT_TRUE(DBGrid1.selectionModel()->isRowSelected(0, {}));   // the whole row

    std::string chosen;
    QObject::connect(&DBGrid1, &ui::DbGrid::dblClick, [&] { chosen = loans->asString("ACCOUNT"); });
    // The handler reads the table, not the grid, so getting A300 means the cursor is already on
    // the clicked row when dblClick is emitted.
    QTest::mouseDClick(DBGrid1.viewport(), Qt::LeftButton, {}, cellCenter(DBGrid1, 2, 1));
    EXPECT_EQ(chosen, "A300");
    EXPECT_EQ(loans->state(), xbase::State::Browse);   // a read-only grid starts no edit
}

TEST_F(DbGrids, RowsAddedOrChangedElsewhereShowAMomentLater) {
    ui::DbGrid grid;
    setUp(grid, true);
    loans->append();
    loans->setString("ACCOUNT", "A050");
    loans->setString("NAME", "White");
    loans->post();
    // The new row count arrives by way of the event loop, so the test runs it for up to two
    // seconds instead of checking straight after post().
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid.rows() == 4; }, 2000));
    EXPECT_EQ(grid.cellText(grid.currentRowNumber(), 1), "White");

    loans->first();
    loans->edit();
    loans->setString("NAME", "Smythe");
    EXPECT_EQ(grid.cellText(0, 1), "Smythe");           // the row being edited shows as it is typed
    // Nothing was posted, so cancelling must bring back the stored name in the cell, again without
    // waiting.
    loans->cancel();
    EXPECT_EQ(grid.cellText(0, 1), "Smith");
}

TEST_F(DbGrids, AnEditableGridWritesTheCellAndPostsWhenItMovesToAnotherRow) {
    ui::DbGrid grid;
    setUp(grid, false);
    // The click puts the table on A200 first, since typed text goes to the current row's record.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCenter(grid, 1, 1));
    ASSERT_EQ(loans->asString("ACCOUNT"), "A200");
    typeToFocus(QStringLiteral("Black"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();          // the editor hands its text over once Enter is done
    // Enter only moves the text into the record buffer. The row stays in Edit until the grid
    // leaves it, which the Down key does below.
    EXPECT_EQ(loans->state(), xbase::State::Edit);
    EXPECT_EQ(loans->asString("NAME"), "Black");

    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(loans->asString("ACCOUNT"), "A300");
    EXPECT_EQ(loans->state(), xbase::State::Browse);
    // A second table object reads the file itself, so the check sees what was posted and not the
    // buffer of loans. Records count from 1, so go(2) is A200.
    xbase::Table again(path("LOAN.DBF"));
    again.open(xbase::OpenMode::ReadOnly);
    again.go(2);
    EXPECT_EQ(again.asString("NAME"), "Black");

    // The account column is read-only.
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.model()->flags(grid.model()->index(0, 1)) & Qt::ItemIsEditable);

    // Over a source that does not start editing by itself, typing waits for an explicit edit.
    src.setAutoEdit(false);
    // Row 2 is the current one after the Down key. With auto-edit off, its editable flag depends
    // on the table's state: off in Browse, on once edit() has been called.
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(2, 1)) & Qt::ItemIsEditable);
    typeToFocus(QStringLiteral("X"));
    EXPECT_EQ(loans->state(), xbase::State::Browse);
    loans->edit();
    EXPECT_TRUE(grid.model()->flags(grid.model()->index(2, 1)) & Qt::ItemIsEditable);
    loans->cancel();
}

// Skips setUp, because the subject here is what the grid does before any columns are set.
TEST_F(DbGrids, WithoutColumnsEveryFieldIsShownUnderAReadableCaption) {
    ui::DbGrid grid;
    grid.setDataSource(&src);
    ASSERT_EQ(grid.model()->columnCount(), 3);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "Account #");
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), "Amount");
    // A column without a title takes the same caption; one its window names keeps that name.
    grid.setColumns({{"NAME"}, {"AMOUNT", "AMT $"}});
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), "AMT $");
    grid.setColumns({});
    // The grid stays attached while the table is closed: it drops to zero rows, then fills again
    // on reopening without a new setDataSource call.
    loans->close();
    EXPECT_EQ(grid.rows(), 0);
    loans->open();
    loans->first();
    EXPECT_EQ(grid.rows(), 3);
}

TEST_F(DbGrids, ALogicalColumnReadsYesOrNoAndTypingYOrNStoresIt) {
    auto flags = makeTable("FLAGS.DBF", "CODE,Char,4;ACTIVE,Logical,1;", {{"A", "T"}, {"B", "F"}, {"C", ""}});
    ui::DataSource fs{*flags};
    ui::DbGrid grid;
    grid.setDataSource(&fs);
    grid.setColumns({{"CODE", "Code", 0, true}, {"ACTIVE", "Active", 0, false}});
    grid.resize(300, 200);
    show(grid);
    ASSERT_EQ(grid.rows(), 3);
    EXPECT_EQ(grid.cellText(0, 1), "Yes");
    EXPECT_EQ(grid.cellText(1, 1), "No");
    EXPECT_EQ(grid.cellText(2, 1), "No");   // a blank logical is false
    // The edit role gives the same word as the display, so an editor opens on Yes and not on the
    // stored T.
    EXPECT_EQ(grid.model()->data(grid.model()->index(0, 1), Qt::EditRole).toString(), "Yes");

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCenter(grid, 1, 1));
    ASSERT_EQ(flags->asString("CODE"), "B");
    // Row 1 holds F, so a true value afterwards can only come from the typed letter.
    typeToFocus(QStringLiteral("Y"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(flags->asBoolean("ACTIVE"));
    EXPECT_EQ(grid.cellText(1, 1), "Yes");
    // Enter left the row in edit, so the change is dropped here before the columns are replaced.
    flags->cancel();
    // A column whose window shows the field its own way keeps that.
    grid.setColumns({{"ACTIVE", "Active", 0, false, [](const std::string& s) { return s == "T" ? "on" : "off"; }}});
    // The function is handed the stored T. Had it received the word Yes, this cell would read off.
    EXPECT_EQ(grid.cellText(0, 0), "on");
}

TEST(GridCaptions, AKnownFieldHasItsNameAndAnyOtherItsWordsInOrdinaryCase) {
    // Known fields match in either letter case. Others are split at underscores, empty pieces are
    // dropped and each word gets one capital: SRVC__FEE_ gives Srvc and Fee, joined by a single
    // space.
    const std::pair<const char*, const char*> cases[] = {
        {"INV_NUM", "Investor #"}, {"inv_num", "Investor #"}, {"YR_10", "10 Years"},
        {"CHK_DATE", "Chk Date"},  {"TITLE", "Title"},        {"SRVC__FEE_", "Srvc Fee"},
        {"C1", "C1"},              {"", ""},
    };
    for (const auto& [field, caption] : cases) EXPECT_EQ(ui::GridCaption(field), caption) << field;
}

TEST_F(DbGrids, ShowsAQuerysRowsAndFollowsItsCursor) {
    xbase::Connection conn(dir_.path().toStdString());
    xbase::Query q(conn);
    // Amounts 1000 and 250.5 pass and 75 does not. Ordered by name, Brown comes before Smith, so
    // grid row 1 is the 1,000.00 loan.
    q.setSql("SELECT ACCOUNT, NAME, AMOUNT FROM LOAN WHERE AMOUNT > 100 ORDER BY NAME");
    q.open();
    ui::DataSource qrySrc(q);
    qrySrc.setDisplayFormat("AMOUNT", "###,###,##0.00");
    ui::DbGrid grid;
    grid.setDataSource(&qrySrc);
    grid.setColumns({{"NAME", "Borrower", 0, false}, {"AMOUNT", "Amount", 0, false}});
    grid.resize(400, 200);
    show(grid);
    ASSERT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.cellText(0, 0), "Brown");
    EXPECT_EQ(grid.cellText(1, 1), "1,000.00");
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);   // results are read-only

    q.next();
    EXPECT_EQ(grid.currentRowNumber(), 1);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCenter(grid, 0, 0));
    // ACCOUNT is not among the grid's columns, but it can still be read from the query row the
    // click moved to.
    EXPECT_EQ(q.asString("ACCOUNT"), "A200");

    // Run again, the query shows its new rows.
    q.setSql("SELECT ACCOUNT, NAME, AMOUNT FROM LOAN ORDER BY AMOUNT");
    // Reopening the same query object is enough for the attached grid. Ordered by amount, the 75
    // row now comes first.
    q.open();
    ASSERT_EQ(grid.rows(), 3);
    EXPECT_EQ(grid.cellText(0, 0), "Green");
}

TEST_F(DbGrids, AnotherFilterOrOrderOnTheTableShowsItsRows) {
    ui::DbGrid grid;
    setUp(grid, true);
    loans->setFilter("AMOUNT > 100");
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid.rows() == 2; }, 2000));
    EXPECT_EQ(grid.cellText(1, 1), "Brown");
    loans->setFilter("");
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid.rows() == 3; }, 2000));
}

// A windowed grid holds the rows around the current one, as a whole grid shows them there, reads
// on when the view scrolls to either end, and leaves a table past its end where it stands.
TEST_F(DbGrids, AWindowedGridHoldsTheRowsAroundTheCurrentOneAndReadsOnAtEitherEnd) {
    // The expected ranges are built from the model's own window size. They need 2 * w to be at
    // most 375, the rows before the key sought below; otherwise the current row could not reach 2
    // * w.
    constexpr int n = 1000, w = ui::DatasetModel::WindowRows;
    std::vector<std::vector<std::string>> rows;
    // 37 and 1000 share no factor, so i * 37 % n gives each key from K0000 to K0999 once, in
    // scrambled file order. The index therefore has real sorting to do. Keys whose number leaves 3
    // when divided by 4 get T and are filtered out, which leaves 750.
    for (int i = 0; i < n; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "K%04d", (i * 37) % n);
        rows.push_back({key, i % 4 == 3 ? "T" : "F"});
    }
    auto t = makeTable("BIG.DBF", "KEY,Char,6;OFF,Logical;", rows);
    t->addTag("KEY", "KEY");
    t->setIndexTag("KEY");
    t->setFilter("OFF = .F.");
    ui::DataSource bigSrc(*t);
    // Both grids share one source. The whole grid supplies the full list of keys against which the
    // windowed one is compared.
    ui::DbGrid whole, windowed;
    windowed.setWindowed(true);
    for (ui::DbGrid* g : {&whole, &windowed}) {
        g->setDataSource(&bigSrc);
        g->setColumns({{"KEY", "Key", 0, true}});
        g->setReadOnly(true);
        g->resize(300, 400);
    }
    show(windowed);
    // Events run first, so that work queued by the last move or scroll can start. Then it waits up
    // to five seconds for no grid read to be pending.
    auto settled = [] {
        QApplication::processEvents();
        return QTest::qWaitFor([] { return !qvtest::GridReadPending(); }, 5000);
    };
    auto keys = [](const ui::DbGrid& g) {
        std::vector<std::string> k;
        for (int r = 0; r < g.rows(); ++r) k.push_back(g.cellText(r, 0));
        return k;
    };
    const std::vector<std::string> all = keys(whole);
    ASSERT_EQ(all.size(), 750u);
    // Takes from up to but not including to, cut to the 750 visible rows, so a window near either
    // end can be written without special cases.
    auto slice = [&](int from, int to) {
        return std::vector<std::string>(all.begin() + std::max(0, from), all.begin() + std::min<int>(to, n * 3 / 4));
    };
    // Gives the position of the table's current key in the full list, or 750 if the key is not
    // there.
    auto at = [&] { return int(std::find(all.begin(), all.end(), t->asString("KEY")) - all.begin()); };

    EXPECT_EQ(keys(windowed), slice(0, w));
    EXPECT_EQ(windowed.currentRowNumber(), 0);

    // Of the 500 keys below K0500, 375 pass the filter, so i is 375. The window then holds w rows
    // before it and w from it onwards, which puts the current row at w.
    t->findNearest("K0500");
    ASSERT_TRUE(settled());
    const int i = at();
    EXPECT_EQ(windowed.rows(), 2 * w) << "at " << i << ", rows from " << windowed.cellText(0, 0) << " to "
                                      << windowed.cellText(windowed.rows() - 1, 0);
    EXPECT_EQ(keys(windowed), slice(i - w, i + w));
    EXPECT_EQ(windowed.currentRowNumber(), w);

    // Scrolled to the top: the rows before come, and the rows on the screen stay where they were.
    windowed.verticalScrollBar()->setValue(windowed.verticalScrollBar()->minimum());
    ASSERT_TRUE(settled());
    EXPECT_EQ(keys(windowed), slice(i - 2 * w, i + w));
    // The w rows added above push the old first row down to index w, and it must still be at the
    // top of the viewport. The current row shifts to 2 * w, while the table itself does not move.
    EXPECT_EQ(windowed.rowAt(0), w);
    EXPECT_EQ(windowed.currentRowNumber(), 2 * w);
    EXPECT_EQ(t->asString("KEY"), all[static_cast<std::size_t>(i)]);
    // Scrolled to the end: the rows after come.
    windowed.verticalScrollBar()->setValue(windowed.verticalScrollBar()->maximum());
    ASSERT_TRUE(settled());
    EXPECT_EQ(keys(windowed), slice(i - 2 * w, i + 2 * w));

    // Past the end: the last rows, the table still past its end, in either grid.
    t->findNearest("Z");
    ASSERT_TRUE(t->eof());
    ASSERT_TRUE(settled());
    EXPECT_EQ(keys(windowed), slice(750 - 1 - w, 750));
    EXPECT_TRUE(t->eof());
    whole.datasetModel()->reload();
    EXPECT_TRUE(t->eof());
    // Past its end the table still gives the last row's field values, so only eof() tells the two
    // positions apart.
    EXPECT_EQ(t->asString("KEY"), all.back());

    // Ctrl+Home goes to the table's own first row, read with its stretch.
    windowed.setFocus();
    // The window holds only the end of the table at this point, so its own row 0 is not the
    // table's first row.
    QTest::keyClick(&windowed, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_TRUE(settled());
    EXPECT_EQ(t->asString("KEY"), all.front());
    EXPECT_EQ(keys(windowed), slice(0, w));
}

} // namespace
