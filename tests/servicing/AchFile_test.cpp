// The NACHA file of the ACH export, worked by hand: servicing account 123456780 at "FIRST TEST
// BANK", account "1234 5678 9012", company "TEST SERVICING CO", tax id 123456789, PPD; investor
// A0001 paid 600.00 by check 5001 into 222000037 / "9876 5432" (checking, "22"); created
// 2024-02-03 09:30, effective 2024-02-05.
#include "servicing/AchFile.h"

#include "AchReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using base::Currency;
using base::Date;
using servicing::AchDirection;
using servicing::AchEntry;
using servicing::AchOrigin;

// Checks the ACH export from its small rules up to whole files: check digits, due days, and the
// choice of investor credits and borrower debits, then the NACHA text itself, its paths and its
// writing to disk. Most tests take a sending company from Origin() and entries from Investor(),
// pass them to BuildAchFile with the fixed kCreated time, and cut the text into 94-character
// records with lines() to compare fields by position. PlanInvestorAch is tested as the road that
// joins selection, the already exported check and building. The last group hands the same kind of
// file to an outside parser, so the layout does not rest on this file's own column numbers alone.
Date D(int y, int m, int d) { return Date::fromYmd(y, m, d); }
Currency M(const char* t) { return Currency::parse(t); }
using achtest::B;

// Cuts the file text into records without their CR LF. Empty text gives no records. A tail without
// CR LF fails the test and is not returned, so the record count comes out short as well.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        EXPECT_NE(end, std::string::npos) << "every record ends in CR LF";
        // EXPECT_NE does not stop the function, so the loop has to. npos + 2 wraps round to 1,
        // which would send the scan back to the front of the text.
        if (end == std::string::npos)
            break;
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// A company that passes AchOriginError. The option changes the layout: '2' leaves out the filler
// records, and 'O' writes the tax id without its leading 1 and blanks the header names of a
// borrower file. A blank gives the layout worked by hand.
AchOrigin Origin(char option = ' ')
{
    AchOrigin o;
    o.routing = "123456780";
    o.bankName = "FIRST TEST BANK";
    o.account = "1234 5678 9012";
    o.companyName = "TEST SERVICING CO";
    o.taxId = "123456789";
    o.achType = "PPD";
    o.option = option;
    return o;
}

// One entry with usable defaults, a 600.00 credit to checking. Borrower tests use it too, with a
// loan account as the key and "27" as the code; the addenda still reads "INV# ". The blank inside
// the account is deliberate input: it must be gone in the file, where 98765432 is expected.
AchEntry Investor(const char* inv = "A0001", const char* amount = "600.00", const char* routing = "222000037",
                  const char* code = "22")
{
    AchEntry e;
    e.key = inv;
    e.tcode = code;
    e.routing = routing;
    e.account = "9876 5432";
    e.amount = M(amount);
    e.id = "111223333";
    e.name = "ALPHA INVESTOR";
    e.addenda = std::string("INV# ") + inv + ", CHECK# 5001";
    return e;
}

// The time part is in milliseconds since midnight: 9 * 60 + 30 = 570 minutes, times 60000 =
// 34,200,000. The outside parser reads it back as 0930.
const base::DateTime kCreated{D(2024, 2, 3), (9 * 60 + 30) * 60000};

TEST(AchFile, InvestorFileMatchesTheFileWorkedByHand)
{
    const auto res = servicing::BuildAchFile(AchDirection::Investor, Origin(), {Investor()}, kCreated, D(2024, 2, 5));
    const std::vector<std::string> expected = achtest::HandWorkedInvestorFile();
    const auto got = lines(res.text);
    // Stops here on a wrong count, since the loop below indexes both lists by the same number.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Checks the expected record itself, so a slip in the hand-worked text is told apart from
        // a fault in the builder.
        EXPECT_EQ(expected[i].size(), 94u) << "expected record " << i;
        EXPECT_EQ(got[i], expected[i]) << "record " << i;
    }
    // written holds positions in the entry list passed in, not record numbers: the only entry is
    // number 0.
    EXPECT_EQ(res.written, std::vector<std::size_t>{0});
    EXPECT_EQ(res.total, M("600.00"));
    EXPECT_TRUE(res.messages.empty());
}

