/*
 * Checks how core::OptionStrings reads two company strings in which the position of a character,
 * counted from 1, selects the option or the fee. Both strings are brought to 40 characters, and
 * the named getters, is(), advanced() and aprFeeInApr() then read single positions. The static
 * lookups advancedOptionInfo() and aprFeeInfo() supply names, labels and captions for the same
 * numbering.
 */
#include "core/Options.h"

#include <gtest/gtest.h>
#include <string>

using core::AdvancedOption;
using core::OptionStrings;

TEST(OptionStrings, ShortCompanyStringsArePaddedToForty) {
    // The first string puts Y at position 1, N at 3 and 7 at 6, with blanks at 2, 4 and 5. Its 6
    // characters need 34 blanks of padding to make 40.
    OptionStrings o("Y N  7", "YY Y");
    EXPECT_EQ(o.advancedOptions(), std::string("Y N  7") + std::string(34, ' '));
    EXPECT_EQ(o.aprFeeFlags().size(), 40u);
    EXPECT_EQ(o.OptDocsInProgramFolder(), 'Y');
    EXPECT_EQ(o.OptCanadianFeatures(), ' ');
    EXPECT_EQ(o.OptShowTasksAtStartup(), 'N');
    EXPECT_EQ(o.OptLocalHelp(), ' ');
    EXPECT_EQ(o.OptWordProcessor(), '7');
    // beyond the stored text: blank, that is off
    EXPECT_EQ(o.OptFeesFirst(), ' ');
    EXPECT_FALSE(o.is(AdvancedOption::OptInventoryModule, 'L'));
    // Position 40 is the last real one and is blank from the padding; 0 and 41 lie outside the
    // string and must answer blank as well.
    EXPECT_EQ(o.advanced(40), ' ');
    EXPECT_EQ(o.advanced(0), ' ');
    EXPECT_EQ(o.advanced(41), ' ');

    // "YY Y" sets fees 1, 2 and 4. The blank at 3, the padding at 31 and the invalid position 0
    // all count as not in the APR.
    EXPECT_TRUE(o.aprFeeInApr(1));
    EXPECT_TRUE(o.aprFeeInApr(2));
    EXPECT_FALSE(o.aprFeeInApr(3));
    EXPECT_TRUE(o.aprFeeInApr(4));
    EXPECT_FALSE(o.aprFeeInApr(31));
    EXPECT_FALSE(o.aprFeeInApr(0));

    OptionStrings empty;
    EXPECT_EQ(empty.advancedOptions(), std::string(40, ' '));
    EXPECT_EQ(empty.aprFeeFlags(), std::string(40, ' '));
}

TEST(OptionStrings, LongStringsAreCutAndAssignRereads) {
    // The 39 blanks put X at position 40, so the three Z after it are cut. The fee string is N
    // plus 44 Y, 45 characters, of which positions 2 to 40 stay Y.
    std::string longer = std::string(39, ' ') + "XZZZ";
    OptionStrings o(longer, "N" + std::string(44, 'Y'));
    EXPECT_EQ(o.advancedOptions().size(), 40u);
    EXPECT_EQ(o.advanced(40), 'X');
    EXPECT_FALSE(o.aprFeeInApr(1));  // "N" and anything but "Y" is not in the APR
    EXPECT_TRUE(o.aprFeeInApr(40));

    // Both strings are replaced: U lands at position 16, and the X and the Y that stood at
    // position 40 must give way to padding.
    o.assign(std::string(15, ' ') + "U", "");
    EXPECT_EQ(o.OptIncrementalOnLoanAmount(), 'U');
    EXPECT_EQ(o.advanced(40), ' ');
    EXPECT_FALSE(o.aprFeeInApr(40));
}

