#include "core/MergeForms.h"

#include "base/Clock.h"
#include "core/Layouts.h"
#include "core/MergeTable.h"
#include "xbase/Table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using core::FormatMergeDatum;
using core::MergeDatum;

TEST(MergeForms, EveryFormWritesItsText)
{
    struct Case {
        const char* form;
        MergeDatum datum;
        const char* text;
    };
    const base::Date march5 = base::Date::fromYmd(2024, 3, 5);
    const Case cases[] = {
        {"text", MergeDatum::Text("Smith"), "Smith"},
        {"text", MergeDatum::Number(1500.50), "1500.5"},
        {"text", MergeDatum::Number(0), "0"},
        {"text", MergeDatum::Of(march5), "03/05/2024"},
        {"text", MergeDatum::Logical(true), "True"},
        {"text", MergeDatum::Logical(false), "False"},
        {"text", MergeDatum{}, ""},
        {"N2", MergeDatum::Number(1500.50), "1,500.50"},
        {"N2", MergeDatum::Number(1234.5), "1,234.50"},
        {"N2", MergeDatum{}, "0.00"},
        {"N2", MergeDatum::Number(-1234567.125), "-1,234,567.13"},
        {"N0", MergeDatum::Number(1234.5), "1,235"},
        {"N1", MergeDatum::Number(0.25), "0.3"},
        {"N3", MergeDatum::Number(2.0005), "2.001"},
        // 10 significant digits: the cents of a ten-digit amount are rounded away.
        {"N2", MergeDatum::Number(1234567890.12), "1,234,567,890.00"},
        {"N2/12", MergeDatum::Number(1234567890.12), "1,234,567,890.12"},
        {"N2", MergeDatum::Number(123456789012.0), "1.23456789E11"},
        {"dollars", MergeDatum::Number(1234.5), "$1,234.50"},
        {"dollars", MergeDatum::Number(0), "$0.00"},
        {"long date", MergeDatum::Of(march5), "March 5, 2024"},
        {"long date", MergeDatum{}, ""},
        {"short date", MergeDatum::Of(march5), "Mar 05, 2024"},
        {"\"##0.0\"", MergeDatum::Number(3.25), "3.3"},
        {"\"##0.0\"", MergeDatum{}, "0.0"},
        {"\"##0.000%\"", MergeDatum::Number(7.125), "7.125%"},
        {"\"#0.000%\"", MergeDatum::Number(0.5), "0.500%"},
        {"\"##0\"", MergeDatum::Number(12.4), "12"},
        {"\"##0.000\"", MergeDatum::Number(12.3456), "12.346"},
        {"mark", MergeDatum{}, "XX"},
        {"integer", MergeDatum::Number(-12.7), "-12"},
        {"integer", MergeDatum::Number(360), "360"},
        {"money", MergeDatum::Number(1234567.891), "1,234,567.89"},
        {"share money", MergeDatum::Number(1000), "1,000.00"},
        {"percentage", MergeDatum::Number(12.5), "12.5000"},
        {"rate", MergeDatum::Number(7.125), "7.125"},
        {"whole number", MergeDatum::Number(41.6), "42"},
        {"logical", MergeDatum::Logical(true), "True"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(core::IsMergeForm(c.form)) << c.form;
        EXPECT_EQ(FormatMergeDatum(c.form, c.datum), c.text) << c.form << " " << c.text;
    }
    EXPECT_FALSE(core::IsMergeForm("odd"));
    EXPECT_THROW(FormatMergeDatum("odd", {}), std::out_of_range);
}

// A borrower row and the walker over rows of every kind of source and condition.
class MergeWalker : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string folder = dir.path().toStdString();
        core::CreateMergeTable(folder);
        wp.setPath(folder + "/WPTABLE.DBF");
        wp.open(xbase::OpenMode::Shared);
        xbase::createTable(folder + "/BORROWER.DBF", core::FieldList("BORROWER.DBF"));
        borrower.setPath(folder + "/BORROWER.DBF");
        borrower.open(xbase::OpenMode::Shared);
        borrower.append();
        borrower.setString("ACCOUNT", "A100");
        borrower.setString("L_NAME", "Smith");
        borrower.setBoolean("SUBORD", true);
        borrower.setFloat("PO_NEED", 0);
        borrower.setBoolean("PO_DEL", true);
        borrower.post();
        context.table = [this](std::string_view name) -> const xbase::Table* {
            return name == "BORROWER" ? &borrower : nullptr;
        };
    }
    std::string value(int n) { return core::MergeValues(wp)[static_cast<std::size_t>(n - 1)]; }

    QTemporaryDir dir;
    xbase::Table wp, borrower;
    core::MergeContext context;
};

