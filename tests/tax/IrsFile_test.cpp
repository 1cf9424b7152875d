// The electronic filing file: byte for byte against records built by hand, and every file read
// back by the outside checker written from the published record tables.
#include "tax/Inv1099.h"
#include "tax/IrsFile.h"
#include "tax/TaxFixture.h"

#include <gmock/gmock.h>

using namespace taxtest;
using base::Currency;

namespace {

// A record built by hand: 748 blanks with the given texts at their positions.
struct Hand {
    std::string r = std::string(748, ' ');
    // Positions count from 1, as in the record tables, so at(6, "P") sets r[5]. The text replaces
    // as many characters as it has, which keeps the record at 748 as long as it ends inside.
    // Returning the record lets calls be chained.
    Hand& at(int pos, const std::string& text)
    {
        r.replace(static_cast<std::size_t>(pos - 1), text.size(), text);
        return *this;
    }
};

// Fills the amount fields that hold nothing: the file writes zeros there, not blanks.
std::string Zeros(int n) { return std::string(static_cast<std::size_t>(n), '0'); }

// Ties the payee walk to the file writer as a filing run does, but without the dialog, so the
// tests can vary the company and the basis directly.
class IrsFileTest : public TaxTest {
protected:
    // The 1099-INT file of 2024 over the fixture, written to the user folder.
    tax::FilingTotals Write(const tax::FilingCompany& c, bool gross, const std::string& name = "IRSTAX.002")
    {
        // Kept in the fixture, so that a test can read the file back after the call.
        path = data->UserFolder + "/" + name;
        // A blank start and "ZZZ" take in every investor of the fixture; the last value chooses
        // gross or net interest.
        const tax::Inv1099Options o{"", "ZZZ", "2024", gross};
        // The writer calls the source, and the source hands over payees one at a time through
        // `put`. The walk also visits payees that are not reported, so the filter here decides who
        // gets a B record.
        return tax::WriteFilingFile(path, c, tax::Form1099Int(), {"2024", false}, [&](const auto& put) {
            tax::Walk1099Payees(*data, o, [&](const tax::Inv1099Payee& p) {
                if (p.reported)
                    put(tax::FilePayee(p));
            });
        });
    }
    // The file written last. Tests that call the writer themselves set it too.
    std::string path;
};

TEST_F(IrsFileTest, NetFileIsTheHandBuiltFile)
{
    const tax::FilingTotals t = Write(Company(), false);
    EXPECT_EQ(t.payees, 2);

    // The expected text is in capitals and without punctuation in phone and ZIP, as the writer
    // converts the stored values. The eight digits at 500 are the record's sequence number, which
    // runs through the whole file.
    Hand T;
    T.at(1, "T2024 953456789AB12C")
        .at(30, "ACME LENDING CO")
        .at(110, "ACME LENDING CO")
        .at(190, "100 MAIN ST")
        .at(230, "SACRAMENTO")
        .at(270, "CA958141234")
        .at(296, "00000002JANE ROE")
        .at(344, "9165550100")
        .at(359, "TAX.DEPARTMENT@ACME-LENDING-EXAMPLE.COM")
        .at(500, "00000001")
        .at(518, "I");
    Hand A;
    // Position 133 is a field of one character, so the street itself starts at 134.
    A.at(1, "A2024")
        .at(12, "953456789")
        .at(26, "6 123456")
        .at(53, "ACME LENDING CO")
        .at(133, "0100 MAIN ST")
        .at(174, "SACRAMENTO")
        .at(214, "CA958141234")
        .at(225, "9165550100")
        .at(500, "00000002");
    // Builds a B record from the parts that differ. There are 18 amounts of 12 digits from 55 to
    // 270: the first is given and the other 17 are zeros. The sequence number must be a single
    // digit, since seven zeros are put before it.
    auto payee = [](const char* head, const char* cents, const char* name, int seq) {
        Hand b;
        b.at(1, head).at(55, cents).at(67, Zeros(12 * 17));
        b.at(288, name).at(368, "1 OAK ST").at(448, "FRESNO").at(488, "CA937010001");
        b.at(500, "0000000" + std::to_string(seq));
        return b;
    };
    // After the type and year come the name control at 7, the TIN type at 11, the TIN at 12 and
    // the account at 21.
    const Hand B1 = payee("B2024 SMIT2123456789INV001", "000000160750", "JOHN SMITH", 3);
    const Hand B2 = payee("B2024 BAKE1941234567INV002", "000000000001", "BAKER FAMILY TRUST", 4);
    Hand C;
    // The count of payees, then totals of 18 digits: 160750 + 1 = 160751 for the first amount and
    // zeros for the other 17.
    C.at(1, "C00000002").at(16, "000000000000160751").at(34, Zeros(18 * 17)).at(500, "00000005");
    Hand F;
    // The F record counts the A records of the file, here one.
    F.at(1, "F00000001" + Zeros(21)).at(500, "00000006");
    std::string want;
    // CR LF follows each record, the last one included: 6 times 748 + 2 is 4500.
    for (const Hand* h : std::initializer_list<const Hand*>{&T, &A, &B1, &B2, &C, &F})
        want += h->r + "\r\n";

    const std::string file = ReadAll(path);
    EXPECT_EQ(file.size(), 4500u);
    // Compared record by record first, so a difference is reported with its record number; the
    // comparison of the whole file then covers the line ends as well.
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(Record(file, n), Record(want, n)) << "record " << n;
    EXPECT_EQ(file, want);
    EXPECT_EQ(P1220Check(path), "");
}

TEST_F(IrsFileTest, GrossCombinedFilingSendsCaliforniaPayeesToTheKRecord)
{
    tax::FilingCompany c = Company();
    c.combinedFederalState = true;
    const tax::FilingTotals t = Write(c, true);
    const std::string file = ReadAll(path);
    // T, A, three B, C, K and F.
    ASSERT_EQ(file.size(), 8u * 750);
    const std::string a = Record(file, 2);
    // The A record has to announce combined filing for the K record to belong in the file.
    EXPECT_EQ(At(a, 6, 6), "1");
    // The third payee has no state code; it is what makes the C and K figures differ.
    struct Want {
        const char *cents, *type, *control, *code;
    } want[] = {{"000000166000", "2", "SMIT", "06"}, {"000000010000", "1", "BAKE", "06"}, {"000000005000", "2", "DUNN", "  "}};
    for (int i = 0; i < 3; ++i) {
        const std::string b = Record(file, 3 + i);
        EXPECT_EQ(At(b, 55, 66), want[i].cents) << i;
        EXPECT_EQ(At(b, 11, 11), want[i].type) << i;
        EXPECT_EQ(At(b, 7, 10), want[i].control) << i;
        EXPECT_EQ(At(b, 747, 748), want[i].code) << i;
    }
    const std::string cr = Record(file, 6), k = Record(file, 7), f = Record(file, 8);
    EXPECT_EQ(At(cr, 1, 9), "C00000003");
    // 166000 + 10000 + 5000, all three payees.
    EXPECT_EQ(At(cr, 16, 33), "000000000000181000");
    EXPECT_EQ(At(cr, 500, 507), "00000006");
    EXPECT_EQ(At(k, 1, 9), "K00000002");
    // 166000 + 10000: only the payees whose B record carries code 06, without the third one's
    // 5000.
    EXPECT_EQ(At(k, 16, 33), "000000000000176000");
    EXPECT_EQ(At(k, 500, 507), "00000007");
    EXPECT_EQ(At(k, 747, 748), "06");
    EXPECT_EQ(At(f, 1, 1), "F");
    EXPECT_EQ(At(f, 500, 507), "00000008");
    EXPECT_EQ(t.statePayees, 2);
    EXPECT_EQ(P1220Check(path), "");

    // Without the setting: no A flag, no codes, no K.
    c.combinedFederalState = false;
    // Writes over the first file under the same name, so `path` now leads to the new one.
    Write(c, true);
    const std::string plain = ReadAll(path);
    ASSERT_EQ(plain.size(), 7u * 750);
    EXPECT_EQ(At(Record(plain, 2), 6, 6), " ");
    for (int n = 3; n <= 5; ++n)
        EXPECT_EQ(At(Record(plain, n), 747, 748), "  ");
    // With no K record the F record follows C directly, as record 7.
    EXPECT_EQ(Record(plain, 7)[0], 'F');
    EXPECT_EQ(P1220Check(path), "");
}

TEST_F(IrsFileTest, VendorBlockIsWrittenWithVAndRequiredInFull)
{
    tax::FilingCompany c = Company();
    // "V" asks for the vendor block, and then its fields become required; with "I" the positions
    // after the indicator stay blank.
    c.vendorIndicator = "V";
    c.vendorName = "Example Soft Co";
    c.vendorStreet = "1 Vendor Way";
    c.vendorCity = "Austin";
    c.vendorState = "TX";
    c.vendorZip = "78701-0001";
    c.vendorContact = "Pat Vendor";
    c.vendorPhone = "(512) 555-0199";
    EXPECT_THAT(tax::CheckFilingCompany(c), ::testing::IsEmpty());
    Write(c, false);
    const std::string t = Record(ReadAll(path), 1);
    // The indicator and a name field of 40: the 15 characters of the name and 25 blanks.
    EXPECT_EQ(At(t, 518, 558), "VEXAMPLE SOFT CO" + std::string(25, ' '));
    EXPECT_EQ(At(t, 559, 570), "1 VENDOR WAY");
    // The dash is dropped, so a nine-digit ZIP fills its field exactly.
    EXPECT_EQ(At(t, 641, 649), "787010001");
    // Only the digits of the telephone number are kept, set to the left in 15 positions.
    EXPECT_EQ(At(t, 690, 704), "5125550199     ");
    EXPECT_EQ(At(t, 705, 748), std::string(44, ' '));
    EXPECT_EQ(P1220Check(path), "");

    c.vendorName.clear();
    const auto m = tax::CheckFilingCompany(c);
    // Exactly one message, since only the name was cleared and the rest of the block is still
    // complete.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_THAT(m[0], ::testing::HasSubstr("IRS_VNAME"));
}

TEST_F(IrsFileTest, TheCountIsTheNumberOfBRecordsWrittenWhateverTheSourceDoes)
{
    // A source that reports one payee more than a count beforehand would have found.
    path = data->UserFolder + "/IRSTAX.002";
    // Counts the calls to `put`, to show that the source is run once: a separate counting pass
    // would make it 6.
    int calls = 0;
    const tax::FilingTotals t =
        tax::WriteFilingFile(path, Company(), tax::Form1099Int(), {"2024", false}, [&](const auto& put) {
            tax::Payee p;
            // The same payee is put three times. Each call gives its own B record; equal payees
            // are not merged.
            p.name1 = "LATE COMER";
            p.street = "1 Elm St";
            p.city = "Albany";
            p.state = "NY";
            p.zip = "12207";
            p.amounts[0] = Currency::fromInt(5);
            for (int i = 0; i < 3; ++i, ++calls)
                put(p);
        });
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(t.payees, 3);
    const std::string file = ReadAll(path);
    // The T record comes first in the file, yet its count is known only after the source has
    // finished.
    EXPECT_EQ(At(Record(file, 1), 296, 303), "00000003");
    // Record 6 is the C record, after T, A and the three payees. Its count has to agree with that
    // of T.
    EXPECT_EQ(At(Record(file, 6), 2, 9), "00000003");
    EXPECT_EQ(P1220Check(path), "");
}

TEST_F(IrsFileTest, AFailedWriteLeavesNoFileUnderTheNameAndKeepsAnOlderOne)
{
    // A folder that does not exist: nothing at all is written.
    const std::string missing = data->UserFolder + "/NOFOLDER/IRSTAX.002";
    auto toMissing = [&] {
        tax::WriteFilingFile(missing, Company(), tax::Form1099Int(), tax::FilingRun{"2024", false}, [](const auto&) {});
    };
    EXPECT_THROW(toMissing(), tax::FilingError);
    // The missing folder is not created on the way either.
    EXPECT_FALSE(std::filesystem::exists(missing));

    // An older file stays as it was when the run fails half way (here: an amount the file
    // cannot hold).
    path = data->UserFolder + "/IRSTAX.002";
    { std::ofstream(path) << "older"; }
    // The source starts and then hands over a negative amount, so the failure comes after writing
    // has begun.
    auto halfWay = [&] {
        tax::WriteFilingFile(path, Company(), tax::Form1099Int(), tax::FilingRun{"2024", false}, [](const auto& put) {
            tax::Payee p;
            p.name1 = "X";
            p.amounts[0] = Currency::fromInt(-1);
            put(p);
        });
    };
    EXPECT_THROW(halfWay(), tax::FilingError);
    // The name must keep its old contents until a new file is complete; a failed run may not leave
    // it empty or cut short.
    EXPECT_EQ(ReadAll(path), "older");

    // Payees that change between the count and the file: the writer refuses too, naming all of
    // them, after a sound payee it had already written.
    auto payee = [](const char* account, const char* name, const char* street, const char* amount) {
        tax::Payee p;
        p.account = account;
        p.name1 = name;
        p.street = street;
        p.city = "Albany";
        p.state = "NY";
        p.zip = "12207";
        p.amounts[0] = Currency::parse(amount);
        return p;
    };
    // Caught by hand because the list of problems has to be read from the exception.
    try {
        tax::WriteFilingFile(path, Company(), tax::Form1099Int(), tax::FilingRun{"2024", false}, [&](const auto& put) {
            // A sound payee comes first, so that the refusal happens with a record already
            // accepted.
            put(payee("A1", "Good Payee", "1 Elm St", "10"));
            // The run goes on after this refused payee; otherwise the next one's problem would not
            // be in the list.
            put(payee("A2", "No Street", "", "10"));
            put(payee("A3", "Owes Us", "3 Elm St", "-0.01"));
        });
        ADD_FAILURE() << "written";
    } catch (const tax::FilingRefused& e) {
        // Only A2 and A3 are listed, in the order they were put. Each text names the account, the
        // payee and the positions of the field.
        ASSERT_EQ(e.problems().size(), 2u);
        EXPECT_EQ(e.problems()[0].text(), "A2 No Street: payee mailing address (368-407) is blank");
        EXPECT_EQ(e.problems()[1].text(),
                  "A3 Owes Us: payment amount 1 (55-66) is below zero (-0.01), which cannot be filed");
    }
    EXPECT_EQ(ReadAll(path), "older");
    // No temporary file may stay behind in the user folder after any of the failed runs.
    for (const auto& e : std::filesystem::directory_iterator(data->UserFolder))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(IrsFileTest, AFileWithoutPayeesHoldsTheFrameOnly)
{
    path = data->UserFolder + "/EMPTY.002";
    // The second value of the run marks data of a prior year, which puts the "P" into the T
    // record.
    tax::WriteFilingFile(path, Company(), tax::Form1099Int(), {"2024", true}, [](const auto&) {});
    const std::string file = ReadAll(path);
    ASSERT_EQ(file.size(), 4u * 750);
    EXPECT_EQ(At(Record(file, 1), 6, 6), "P");
    EXPECT_EQ(At(Record(file, 1), 296, 303), "00000000");
    // Without payees the C record is still written, with a count of zero and a first total of 18
    // zeros, not blanks.
    EXPECT_EQ(At(Record(file, 3), 1, 33), "C00000000      000000000000000000");
    EXPECT_EQ(At(Record(file, 4), 500, 507), "00000004");
    EXPECT_EQ(P1220Check(path), "");
}

TEST(IrsFields, ValuesOfTheFields)
{
    // Apostrophes and blanks are passed over before the first four characters are taken, while "&"
    // and the hyphen count as characters. " de la Cruz" therefore gives DELA.
    EXPECT_EQ(tax::NameControl("O'NEIL"), "ONEI");
    EXPECT_EQ(tax::NameControl(" de la Cruz"), "DELA");
    EXPECT_EQ(tax::NameControl("A&B-Co"), "A&B-");
    // The dashes decide the type: 3-2-4 is "2" and 2-7 is "1". Nine digits without dashes are
    // kept, but their type stays blank; anything else yields neither type nor digits.
    struct {
        const char *stored, *type, *digits;
    } tins[] = {{"123-45-6789", "2", "123456789"}, {"94-1234567", "1", "941234567"}, {"912-70-1234", "2", "912701234"},
                {"123456789", " ", "123456789"},   {"12-345", " ", ""},             {"", " ", ""},
                {"123-45-678X", " ", ""}};
    for (const auto& c : tins) {
        EXPECT_EQ(tax::TinType(c.stored), c.type) << c.stored;
        EXPECT_EQ(tax::TinDigits(c.stored), c.digits) << c.stored;
    }
    // State and ZIP are stored together in one company field, and each function takes its own
    // part.
    EXPECT_EQ(tax::CompanyState("CA 95814-1234"), "CA");
    EXPECT_EQ(tax::CompanyZip("CA 95814-1234"), "958141234");
    EXPECT_EQ(tax::CompanyZip("NY 10001"), "10001");
    // Characters without an ASCII form are dropped; letters lose their accents.
    EXPECT_EQ(tax::AsciiText("Jos\xE9 Mu\xF1oz \x80"), "Jose Munoz ");
    // One letter may become two, as in AE and ss. The literal is split before the "e", which would
    // otherwise be read as a further digit of \xDF.
    EXPECT_EQ(tax::AsciiText("\xC6sop \x93Stra\xDF" "e\x94"), "AEsop \"Strasse\"");
    struct {
        // A name line keeps hyphen and ampersand, loses other punctuation and is trimmed. A name
        // with nothing fileable in it comes out empty.
        const char *stored, *filed;
    } names[] = {{"\xA1Viva! Foods Inc", "Viva Foods Inc"}, {"O'Neil, Ann & Co.", "ONeil Ann & Co"},
                 {"  Smith-Jones  ", "Smith-Jones"},     {"\x80\xA9", ""}};
    for (const auto& c : names)
        EXPECT_EQ(tax::NameLineText(c.stored), c.filed) << c.stored;
    // Half a cent is rounded up: 160750.5 becomes 160751.
    EXPECT_EQ(tax::Cents(Currency::parse("1607.505")), 160751);
    EXPECT_TRUE(tax::ValidTaxYear("2024"));
    // Exactly four digits are required; the third value has the letter O in place of a zero.
    for (const char* y : {"24", "20245", "2O24", ""})
        EXPECT_FALSE(tax::ValidTaxYear(y)) << y;
}

// A company that passes every check but those a case changes.
tax::FilingCompany Complete()
{
    // Tax ID and state with ZIP are left blank here, so a case must set both before the company
    // passes.
    tax::FilingCompany c;
    c.name = "Acme Lending Co";
    c.street = "100 Main St";
    c.city = "Sacramento";
    c.oper = "Jane Roe";
    c.phone = "916 555 0100";
    c.vendorIndicator = "I";
    return c;
}

TEST(IrsFields, TheCountryOfAnAddressAndTheTinTheFileGets)
{
    using C = tax::AddressCountry;
    // A Canadian postal code outweighs the state, so "CA" with M5V 3L9 is Canada. Case and the
    // inner blank do not matter. An address with neither part counts as domestic, and a state that
    // fits neither country is unknown.
    struct {
        const char *state, *zip;
        C country;
    } places[] = {{"ON", "M5V 3L9", C::Canada}, {"bc", "", C::Canada},     {"", "m5v3l9", C::Canada},
                  {"CA", "92688-1234", C::UnitedStates}, {"PR", "00901", C::UnitedStates},
                  {"AE", "09012", C::UnitedStates},  {"", "", C::UnitedStates}, {"FR", "75001", C::Unknown},
                  {"CA", "M5V 3L9", C::Canada}};
    for (const auto& c : places)
        EXPECT_EQ(tax::CountryOf(c.state, c.zip), c.country) << c.state << " " << c.zip;

    // At home nine bare digits are filed as they are, but a foreign payee's number must have the
    // form of an SSN, EIN or ITIN. So 046454286 is filed for one and left out for the other.
    struct {
        const char* stored;
        bool foreign;
        const char* filed;
    } tins[] = {
        {"123-45-6789", false, "123456789"}, {"123-45-6789", true, "123456789"},  // an SSN is kept
        {"94-1234567", true, "941234567"},   {"912-70-1234", true, "912701234"},  // an EIN, an ITIN
        {"046-454-286", false, ""},          {"046 454 286", true, ""},           // SINs, at home or abroad
        {"046454286", false, "046454286"},   {"046454286", true, ""},             // no pattern: only at home
        {"912-40-1234", true, ""},           {"000-12-3456", true, ""},           // no ITIN, no SSN
        {"666-12-3456", true, ""},           {"", true, ""},
    };
    for (const auto& c : tins)
        EXPECT_EQ(tax::FiledTin(c.stored, c.foreign), c.filed) << c.stored << " " << c.foreign;

    EXPECT_EQ(tax::ForeignCityLine("Toronto", "ON", "M5V 3L9", "CANADA"), "Toronto ON M5V 3L9 CANADA");
    // A long city gives way so that province, postal code and country stay whole.
    const std::string longCity = tax::ForeignCityLine(std::string(60, 'X'), "QC", "H2X 1Y4", "CANADA");
    // The line holds 51 characters and the end takes 18, which leaves 33 of the city's 60.
    EXPECT_EQ(longCity.size(), 51u);
    EXPECT_EQ(longCity.substr(33), " QC H2X 1Y4 CANADA");
}

TEST(IrsFields, CompanyChecksRefuseWhatTheIrsWouldReject)
{
    // Each row has one fault, and ElementsAre below demands exactly one message: an ID with a dash
    // is not also reported for its length.
    struct {
        const char *id, *coState, *tcc, *message;
    } cases[] = {
        {"95-3456789", "CA 95814", "AB12C", "Please remove dashes in your, Tax ID # in Utilities, Setup"},
        {"", "CA 95814", "AB12C", "Please fill-in your Tax ID #"},
        {"95345678", "CA 95814", "AB12C", "Your Tax ID # must be 9 digits. Please correct it in Utilities, Setup"},
        {"953456789", "CA 9581", "AB12C", "The ZIP code after the state must be 5 or 9 digits. Please correct it in Utilities, Setup"},
        {"953456789", "CA 95814", "", "Please fill-in TCC #"},
        {"953456789", "CA 95814", "AB1", "The TCC # must be 5 letters or digits. Please correct it in Utilities, Setup"},
        {"953456789", "CA 95814", "AB-2C", "The TCC # must be 5 letters or digits. Please correct it in Utilities, Setup"},
    };
    for (const auto& c : cases) {
        tax::FilingCompany co = Complete();
        co.id = c.id;
        co.coState = c.coState;
        co.vendorIndicator = "I";
        std::vector<std::string> m = tax::CheckFilingCompany(co);
        // The TCC has its own check, which returns one text, blank when there is nothing to say.
        // It is added to the list so that both checks are compared together.
        const std::string tcc = tax::CheckFilingTcc(c.tcc);
        if (!tcc.empty())
            m.push_back(tcc);
        EXPECT_THAT(m, ::testing::ElementsAre(c.message)) << c.id << " " << c.coState << " " << c.tcc;
    }

    // The issuer's fields the A and T records require, all named at once.
    tax::FilingCompany bare;
    // The ID is valid, so it adds no message. The state field fails twice, once for a province and
    // once for a ZIP that is not made of digits.
    bare.id = "953456789";
    bare.coState = "ON M5V3L9";
    bare.vendorIndicator = "I";
    EXPECT_THAT(tax::CheckFilingCompany(bare),
                ::testing::ElementsAre("Please fill-in your company name in Utilities, Setup",
                                       "Please fill-in your company's street address in Utilities, Setup",
                                       "Please fill-in your company's city in Utilities, Setup",
                                       ::testing::HasSubstr("must be a US state"),
                                       ::testing::HasSubstr("5 or 9 digits"),
                                       "Please fill-in the contact (operator) name in Utilities, Setup",
                                       "Please fill-in your company telephone in Utilities, Setup"));
}

TEST(IrsFields, EveryRecordIsCheckedAgainstItsLayout)
{
    tax::FilingCompany c;
    c.name = "X";
    c.coState = "CA 95814";
    c.vendorIndicator = "I";
    // The record is built without checking the company, so a blank tax ID does not matter here;
    // only the layout is tested.
    std::string t = tax::TRecord(c, {"2024", false}, 0);
    EXPECT_NO_THROW(tax::CheckRecord(t, tax::Form1099Int()));
    // Index 300 is position 301, inside the count at 296 to 303, where only digits may stand.
    t[300] = 'x';  // inside the payee count
    EXPECT_THROW(tax::CheckRecord(t, tax::Form1099Int()), tax::FilingError);
    // The right first letter is not enough: the other positions must fit the layout of a T record
    // too.
    EXPECT_THROW(tax::CheckRecord(std::string(750, 'T'), tax::Form1099Int()), tax::FilingError);
}

} // namespace
