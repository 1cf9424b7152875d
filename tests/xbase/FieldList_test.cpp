/*
 * Exercises the text notation for field lists in both directions: text is parsed into field
 * definitions, and definitions are formatted back into text. Accepted lists are compared through a
 * compact rendering of the parsed fields, so one string comparison covers names, types, sizes and
 * order. Malformed lists must throw Error, and a fragment of its reason is matched, so rewording a
 * parser message can break these cases.
 */
#include "xbase/Error.h"
#include "xbase/Field.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace xbase;

namespace {

// Relies on the field type's values being the type letters themselves: AMT,Numeric,12,2 comes out
// as "AMT N12.2|".
std::string describe(const std::vector<FieldDef>& fields) {
    std::string out;
    for (const auto& f : fields)
        out += f.name + " " + static_cast<char>(f.type) + std::to_string(f.width) + "." + std::to_string(f.decimals) + "|";
    return out;
}

} // namespace

TEST(FieldList, ReadsTheListsTheStructureUpdateWrites) {
    struct Case { const char* list; const char* fields; } cases[] = {
        {"NAME,Char,10;AMT,Numeric,12,2;DUE,Date,8;OK,Logical;TXT,Memo;",
         "NAME C10.0|AMT N12.2|DUE D8.0|OK L1.0|TXT M10.0|"},
        // blanks around the parts, names padded to ten, mixed case
        {"Type      , Char   ,  1 ;Value     ,Char,10;  Meaning , char , 40 ;",
         "TYPE C1.0|VALUE C10.0|MEANING C40.0|"},
        // Numeric without decimals has 0; Date without width is 8; the last ";" may be missing
        {"CUR_CHOICE,Numeric,2;CHK_DATE,Date;LINK,Char,1", "CUR_CHOICE N2.0|CHK_DATE D8.0|LINK C1.0|"},
        {"WEB_NOTES,Char,8000,0;RATE,Float,10,4;CNT,Integer;OK,Logical,1;",
         "WEB_NOTES C8000.0|RATE F10.4|CNT I4.0|OK L1.0|"},
        // a repeated name stays
        {"INV_NAME,Char,80;INV_NAME,Char,80;", "INV_NAME C80.0|INV_NAME C80.0|"},
        {";;A,Char,1;;", "A C1.0|"},
    };
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(describe(parseFieldList(c.list)), c.fields) << c.list;
        } catch (const Error& e) {
            // Catching inside the loop lets the remaining cases run and ties the failure to its
            // list.
            ADD_FAILURE() << c.list << ": " << e.what();
        }
    }
}

TEST(FieldList, RefusesMalformedItems) {
    struct Case { const char* list; const char* reason; } cases[] = {
        {"AMT,Numerik,12,2;", "unknown type \"Numerik\""},
        {"NAME,Char;", "a Char field needs a width"},
        {"NAME;", "a name and a type are needed"},
        {"A,Char,10;B,Numeric,5,4;", "item 2 \"B,Numeric,5,4\": the decimals do not fit the width"},
        {"A,Numeric,21,2;", "1 to 20 wide"},
        {"ELEVENCHARS,Char,1;", "1 to 10 characters"},
        {"BAD-NAME,Char,1;", "is not valid"},
        {"1ST,Char,1;", "is not valid"},
        {"D,Date,10;", "the width must be 8"},
        {"L,Logical,2;", "the width must be 1"},
        {"C,Char,x;", "the width \"x\" is not a number"},
        {"C,Char,0;", "1 to 65534 wide"},
        {"C,Char,5,2;", "a Char field has no decimals"},
        {"A,Char,1,0,9;", "too many parts"},
        {"  ;  ", "names no field"},
    };
    for (const auto& c : cases) {
        try {
            parseFieldList(c.list);
            ADD_FAILURE() << "no error for " << c.list;
        } catch (const Error& e) {
            EXPECT_THAT(e.reason(), ::testing::HasSubstr(c.reason)) << c.list;
        }
    }
}

TEST(FieldList, WritesTheSameNotationBack) {
    // The text must already be in the form the formatter writes, or the comparison fails: Date
    // carries its width, Logical, Memo and Integer carry none, and N0 spells out its 0 decimals.
    // Accepted variants such as a Date without a width belong in the first test.
    const char* list = "NAME,Char,10;AMT,Numeric,12,2;N0,Numeric,5,0;DUE,Date,8;OK,Logical;TXT,Memo;R,Float,8,3;I,Integer;";
    auto fields = parseFieldList(list);
    EXPECT_EQ(formatFieldList(fields), list);
    EXPECT_EQ(describe(parseFieldList(formatFieldList(fields))), describe(fields));
}