TEST_F(MergeWalker, WritesTheRowsWhoseConditionHoldsInOrder)
{
    base::clock::FixedClock fixed(base::Date::fromYmd(2024, 3, 5));
    using S = core::MergeSource;
    const std::vector<core::MergeRow> rows = {
        {1, "A", "", S::Fixed, "B", "fixed", ""},
        {2, "B", "", S::Field, "BORROWER.ACCOUNT", "text", ""},
        {3, "C", "", S::Computation, "today", "long date", ""},
        {8, "D", "", S::Fixed, "and", "fixed", "BORROWER.SF_NAME <> ''"},      // no co-borrower
        {9, "E", "", S::Field, "BORROWER.SF_NAME", "text", ""},
        {276, "F", "", S::Fixed, "", "mark", "BORROWER.SUBORD"},
        {277, "G", "", S::Fixed, "", "mark", "not BORROWER.SUBORD"},
        {317, "H", "", S::Fixed, "", "mark", "BORROWER.PO_DEL and BORROWER.PO_NEED > 0"},
        {318, "I", "", S::Fixed, "", "mark", "BORROWER.PO_DEL and BORROWER.PO_NEED <= 0"},
        {240, "J", "", S::Field, "BORROWER.YRS_AT_JOB", "\"##0.0\"", ""},  // blank numeric: 0
        {274, "K", "", S::Field, "BORROWER.CR_PMT_5", "text", ""},         // blank numeric: empty
        {10, "L", "", S::Field, "LOAN.LOANAMT", "N2", ""},                  // no such table at hand
        {11, "M", "", S::Fixed, "first", "fixed", ""},
        {11, "M", "", S::Fixed, "later", "fixed", ""},                      // the later write wins
    };
    ASSERT_TRUE(core::CheckMergeRows(rows).empty());
    core::SetMergeValue(wp, 8, "old");
    core::SetMergeValue(wp, 277, "old");
    std::vector<std::string> status;
    core::WriteMergeRows(wp, rows, context, [&](const std::string& s) { status.push_back(s); });
    EXPECT_EQ(value(1), "B");
    EXPECT_EQ(value(2), "A100");
    EXPECT_EQ(value(3), "March 5, 2024");
    EXPECT_EQ(value(8), "old");  // not written: keeps what the blanking step gave it
    EXPECT_EQ(value(9), "");
    EXPECT_EQ(value(276), "XX");
    EXPECT_EQ(value(277), "old");
    EXPECT_EQ(value(317), "");
    EXPECT_EQ(value(318), "XX");
    EXPECT_EQ(value(240), "0.0");
    EXPECT_EQ(value(274), "");
    EXPECT_EQ(value(10), "0.00");
    EXPECT_EQ(value(11), "later");
    EXPECT_EQ(status.size(), rows.size() - 3);
    EXPECT_EQ(status.front(), "Writing record# 1");
}

TEST_F(MergeWalker, TheBorrowerSectionWritesRecordsOneToThree)
{
    base::clock::FixedClock fixed(base::Date::fromYmd(2024, 3, 5));
    core::WriteMergeRows(wp, core::MergeSectionRows(core::MergeSection::Borrower), context);
    EXPECT_EQ(value(1), "B");
    EXPECT_EQ(value(2), "A100");
    EXPECT_EQ(value(3), "March 5, 2024");
    EXPECT_EQ(value(4), "");
}

} // namespace
