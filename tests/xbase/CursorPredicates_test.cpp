// The cursor predicates the windows ask before they read or write the current row: each state a
// cursor can be in, and what each predicate says of it.
#include "xbase/Table.h"

#include "XbaseTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The answers taken from one cursor at one moment. The order of the fields is the order of the
// values in Ask() and in the case table, so the two change together.
struct Said {
    bool editing, onRow, onRowOrNew, atEnd, onRowBeforeEnd;
};

bool operator==(const Said& a, const Said& b)
{
    return a.editing == b.editing && a.onRow == b.onRow && a.onRowOrNew == b.onRowOrNew && a.atEnd == b.atEnd &&
           a.onRowBeforeEnd == b.onRowBeforeEnd;
}

// Lets a failed comparison print the answers by name; without it the test library would show only
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Said& s)
{
    return os << "editing " << s.editing << ", onRow " << s.onRow << ", onRowOrNew " << s.onRowOrNew << ", atEnd "
              << s.atEnd << ", onRowBeforeEnd " << s.onRowBeforeEnd;
}

// Also called on a closed table, so the predicates must answer there and not raise.
Said Ask(const xbase::Table& t)
{
    return {t.editing(), t.onRow(), t.onRowOrNew(), t.atEnd(), t.onRowBeforeEnd()};
}

TEST(CursorPredicates, EachStateOfTheCursor)
{
    struct Case {
        const char* state;
        int rows;
        std::function<void(xbase::Table&)> put;
        Said said;
    };
    // In these cases onRowBeforeEnd is true exactly where onRow is true and atEnd is false. With
    // two rows, the second next() finds no further row: the cursor stays on the last one and atEnd
    // turns true. A row being inserted counts for onRowOrNew but not for onRow.
    const Case cases[] = {
        {"closed", 2, [](xbase::Table& t) { t.close(); }, {false, false, false, true, false}},
        {"open, no rows", 0, [](xbase::Table& t) { t.first(); }, {false, false, false, true, false}},
        {"on the first row", 2, [](xbase::Table& t) { t.first(); }, {false, true, true, false, true}},
        {"on the last row after last()", 2, [](xbase::Table& t) { t.last(); }, {false, true, true, true, false}},
        {"moved past the last row", 2, [](xbase::Table& t) { t.first(); t.next(); t.next(); },
         {false, true, true, true, false}},
        {"editing a row", 2, [](xbase::Table& t) { t.first(); t.edit(); }, {true, true, true, false, true}},
        {"inserting a row", 2, [](xbase::Table& t) { t.append(); }, {true, false, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Declared before the table, so the table is destroyed first.
        xbtest::TempDir dir;
        const std::string path = dir.file("T.DBF");
        xbase::createTable(path, "NAME,Char,10;");
        xbase::Table t(path);
        t.open();
        for (int i = 0; i < c.rows; ++i) {
            t.append();
            t.setString("NAME", "ROW" + std::to_string(i));
            t.post();
        }
        c.put(t);
        EXPECT_EQ(Ask(t), c.said);
        // The editing and inserting cases leave a change open, which is dropped before the table
        // goes.
        if (t.editing())
            t.cancel();
    }
}

TEST(CursorPredicates, EditRowEditsOnceAndRaisesOnAClosedTable)
{
    xbtest::TempDir dir;
    const std::string path = dir.file("T.DBF");
    xbase::createTable(path, "NAME,Char,10;");
    xbase::Table t(path);
    t.open();
    t.append();
    t.setString("NAME", "ANN");
    t.post();
    t.first();
    t.editRow();
    EXPECT_EQ(t.state(), xbase::State::Edit);
    t.setString("NAME", "BEA");
    t.editRow();  // already editing: the change stays
    EXPECT_EQ(t.asString("NAME"), "BEA");
    // Drops BEA, so close() meets no pending edit.
    t.cancel();
    t.close();
    EXPECT_ANY_THROW(t.editRow());
}

} // namespace