TEST(OptionStrings, EveryNamedOptionReadsItsOwnPosition) {
    // position n holds a letter of its own, so a name wired to the wrong position shows
    std::string s;
    // In ASCII, position 1 holds '1', position 10 holds ':' and position 30 holds 'N'; the codes
    // are consecutive, so none repeats up to 40.
    for (int n = 1; n <= 40; ++n) s += static_cast<char>('0' + n);
    OptionStrings o(s, "");
    struct Case { int pos; const char* name; char (OptionStrings::*get)() const; } cases[] = {
        {1, "OptDocsInProgramFolder", &OptionStrings::OptDocsInProgramFolder},
        {2, "OptCanadianFeatures", &OptionStrings::OptCanadianFeatures},
        {3, "OptShowTasksAtStartup", &OptionStrings::OptShowTasksAtStartup},
        {4, "OptLocalHelp", &OptionStrings::OptLocalHelp},
        {5, "OptCrystalDelinquency", &OptionStrings::OptCrystalDelinquency},
        {6, "OptWordProcessor", &OptionStrings::OptWordProcessor},
        {7, "OptInvestorCheckFormat", &OptionStrings::OptInvestorCheckFormat},
        {8, "OptHistoryVersion", &OptionStrings::OptHistoryVersion},
        {9, "OptAchFormat", &OptionStrings::OptAchFormat},
        {10, "OptZeroPaymentChecks", &OptionStrings::OptZeroPaymentChecks},
        {11, "OptNetOfServicingFee", &OptionStrings::OptNetOfServicingFee},
        {12, "OptTotalInvestedOnChecks", &OptionStrings::OptTotalInvestedOnChecks},
        {13, "Opt365DayInterest", &OptionStrings::Opt365DayInterest},
        {14, "OptCouponLayout", &OptionStrings::OptCouponLayout},
        {15, "OptYtdInterestOnChecks", &OptionStrings::OptYtdInterestOnChecks},
        {16, "OptIncrementalOnLoanAmount", &OptionStrings::OptIncrementalOnLoanAmount},
        {17, "OptFeesFirst", &OptionStrings::OptFeesFirst},
        {18, "OptCustomCheckFormat", &OptionStrings::OptCustomCheckFormat},
        {19, "OptBorrowerCustomFields", &OptionStrings::OptBorrowerCustomFields},
        {20, "OptCaliforniaFeatures", &OptionStrings::OptCaliforniaFeatures},
        {21, "OptZeroRateLoans", &OptionStrings::OptZeroRateLoans},
        {22, "OptEscrowCheckFormat", &OptionStrings::OptEscrowCheckFormat},
        {23, "OptBorrowerCollectionFee", &OptionStrings::OptBorrowerCollectionFee},
        {24, "OptExpandedWebFields", &OptionStrings::OptExpandedWebFields},
        {25, "OptThirdPartyServicer", &OptionStrings::OptThirdPartyServicer},
        {26, "OptAlwaysShowAdjustment", &OptionStrings::OptAlwaysShowAdjustment},
        {27, "OptExcludeBlankToZzz", &OptionStrings::OptExcludeBlankToZzz},
        {28, "OptAdjustableNoteUtility", &OptionStrings::OptAdjustableNoteUtility},
        {29, "OptInventoryModule", &OptionStrings::OptInventoryModule},
        {30, "OptServicingFeeOnLoanAmount", &OptionStrings::OptServicingFeeOnLoanAmount},
    };
    // Comparing the getter and the info entry with the same number keeps the two numberings from
    // drifting apart.
    for (auto& c : cases) {
        EXPECT_EQ((o.*c.get)(), static_cast<char>('0' + c.pos)) << c.name;
        const auto* info = OptionStrings::advancedOptionInfo(c.pos);
        ASSERT_NE(info, nullptr) << c.pos;
        EXPECT_EQ(info->position, c.pos);
        EXPECT_STREQ(info->name, c.name);
    }
    EXPECT_EQ(OptionStrings::advancedOptionInfo(0), nullptr);
    // Position 31 can be read from the string but has no entry in the info table.
    EXPECT_EQ(OptionStrings::advancedOptionInfo(31), nullptr);
}

TEST(OptionStrings, SetupPageTexts) {
    const auto* wp = OptionStrings::advancedOptionInfo(6);
    EXPECT_STREQ(wp->label, "Word Processor");
    EXPECT_STREQ(wp->pickList[0], " blank for Word Perfect 5.1");  // its first character, a blank, is the value
    EXPECT_STREQ(wp->pickList[5], "R for MS WoRd 2000");
    // A null entry ends the list: six choices at indexes 0 to 5, then null. An option without
    // choices, such as 10 below, has null at index 0.
    EXPECT_EQ(wp->pickList[6], nullptr);
    EXPECT_EQ(wp->hint, nullptr);

    const auto* help = OptionStrings::advancedOptionInfo(4);
    EXPECT_STREQ(help->label, "Use Local Help File ");
    EXPECT_STREQ(help->hint, "\"Y\" if not connected to the internet for help");
    EXPECT_STREQ(OptionStrings::advancedOptionInfo(1)->hint,
                 "<Y>es to ue Quorvane folder for Doc Prep\r(must set data source - see FAQs)");
    EXPECT_EQ(OptionStrings::advancedOptionInfo(10)->pickList[0], nullptr);

    // The fee table runs to 41, one past the 40 flags the string holds. Entries 32 to 41 have a
    // loan field but a null caption, so code that shows captions must allow for it.
    for (int n = 1; n <= 41; ++n) {
        const auto* f = OptionStrings::aprFeeInfo(n);
        ASSERT_NE(f, nullptr) << n;
        EXPECT_EQ(f->position, n);
        EXPECT_NE(f->loanField, nullptr);
        EXPECT_EQ(f->caption != nullptr, n <= 31) << n;
    }
    EXPECT_STREQ(OptionStrings::aprFeeInfo(1)->caption, "Broker's Points");
    EXPECT_STREQ(OptionStrings::aprFeeInfo(31)->caption, "Pest Inspection");
    EXPECT_STREQ(OptionStrings::aprFeeInfo(31)->loanField, "PEST_INSP");
    EXPECT_STREQ(OptionStrings::aprFeeInfo(32)->loanField, "OTHER_FEE2");
    EXPECT_STREQ(OptionStrings::aprFeeInfo(41)->loanField, "OTHER_TI4");
    EXPECT_EQ(OptionStrings::aprFeeInfo(42), nullptr);
}
