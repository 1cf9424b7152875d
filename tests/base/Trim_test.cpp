#include "base/Trim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Trim, EachMeaningOnOneTableOfTexts)
{
    struct Case {
        std::string text;
        std::string blanks, right, blanksAndTabs, whiteSpace, controls;
    };
    const Case cases[] = {
        {"", "", "", "", "", ""},
        {"   ", "", "", "", "", ""},
        {"  A B  ", "A B", "  A B", "A B", "A B", "A B"},
        {"\tA\t", "\tA\t", "\tA\t", "A", "A", "A"},
        {" A\r\n", "A\r\n", " A\r\n", "A\r\n", "A", "A"},
        {std::string("\x01" "A\0", 3), std::string("\x01" "A\0", 3), std::string("\x01" "A\0", 3),
         std::string("\x01" "A\0", 3), std::string("\x01" "A\0", 3), "A"},
        {"\xA0" "A\xA0", "\xA0" "A\xA0", "\xA0" "A\xA0", "\xA0" "A\xA0", "\xA0" "A\xA0", "\xA0" "A\xA0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(base::trim(c.text), c.blanks);
        EXPECT_EQ(base::trimRight(c.text), c.right);
        EXPECT_EQ(base::trim(c.text, base::kBlanksAndTabs), c.blanksAndTabs);
        EXPECT_EQ(base::trim(c.text, base::kWhiteSpace), c.whiteSpace);
        EXPECT_EQ(base::trim(c.text, base::kBlanksAndControls), c.controls);
    }
}

} // namespace
