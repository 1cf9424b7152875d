/*
 * Checks password matching and the handling of user names. PasswordMatches() takes either a hash
 * made by PasswordHash() or a plain stored text, and upper-cases what was typed before comparing.
 * Further down, new names are tested for validity, and names are turned into file and temporary
 * table names.
 */
#include "core/Passwords.h"

#include <gtest/gtest.h>

using core::IsPasswordHash;
using core::PasswordHash;
using core::PasswordMatches;

TEST(Passwords, HashIsSaltedOneWayAndIgnoresCase) {
    const std::string a = PasswordHash("Secret7");
    const std::string b = PasswordHash("SECRET7");
    EXPECT_TRUE(IsPasswordHash(a));
    EXPECT_EQ(a.find("SECRET7"), std::string::npos);
    EXPECT_EQ(a.find("Secret7"), std::string::npos);
    // Two hashes of one password differ, so equality of hash texts cannot serve as the check; it
    // has to go through PasswordMatches().
    EXPECT_NE(a, b);  // a fresh salt every time
    EXPECT_LE(a.size(), 127u);

    for (const std::string& stored : {a, b}) {
        EXPECT_TRUE(PasswordMatches(stored, "SECRET7"));
        EXPECT_TRUE(PasswordMatches(stored, "secret7"));  // typed text is upper-cased first
        EXPECT_FALSE(PasswordMatches(stored, "SECRET"));
        EXPECT_FALSE(PasswordMatches(stored, "SECRET7 "));
        EXPECT_FALSE(PasswordMatches(stored, ""));
    }
}

TEST(Passwords, PlainTextOfOlderDataMatchesOnlyExactly) {
    // Only the typed side is upper-cased: typed abc is compared as ABC, which equals stored ABC
    // but not stored abc. In the last row the byte E9 becomes C9.
    struct Case { const char* stored; const char* typed; bool match; } cases[] = {
        {"ABC", "ABC", true},
        {"ABC", "abc", true},      // the edit upper-cases what is typed
        {"ABC", "AB", false},
        {"ABC", "ABCD", false},
        {"abc", "abc", false},     // a plain value is compared as stored
        {"", "", true},            // a user without a password
        {"", "X", false},
        {"\xC9T\xC9", "\xE9t\xE9", true},  // Windows-1252 letters upper-case too
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(IsPasswordHash(c.stored)) << c.stored;
        EXPECT_EQ(PasswordMatches(c.stored, c.typed), c.match) << c.stored << " / " << c.typed;
    }
}

// An empty stored text and a hash of the empty password both accept empty input, but only the
// second counts as a hash.
TEST(Passwords, EmptyPasswordHasAHashToo) {
    const std::string h = PasswordHash("");
    EXPECT_TRUE(IsPasswordHash(h));
    EXPECT_TRUE(PasswordMatches(h, ""));
    EXPECT_FALSE(PasswordMatches(h, "A"));
}

#include "core/UserNames.h"

TEST(UserNames, NewNamesHoldOnlyLettersDigitsAndUnderscore) {
    for (const char* ok : {"SU", "JOE_2", "A", "ABCDEFGH", "x1"})
        EXPECT_TRUE(core::IsValidNewUserName(ok)) << ok;
    // The accented letter C9 is refused in a new name, although the password comparison above
    // handles it.
    for (const char* bad : {"", "J.DOE", "A B", "..", "A/B", "A\\B", " SU", "\xC9MILE", "SU*"})
        EXPECT_FALSE(core::IsValidNewUserName(bad)) << bad;
}

TEST(UserNames, OtherCharactersOfOlderNamesBecomeUnderscoreInFileNames) {
    // Trailing blanks are dropped, while a blank inside becomes an underscore. The table name
    // builds on the same result, so J.DOE gives TEMPJ_DOE.
    struct Case { const char* name; const char* file; } cases[] = {
        {"SU", "SU"}, {"SU  ", "SU"}, {"J.DOE", "J_DOE"}, {"..", "__"}, {"A/B\\C", "A_B_C"},
        {"A B", "A_B"}, {"\xC9MILE", "_MILE"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::UserFileName(c.name), c.file) << c.name;
        EXPECT_EQ(core::TempTableName(c.name), std::string("TEMP") + c.file) << c.name;
    }
}
