/*
 * Checks how an edit mask written as pattern, literal flag and blank character becomes a Qt input
 * mask, and how text shown under it is judged and converted for storage. Each table row is parsed
 * or tested on its own, and a failure prints the mask or text concerned.
 */
#include "ui/EditMask.h"

#include <gtest/gtest.h>

using ui::EditMask;

TEST(EditMask, TranslatesTheProgramsNotationToQtInputMasks) {
    struct Case {
        const char* mask;
        const char* qt;
        bool saveLiterals;
        char blank;
    } cases[] = {
        {"!99/99/0000;1;_", "99/99/0000;_", true, '_'},
        {"!99/99/0000;0;_", "99/99/0000;_", false, '_'},
        {"000-00-0000;1; ", "000-00-0000; ", true, ' '},
        {">LL<ll;1;*", ">AA<aa;*", true, '*'},
        {"<>cC;1;_", "!xX;_", true, '_'},
        // Letters that mean something to Qt stay literals when the mask writes them as such.
        {"\\D\\H-00;1;_", "\\D\\H-00;_", true, '_'},
        {"(999) 000-0000", "(999) 000-0000;_", true, '_'},
    };
    // Letters are renamed for Qt: in >LL<ll;1;* each L becomes A and each l becomes a, while <>
    // becomes Qt's !. A mask without the last two parts saves its literals and uses an underscore.
    for (const auto& c : cases) {
        EditMask m = EditMask::parse(c.mask);
        EXPECT_EQ(m.qtMask(), c.qt) << c.mask;
        EXPECT_EQ(m.saveLiterals(), c.saveLiterals) << c.mask;
        EXPECT_EQ(m.blank(), c.blank) << c.mask;
    }
    // The leading ! must not reach the Qt mask, where it would mean no case conversion. It is
    // reported here instead.
    EXPECT_TRUE(EditMask::parse("!99/99/0000;1;_").leadingBlanks());
    EXPECT_TRUE(EditMask::parse("").empty());
}

TEST(EditMask, DateMaskReadsBlankCompleteAndStoredText) {
    EditMask m = EditMask::parse("!99/99/0000;1;_");
    struct Case {
        const char* shown;
        bool blank;
        bool complete;
        const char* stored;
    } cases[] = {
        {"__/__/____", true, false, "  /  /    "},
        {"01/05/2024", false, true, "01/05/2024"},
        {"1_/5_/2024", false, true, "1 /5 /2024"},     // month and day digits are optional
        {"01/05/202_", false, false, "01/05/202 "},    // the year needs all four
        {"__/__/2024", false, true, "  /  /2024"},
    };
    // Stored text keeps its length: 1_/5_/2024 becomes 1 /5 /2024, each blank turning into a
    // space. Complete does not mean a valid date, since a year alone passes.
    for (const auto& c : cases) {
        EXPECT_EQ(m.isBlank(c.shown), c.blank) << c.shown;
        EXPECT_EQ(m.isComplete(c.shown), c.complete) << c.shown;
        EXPECT_EQ(m.value(c.shown), c.stored) << c.shown;
    }
    EXPECT_EQ(m.shownText("01/05/2024"), "01/05/2024");
    EXPECT_EQ(m.shownText(""), "__/__/____");

    EditMask noLiterals = EditMask::parse("!99/99/0000;0;_");
    // Without literals only the eight digits are stored, and shownText puts the slashes back in
    // place.
    EXPECT_EQ(noLiterals.value("01/05/2024"), "01052024");
    EXPECT_EQ(noLiterals.shownText("01052024"), "01/05/2024");
}