TEST(AchFile, AbaCheckDigit)
{
    // The digits are weighted 3, 7, 1, 3, 7, 1, 3, 7 and the check digit brings the sum up to a
    // multiple of ten. For 22200003 that is 6 + 14 + 2 + 21 = 43, so 7. Eight or nine digits are
    // accepted; a shorter number, a letter or a blank gives the word "error" instead of a digit.
    struct Case { const char* routing; const char* digit; };
    const Case cases[] = {
        {"12345678", "0"}, {"123456780", "0"}, {"222000037", "7"}, {"021000021", "1"},
        {"011000015", "5"}, {"999999992", "2"}, {"1234567", "error"}, {"1234567X", "error"},
        {"", "error"}, {" 2345678", "error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(servicing::AbaCheckDigit(c.routing), c.digit) << c.routing;
    // A stored ninth digit other than the computed one, or a number of the wrong length, is unusable.
    EXPECT_TRUE(servicing::AbaRoutingUsable("222000037"));
    // Eight digits are enough, as there is no stored ninth digit to disagree with the computed
    // one.
    EXPECT_TRUE(servicing::AbaRoutingUsable("22200003"));
    EXPECT_FALSE(servicing::AbaRoutingUsable("222000038"));
    EXPECT_FALSE(servicing::AbaRoutingUsable("2220000371"));
    EXPECT_FALSE(servicing::AbaRoutingUsable("2220003"));
    // Its weighted sum is 0, so the ninth digit 0 agrees with the computed one. Only a separate
    // rule can refuse this number.
    EXPECT_FALSE(servicing::AbaRoutingUsable("000000000")) << "no bank has the routing number zero";
}

// Due days are counted from the next payment, or from the first payment when the next is blank,
// and stop after the balloon date, which is itself still a due day. The first payment date does
// not count as due once the next payment lies beyond it.
TEST(AchFile, IsPaymentDueOn)
{
    const Date far = D(2040, 1, 1);
    struct Case { int periods; Date balloon, next, first, day; bool due; const char* what; };
    // Each step starts from the day reached before, not from the original day of the month.
    // Monthly from January 31 gives February 29 and then March 29, so March 31 is not due. At 24
    // payments a year the days come in pairs, a date and 15 days later: March 1 and 16, then April
    // 1 and 16.
    const Case cases[] = {
        {4, far, D(2024, 4, 15), D(2024, 1, 15), D(2024, 4, 15), true, "quarterly on the next payment"},
        {4, far, D(2024, 4, 15), D(2024, 1, 15), D(2024, 7, 15), true, "quarterly a quarter on"},
        {4, far, D(2024, 4, 15), D(2024, 1, 15), D(2024, 2, 15), false, "quarterly between due days"},
        {4, far, D(2024, 4, 15), D(2024, 1, 15), D(2024, 1, 15), false, "before the next payment: already paid"},
        {24, far, D(2024, 3, 1), D(2024, 3, 1), D(2024, 3, 1), true, "twice a month, first"},
        {24, far, D(2024, 3, 1), D(2024, 3, 1), D(2024, 3, 16), true, "twice a month, +15 days"},
        {24, far, D(2024, 3, 1), D(2024, 3, 1), D(2024, 4, 1), true, "twice a month, +1 month"},
        {24, far, D(2024, 3, 1), D(2024, 3, 1), D(2024, 4, 16), true, "twice a month, +1 month +15 days"},
        {24, far, D(2024, 3, 1), D(2024, 3, 1), D(2024, 3, 15), false, "twice a month, off day"},
        {12, far, D(2024, 1, 31), D(2024, 1, 31), D(2024, 2, 29), true, "monthly clamped to February"},
        {12, far, D(2024, 1, 31), D(2024, 1, 31), D(2024, 3, 29), true, "stays clamped"},
        {12, far, D(2024, 1, 31), D(2024, 1, 31), D(2024, 3, 31), false, "not back to the 31st"},
        {12, Date(), D(2024, 1, 1), D(2024, 1, 1), D(2024, 2, 1), false, "no balloon date: never due"},
        {12, D(2024, 1, 15), D(2024, 1, 1), D(2024, 1, 1), D(2024, 2, 1), false, "after the balloon date"},
        {12, D(2024, 2, 1), D(2024, 1, 1), D(2024, 1, 1), D(2024, 2, 1), true, "on the balloon date"},
        {0, far, D(2024, 1, 1), D(2024, 1, 1), D(2024, 1, 1), false, "no payments"},
        {1, far, Date(), D(2020, 6, 1), D(2024, 6, 1), true, "annual, blank next payment"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(servicing::IsPaymentDueOn(c.periods, c.balloon, c.next, c.first, c.day), c.due) << c.what;
}

// The entries are identical on purpose. BuildAchFile does not merge entries with the same key, so
// n of them give n entry records, each with its addenda.
std::vector<AchEntry> Entries(int n)
{
    std::vector<AchEntry> out;
    for (int i = 0; i < n; ++i)
        out.push_back(Investor("A0001", "10.00"));
    return out;
}

// With n entries, n above zero, the file has 2n + 5 records: two headers, an entry and an addenda
// for each, the offset and two controls. Three entries give 11, filled up to 20. Under '2' the 11
// stand alone, yet the block count is still 2, rounded up from 11 / 10.
TEST(AchFile, RecordCountsBlocksAndFiller)
{
    struct Case { int entries; char option; std::size_t lines; const char* blocks; const char* count; };
    const Case cases[] = {
        {0, ' ', 10, "000001", "00000000"}, {0, '2', 4, "000001", "00000000"},
        {2, ' ', 10, "000001", "00000005"}, {3, ' ', 20, "000002", "00000007"},
        {3, '2', 11, "000002", "00000007"},
    };
    for (const Case& c : cases) {
        const auto res = servicing::BuildAchFile(AchDirection::Investor, Origin(c.option), Entries(c.entries),
                                                 kCreated, D(2024, 2, 5));
        const auto got = lines(res.text);
        // Fatal, because the index of the control record below relies on this count.
        ASSERT_EQ(got.size(), c.lines) << c.entries << c.option;
        // The file control is not simply the last record, as filler may follow it. It comes after
        // two headers, 2n entry and addenda records, the offset and the batch control, so at index
        // 2n + 4. With no entries there is no offset either, and it moves to index 3.
        const std::string& control = got[static_cast<std::size_t>(c.entries ? c.entries * 2 + 4 : 3)];
        ASSERT_EQ(control[0], '9');
        EXPECT_EQ(control.substr(7, 6), c.blocks);
        // Counts entries and addenda with the offset included, but no headers or controls: 2n + 1,
        // so 5 for two entries and 7 for three.
        EXPECT_EQ(control.substr(13, 8), c.count);
        if (c.entries == 0) {
            // The 34 characters are three fields side by side: the hash of 10 and the debit and
            // credit totals of 12 each.
            EXPECT_EQ(control.substr(21, 34), std::string(34, '0')) << "hash and totals are zero";
            EXPECT_EQ(got[2][0], '8') << "no offsetting entry";
        }
        for (const auto& l : got)
            EXPECT_EQ(l.size(), 94u);
    }
}

TEST(AchFile, EntryHashKeepsItsRightmostTenDigits)
{
    // 110 is enough to push the sum of the eight-digit routing numbers to 11 digits, so that the
    // leading one has to be dropped. The ninth digit, here 2, takes no part in the hash.
    std::vector<AchEntry> entries(110, Investor("A0001", "1.00", "999999992"));
    const auto res = servicing::BuildAchFile(AchDirection::Investor, Origin(), entries, kCreated, D(2024, 2, 5));
    const auto got = lines(res.text);
    // 110 * 99999999 + 12345678 = 11012345568
    EXPECT_EQ(got[2 + 220 + 1].substr(10, 10), "1012345568");
}

// A bad routing number, a wrong transaction code or a blank account costs only that entry: it is
// reported and the rest of the file is still written. This differs from the faults further down
// that refuse the whole file.
TEST(AchFile, EntriesTheBankWouldRefuseAreLeftOut)
{
    struct Case { AchEntry entry; AchDirection direction; const char* message; };
    // The direction decides the codes allowed. Investor files take the credits 22 and 32, borrower
    // files the debits 27 and 37, so the same "22" is right in one case and refused in the other.
    AchEntry borrower = Investor("1001", "100.00", "222000037", "27");
    AchEntry borrowerCredit = borrower;
    borrowerCredit.tcode = "22";
    AchEntry noAccount = Investor();
    noAccount.account = "   ";
    const Case cases[] = {
        {Investor("A0002", "5.00", "2220000X7"), AchDirection::Investor, "Investor A0002: Invalid ABA routing #."},
        {Investor("A0003", "5.00", "222000038"), AchDirection::Investor, "Investor A0003: Invalid ABA routing #."},
        {Investor("A0004", "5.00", "222000037", "27"), AchDirection::Investor,
         "Investor A0004: Transaction code must be 22 (checking) or 32 (savings)."},
        {Investor("1002", "5.00", "1234"), AchDirection::Borrower, "Borrower 1002: Invalid ABA routing #"},
        {borrowerCredit, AchDirection::Borrower,
         "Borrower 1001: Transaction code must be 27 (checking) or 37 (savings)."},
        {noAccount, AchDirection::Investor, "Investor A0001: Bank account # cannot be blank."},
    };
    for (const Case& c : cases) {
        // The bad entry goes first and a good one second, so written must hold 1. It keeps the
        // position in the caller's list and is not renumbered when an entry is dropped.
        AchEntry good = c.direction == AchDirection::Borrower ? borrower : Investor();
        const auto res = servicing::BuildAchFile(c.direction, Origin(), {c.entry, good}, kCreated, D(2024, 2, 5));
        EXPECT_EQ(res.written, std::vector<std::size_t>{1}) << c.message;
        EXPECT_EQ(res.leftOut, 1);
        ASSERT_EQ(res.messages.size(), 1u);
        EXPECT_EQ(res.messages[0], c.message);
        // With one entry left, the file control is record 2 * 1 + 4 = 6.
        EXPECT_EQ(lines(res.text)[6].substr(13, 8), "00000003") << "one entry, its addenda, the offset";
    }
}

TEST(AchFile, NonAsciiBecomesPlain)
{
    AchEntry accented = Investor("A0002");
    // A hex escape runs on through every following hex digit. These end correctly because L is not
    // one; a letter from A to F straight after the escape would be taken into it.
    accented.name = "M\xDCLLER \xC9LAN\x80";  // Windows-1252 U-umlaut, E-acute, euro sign
    const auto res = servicing::BuildAchFile(AchDirection::Investor, Origin(), {accented}, kCreated, D(2024, 2, 5));
    EXPECT_EQ(res.refusal, "");
    const auto got = lines(res.text);
    // The accented letters lose their accents and the euro sign becomes a blank, one character for
    // one. The 22-wide name field keeps its width, which a dropped or doubled character would
    // shift.
    EXPECT_EQ(got[2].substr(54, 22), "MULLER ELAN           ");
    // Holds whether char is signed or not: a byte above 0x7F is either negative and below 0x20, or
    // larger than 0x7E.
    for (char c : res.text)
        EXPECT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c <= 0x7E));
}

// An entry that cannot be written whole refuses the file, every reason named: an amount of
// more than ten digits, a blank name, and a batch whose offsetting entry would need more. The
// largest amount that fits is written.
TEST(AchFile, EntriesThatCannotBeWholeRefuseTheFile)
{
    AchEntry blank = Investor("A0003");
    // Blank although an X follows: a name that starts with five blanks is refused like an empty
    // one.
    blank.name = "     X";
    struct Case {
        const char* what;
        AchDirection direction;
        std::vector<AchEntry> entries;
        std::string refusal;
    };
    // The amount field holds ten digits of cents. 60,000,000.00 and 40,000,000.00 each fit, but
    // their sum of 100,000,000.00 is 10000000000 cents, eleven digits, too many for the one
    // offsetting entry. In the first case both the entry and the batch total are too wide, and the
    // two reasons come in one text, one to a line.
    const Case cases[] = {
        {"too wide", AchDirection::Investor, {Investor("A0001", "123456789.01"), Investor("A0002")},
         "Investor A0001: 123456789.01 is more than an ACH entry can carry (99,999,999.99).\n"
         "The batch total 123457389.01 is more than its offsetting entry can carry (99,999,999.99)."},
        {"the batch too large", AchDirection::Borrower,
         {Investor("1001", "60000000.00", "222000037", "27"), Investor("1002", "40000000.00", "222000037", "27")},
         "The batch total 100000000.00 is more than its offsetting entry can carry (99,999,999.99)."},
        {"blank name", AchDirection::Investor, {Investor("A0001"), blank}, "Investor A0003: NAME cannot be blank."},
        {"the largest that fits", AchDirection::Investor, {Investor("A0001", "99999999.99")}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto res = servicing::BuildAchFile(c.direction, Origin(), c.entries, kCreated, D(2024, 2, 5));
        EXPECT_EQ(res.refusal, c.refusal);
        if (c.refusal.empty()) {
            // With one entry the offset carries the same amount, so both must reach the limit at
            // once: record 2 is the entry, 3 its addenda and 4 the offset.
            const auto got = lines(res.text);
            EXPECT_EQ(got[2].substr(29, 10), "9999999999");
            EXPECT_EQ(got[4].substr(29, 10), "9999999999") << "the offsetting entry";
            continue;
        }
        // A refused file gives no text and no written positions, so there is nothing a caller
        // could save or mark as exported.
        EXPECT_EQ(res.text, "");
        EXPECT_TRUE(res.written.empty());
    }
    // The same refusal has to come through the plan as its error, with the file text left empty.
    // Only the first 50 characters are compared, up to the "e" of "entry".
    const auto plan = servicing::PlanInvestorAch({{"A0001", 5001, D(2024, 2, 2), Currency::parse("123456789.01"), true}},
                                                 {{"A0001", "222000037", "9876 5432", "22", "111223333", "ALPHA", true}},
                                                 Origin(), D(2024, 2, 1), D(2024, 2, 3), false, kCreated, D(2024, 2, 5));
    EXPECT_EQ(plan.error.substr(0, 50), "Investor A0001: 123456789.01 is more than an ACH e");
    EXPECT_EQ(plan.file.text, "");
}

// Option 'O' treats the two directions differently. The 46 characters blanked in a borrower header
// are the bank and company names, 23 each; the investor header keeps them. In both, the company id
// is the bare tax id and a blank, where the normal layout writes 1123456789.
TEST(AchFile, OldFormatAndEntryClass)
{
    AchOrigin o = Origin('O');
    o.achType = "CCD";
    AchEntry debit = Investor("1001", "100.00", "222000037", "27");
    const auto bor = lines(servicing::BuildAchFile(AchDirection::Borrower, o, {debit}, kCreated, D(2024, 2, 5)).text);
    EXPECT_EQ(bor[0].substr(40, 46), B(46)) << "borrower file under O: header names blank";
    EXPECT_EQ(bor[1].substr(40, 13), "123456789 CCD");
    EXPECT_EQ(bor[1].substr(53, 10), "BORR PMT  ");
    // The record type 6 followed by the code 22. The borrowers are debited with 27, so the offset
    // must be a credit for the batch to balance.
    EXPECT_EQ(bor[4].substr(0, 3), "622") << "the offset credits the servicing account";
    const auto inv = lines(servicing::BuildAchFile(AchDirection::Investor, o, {Investor()}, kCreated, D(2024, 2, 5)).text);
    EXPECT_EQ(inv[0].substr(40, 23), "FIRST TEST BANK" + B(8)) << "investor file keeps its names";
    EXPECT_EQ(inv[1].substr(40, 10), "123456789 ");
}

// One text answers for every unusable origin, so a blank account also reads as a routing error.
// The routing number 123456781 fails because its computed check digit is 0.
TEST(AchFile, OriginMustBeUsable)
{
    EXPECT_EQ(servicing::AchOriginError(Origin()), "");
    AchOrigin badRouting = Origin();
    badRouting.routing = "123456781";
    AchOrigin noAccount = Origin();
    noAccount.account = "";
    AchOrigin missing;
    for (const AchOrigin& o : {badRouting, noAccount, missing})
        EXPECT_EQ(servicing::AchOriginError(o), "Company ABA routing # error.");
}

TEST(AchFile, PaidByAch)
{
    servicing::AchInvestor inv{"A0001", "222000037", "9876 5432", "22", "111223333", "ALPHA", true, false};
    EXPECT_TRUE(servicing::PaidByAch(inv));
    // Takes the usable investor by value and changes one field of the copy, so each check below
    // fails for one reason only and leaves inv as it was for the next.
    auto with = [&](auto change) { auto c = inv; change(c); return servicing::PaidByAch(c); };
    EXPECT_FALSE(with([](auto& c) { c.directDep = false; }));
    EXPECT_FALSE(with([](auto& c) { c.directPc = true; }));
    EXPECT_FALSE(with([](auto& c) { c.routing = "222000038"; }));
    EXPECT_FALSE(with([](auto& c) { c.routing = ""; }));
    // A debit code cannot pay an investor; only the credits 22 and 32 count as paid by ACH.
    EXPECT_FALSE(with([](auto& c) { c.tcode = "27"; }));
    EXPECT_FALSE(with([](auto& c) { c.account = " "; }));
    EXPECT_TRUE(with([](auto& c) { c.tcode = "32"; }));
}

TEST(AchFile, OneCreditPerInvestorAndCheck)
{
    using servicing::AchHistoryRow;
    // Rows join into one credit only when investor and check number both match. A0001 has 100.00
    // and 50.00 under check 5001, giving 150.00, while A0002 keeps a credit of its own under that
    // number. The range includes its last day, February 3.
    const std::vector<AchHistoryRow> rows = {
        {"A0001", 5001, D(2024, 2, 3), M("100.00"), true, false},
        {"A0002", 5001, D(2024, 2, 3), M("40.00"), true, false},   // another investor under the same number
        {"A0001", 5001, D(2024, 2, 3), M("50.00"), true, true},    // already exported
        {"B0001", 5002, D(2024, 2, 3), M("400.00"), false, false}, // paper check
        {"A0001", 5003, D(2024, 1, 31), M("9.00"), true, false},   // out of range
    };
    const std::vector<servicing::AchInvestor> investors = {
        {"A0001", "222000037", "9876 5432", "22", "111223333", "ALPHA", true, false},
        {"A0002", "021000021", "55", "32", "222", "BETA", true, false},
    };
    const auto credits = servicing::InvestorCreditsOf(rows, D(2024, 2, 1), D(2024, 2, 3), investors);
    ASSERT_EQ(credits.size(), 2u);
    EXPECT_EQ(credits[0].entry.key, "A0001");
    EXPECT_EQ(credits[0].entry.amount, M("150.00"));
    // Positions in the history rows, so a credit can be traced to every row it was summed from.
    EXPECT_EQ(credits[0].rows, (std::vector<std::size_t>{0, 2}));
    // One exported row is enough to mark the whole credit, even though row 0 has not been
    // exported.
    EXPECT_TRUE(credits[0].exported);
    EXPECT_EQ(credits[1].entry.key, "A0002");
    EXPECT_EQ(credits[1].entry.amount, M("40.00"));
    EXPECT_EQ(credits[1].entry.tcode, "32");
    EXPECT_EQ(credits[1].entry.addenda, "INV# A0002, CHECK# 5001");
    EXPECT_FALSE(credits[1].exported);
    EXPECT_EQ(servicing::AlreadyExportedText(credits), "Check #5001 was already added to an ACH export");
}

// The amount debited is payment, impound and borrower fee together: 1000.00 + 150.00 + 5.00 =
// 1155.00. Each loan falls due twice between March 1 and April 30, which makes four debits.
TEST(AchFile, BorrowerDebitsByDayThenAccount)
{
    servicing::AchLoan a;
    a.account = "1001";
    a.periodsPerYear = 12;
    a.balloon = D(2030, 1, 1);
    a.firstPayment = D(2023, 1, 10);
    a.nextPayment = D(2024, 3, 10);
    a.payment = M("1000.00");
    a.impound = M("150.00");
    a.borrowerFee = M("5.00");
    a.remainingBalance = M("90000");
    a.collectByAch = true;
    a.routing = "222000037";
    a.bankAccount = "1 2 3";
    a.tcode = "27";
    a.lastName = "SMITH";
    a.firstName = "JO";
    servicing::AchLoan b = a;
    b.account = "1002";
    b.firstPayment = D(2023, 1, 5);
    b.nextPayment = D(2024, 3, 5);
    // Copies of a that differ from it in one field besides the account number. Each would be
    // debited like a if its rule were missing, and would show up in the joined text below.
    servicing::AchLoan suspended = a, noAch = a, paidOff = a, noRouting = a;
    suspended.account = "1003";
    suspended.suspended = true;
    noAch.account = "1004";
    noAch.collectByAch = false;
    paidOff.account = "1005";
    // A default Currency is zero: a loan with nothing left to pay is not debited, though its due
    // days go on.
    paidOff.remainingBalance = Currency();
    noRouting.account = "1006";
    noRouting.routing = " ";
    const auto debits =
        servicing::BorrowerDebits({a, b, suspended, noAch, paidOff, noRouting}, D(2024, 3, 1), D(2024, 4, 30));
    std::ostringstream got;
    for (const auto& d : debits)
        got << d.due.toDbf() << ' ' << d.entry.key << ' ' << d.entry.amount.toString() << ';';
    // Loan a is passed in first, but b is due on the 5th and a on the 10th, so the order comes
    // from the due day and not from the input.
    EXPECT_EQ(got.str(), "20240305 1002 1155.00;20240310 1001 1155.00;20240405 1002 1155.00;20240410 1001 1155.00;");
    // Last and first name are joined without a blank between them.
    EXPECT_EQ(debits[0].entry.name, "SMITHJO");
    EXPECT_EQ(debits[0].entry.addenda, "BORR# 1002");
}

} // namespace

TEST(AchFile, RequestChecksAndTheInvestorPlan)
{
    struct Req { Date from, to, eff; const char* name; const char* error; };
    // Each row breaks one rule. An effective date equal to the last check date is too early, while
    // Monday, February 5 after Saturday, February 3 is accepted. A file name of blanks counts as
    // no name.
    const Req reqs[] = {
        {D(2024, 2, 1), D(2024, 2, 3), D(2024, 2, 5), "EXPORT1.ACH", ""},
        {D(2024, 2, 4), D(2024, 2, 3), D(2024, 2, 5), "EXPORT1.ACH", "Check From Date must be earlier Check To Date"},
        {D(2024, 2, 1), D(2024, 2, 3), D(2024, 2, 3), "EXPORT1.ACH",
         "Effective Date must be at least one business day after Check To Date"},
        {D(2024, 2, 1), D(2024, 2, 3), D(2024, 2, 5), "  ", "Please enter file name!"},
    };
    for (const Req& r : reqs)
        EXPECT_EQ(servicing::AchRequestError(r.from, r.to, r.eff, r.name), r.error) << r.error;

    using servicing::AchHistoryRow;
    const std::vector<AchHistoryRow> rows = {
        {"A0001", 5001, D(2024, 2, 3), M("600.00"), true, false},
        {"B0001", 5002, D(2024, 2, 3), M("400.00"), false, false},
    };
    const std::vector<servicing::AchInvestor> investors = {
        {"A0001", "222000037", "9876 5432", "22", "111223333", "ALPHA INVESTOR", true, false},
        {"B0001", "", "", "", "", "BETA", false, false},
    };
    auto plan = servicing::PlanInvestorAch(rows, investors, Origin(), D(2024, 2, 1), D(2024, 2, 3), false, kCreated,
                                           D(2024, 2, 5));
    EXPECT_EQ(plan.error, "");
    ASSERT_EQ(plan.credits.size(), 1u);
    // The plan has to build the entry from the history row and the investor, including the "INV#
    // A0001, CHECK# 5001" addenda, and come out character for character like the entry made by
    // hand.
    EXPECT_EQ(plan.file.text,
              servicing::BuildAchFile(AchDirection::Investor, Origin(), {Investor()}, kCreated, D(2024, 2, 5)).text);
    // Once exported, No leaves the check out and nothing is left to write.
    auto exported = rows;
    exported[0].exported = true;
    plan = servicing::PlanInvestorAch(exported, investors, Origin(), D(2024, 2, 1), D(2024, 2, 3), false, kCreated,
                                      D(2024, 2, 5));
    EXPECT_EQ(plan.error, "No entries to export.");
    EXPECT_EQ(plan.file.text, "");
    // The flag is now true, which takes in checks already exported. The same rows that gave
    // nothing to export a moment ago give one entry.
    plan = servicing::PlanInvestorAch(exported, investors, Origin(), D(2024, 2, 1), D(2024, 2, 3), true, kCreated,
                                      D(2024, 2, 5));
    EXPECT_EQ(plan.file.written.size(), 1u);
    // An origin left at its defaults stops the plan with the text from AchOriginError, although
    // the rows themselves could be exported.
    AchOrigin none;
    plan = servicing::PlanInvestorAch(rows, investors, none, D(2024, 2, 1), D(2024, 2, 3), false, kCreated,
                                      D(2024, 2, 5));
    EXPECT_EQ(plan.error, "Company ABA routing # error.");
    EXPECT_EQ(plan.file.text, "");
}

// An empty chosen folder falls back to the data folder, and an absolute name ignores both. The
// result is normalized, so "sub/.." disappears from the path.
TEST(AchFile, PathsResolveAgainstTheChosenFolderElseTheDataFolder)
{
    struct Case { const char* name; const char* chosen; const char* expected; };
    const Case cases[] = {
        {"EXPORT1.ACH", "", "/data/EXPORT1.ACH"},
        {"EXPORT1.ACH", "/bank/out", "/bank/out/EXPORT1.ACH"},
        {"sub/../EXPORT1.ACH", "/bank/out", "/bank/out/EXPORT1.ACH"},
        {"/abs/EXPORT1.ACH", "/bank/out", "/abs/EXPORT1.ACH"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(servicing::ResolveAchPath(c.name, c.chosen, "/data"), c.expected) << c.name;
}

TEST(AchFile, WritingReplacesWholeOrLeavesTheOldFile)
{
    const std::string dir = ::testing::TempDir() + "achwrite/";
    // What an interrupted run left behind would show up in the folder listing at the end of the
    // test.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = dir + "EXPORT1.ACH";
    // Binary mode keeps CR LF as it is, where text mode on Windows would turn it into a single
    // line feed and the comparison would fail.
    auto slurp = [&](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(servicing::WriteAchFileInPlace(path, "first\r\n"), "");
    EXPECT_EQ(slurp(path), "first\r\n");
    EXPECT_EQ(servicing::WriteAchFileInPlace(path, "second\r\n"), "");
    EXPECT_EQ(slurp(path), "second\r\n");
    // A folder in the file's place cannot be replaced: an error, and nothing left beside it.
    std::filesystem::create_directories(dir + "BUSY.ACH");
    EXPECT_NE(servicing::WriteAchFileInPlace(dir + "BUSY.ACH", "x"), "");
    EXPECT_NE(servicing::WriteAchFileInPlace(dir + "missing/EXPORT1.ACH", "x"), "");
    // The listing covers both writes that worked and both that failed. No temporary file may
    // remain beside them, and the folder "missing" must not have been created by the attempt to
    // write into it.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // The order of directory_iterator is unspecified, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"BUSY.ACH", "EXPORT1.ACH"}));
    std::filesystem::remove_all(dir);
}

// The files above, read back by an outside NACHA parser (node and its npm packages come from
// scripts/setup; without them these tests fail).
namespace {

using achtest::Field;
using achtest::kReader;
using achtest::ReadBack;

std::string run(const std::string& command) { return achtest::Run(command); }
std::string readBack(const std::string& text, const char* name) { return ReadBack(text, name); }
std::vector<std::string> field(const std::string& fields, const std::string& prefix) { return Field(fields, prefix); }

TEST(AchFileOutsideReader, MainRoadFileParsesToTheExpectedFields)
{
    const auto res = servicing::BuildAchFile(AchDirection::Investor, Origin(), {Investor()}, kCreated, D(2024, 2, 5));
    const std::string fields = readBack(res.text, "main.ach");
    EXPECT_EQ(field(fields, "fault="), std::vector<std::string>{});
    // Amounts are in cents, 60000 for 600.00. The hash is 22200003 + 12345678 = 34545681. The 17
    // letters of the company name are cut to 16 in the batch header but fit whole in the offset
    // entry. That entry's trace number ends in 3, as the addenda between the two entries takes
    // number 2. The 7 records need 3 of filler to make ten.
    const std::vector<std::string> expected = {
        "file.destination= 123456780", "file.origin= 123456780", "file.creationDate=240203",
        "file.creationTime=0930", "file.destinationName=FIRST TEST BANK", "file.originName=TEST SERVICING CO",
        "file.footer.batchCount=1", "file.footer.blockCount=1", "file.footer.entryAndAddendaCount=3",
        "file.footer.entryHash=34545681", "file.footer.totalDebit=60000", "file.footer.totalCredit=60000",
        "batches.0.companyName=TEST SERVICING C", "batches.0.companyId=1123456789", "batches.0.entryClassCode=PPD",
        "batches.0.description=INTEREST", "batches.0.effectiveDate=240205",
        "batches.0.originatingDFIIdentification=12345678",
        "batches.0.entries.0.transactionCode=22", "batches.0.entries.0.receivingDFIIdentification=22200003",
        "batches.0.entries.0.checkDigit=7", "batches.0.entries.0.dfiAccount=98765432",
        "batches.0.entries.0.amount=60000", "batches.0.entries.0.identificationNumber=111223333",
        "batches.0.entries.0.receivingCompanyName=ALPHA INVESTOR", "batches.0.entries.0.addendaIndicator=1",
        "batches.0.entries.0.traceNumber=123456780000001", "batches.0.entries.0.addenda.info=INV# A0001, CHECK# 5001",
        "batches.0.entries.0.addenda.entryNum=1",
        "batches.0.entries.1.transactionCode=27", "batches.0.entries.1.receivingDFIIdentification=12345678",
        "batches.0.entries.1.dfiAccount=123456789012", "batches.0.entries.1.amount=60000",
        "batches.0.entries.1.receivingCompanyName=TEST SERVICING CO", "batches.0.entries.1.addendaIndicator=0",
        "batches.0.entries.1.traceNumber=123456780000003",
        "batches.0.footer.entryAndAddendaCount=3", "batches.0.footer.entryHash=34545681",
        "records=7", "filler=3",
    };
    // The prefix includes the equals sign, so a longer field name with the same start does not
    // match. Comparing with a list of one also fails when the field is missing or appears twice.
    for (const std::string& e : expected)
        EXPECT_EQ(field(fields, e.substr(0, e.find('=') + 1)), std::vector<std::string>{e});
}

TEST(AchFileOutsideReader, SumsCountsAndBlocksHoldForEveryShape)
{
    AchEntry debit = Investor("1001", "1155.00", "222000037", "27");
    // An amount finer than a cent, while the file carries whole cents.
    AchEntry savings = Investor("1002", "0.015", "021000021", "37");
    struct Case { AchDirection direction; char option; std::vector<AchEntry> entries; const char* filler; };
    // The filler follows from 2n + 5 records: 9 need 1, 11 need 9, and 225 need 5 to reach 230.
    // Under '2' nothing is added to the 11. The last case also has a hash too long for its ten
    // digits.
    const Case cases[] = {
        {AchDirection::Borrower, ' ', {debit, savings}, "filler=1"},
        {AchDirection::Investor, ' ', Entries(3), "filler=9"},
        {AchDirection::Investor, '2', Entries(3), "filler=0"},
        {AchDirection::Investor, 'O', std::vector<AchEntry>(110, Investor("A0001", "1.00", "999999992")), "filler=5"},
    };
    int i = 0;
    for (const Case& c : cases) {
        const auto res = servicing::BuildAchFile(c.direction, Origin(c.option), c.entries, kCreated, D(2024, 2, 5));
        const std::string fields = readBack(res.text, ("shape" + std::to_string(i++) + ".ach").c_str());
        EXPECT_EQ(field(fields, "fault="), std::vector<std::string>{}) << i;
        EXPECT_EQ(field(fields, "filler="), std::vector<std::string>{c.filler}) << i;
    }
}

TEST(AchFileOutsideReader, AbaValidatorAgreesWithTheCheckDigit)
{
    const std::vector<std::string> routings = {"123456780", "222000037", "222000038", "021000021", "011000015",
                                               "011000016", "999999992", "121000358", "026009593", "000000000",
                                               "123123123", "123123124"};
    // All the numbers go into one command, so the reader is started once, and the answers are then
    // picked out by number.
    std::string command = kReader + " --aba";
    for (const auto& r : routings)
        command += " " + r;
    const std::string out = run(command);
    for (const auto& r : routings) {
        const bool ours = servicing::AbaRoutingUsable(r);
        // Nine zeros pass the check digit sum but are refused as a routing number, so the two
        // functions rightly differ here. The comparison with the outside validator below still
        // includes them and expects "invalid".
        if (r != "000000000") {
            EXPECT_EQ(ours, servicing::AbaCheckDigit(r) == r.substr(8, 1)) << r;
        }
        EXPECT_EQ(field(out, r + "="), std::vector<std::string>{r + (ours ? "=valid" : "=invalid")});
    }
}

} // namespace
