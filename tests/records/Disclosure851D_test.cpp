// The multi-property lender disclosure from the loan window: the records its properties and
// senior liens fill, the stop on a property without a value, and the document it opens.
#include "records/Disclosure851D.h"
#include "records/InpuBorr.h"
#include "RecordsFixture.h"

#include "core/MergeDocument.h"
#include "core/MergeFile.h"
#include "core/MergeTable.h"

#include <QPushButton>

#include <filesystem>
#include <map>

using rectest::K;

namespace {

class Disclosure851D : public rectest::RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        main->show();
        QApplication::setActiveWindow(main.get());
        settle();
        folder.setCompany({{"CO_LICENSE", "01234567"}});
        docs = folder.path() + "/LOANDOCS";
        std::filesystem::create_directory(docs);
        DocFolder = docs;
        folder.writeFile("851D-S20.Doc", "{\\rtf1 the disclosure}");
        core::SetDocumentOpener([this](const std::string& p) {
            opened.push_back(p);
            return 0;
        });
        folder.addRow("BORROWER", {{"ACCOUNT", "100"}, {"F_NAME", "Ann"}, {"L_NAME", "Lee"}});
        folder.addRow("LOAN", {{"ACCOUNT", "100"}, {"LOANAMT", "150000"}, {"CROSSCOL", "T"}, {"PIPESTAT", "S"}});
        folder.addRow("PROPERTY", {{"ACCOUNT", "100"}});
    }
    void TearDown() override
    {
        core::SetDocumentOpener({});
        RecordsTest::TearDown();
    }

    // Every non-empty merge value by record.
    // lastProperty: the window shows the account's last property when the button is pressed.
    std::map<int, std::string> generate(bool lastProperty = false)
    {
        data->CurAccount = "100";
        main->Dispatch("Borrower1");
        settle();
        TfrmInpuBorr* w = frmInpuBorr.data();
        EXPECT_NE(w, nullptr);
        if (!w)
            return {};
        // Something of an earlier preparation that the disclosure must clear.
        {
            HeldTable held(*data, data->tblWpTable);
            core::SetMergeValue(data->tblWpTable, 300, "left over");
        }
        auto* button = qobject_cast<QPushButton*>(w->control("btn851D"));
        EXPECT_NE(button, nullptr);
        EXPECT_EQ(button->text(), "Generate 851D-S20 Document");
        if (lastProperty)
            for (data->tblCrossP.first(); data->tblCrossP.asString("PROPERTYNO") != "3";)
                data->tblCrossP.next();
        before = data->tblCrossP.eof() ? std::string() : data->tblCrossP.asString("PROPERTYNO");
        w->btn851DClick();
        after = data->tblCrossP.eof() ? std::string() : data->tblCrossP.asString("PROPERTYNO");
        HeldTable held(*data, data->tblWpTable);
        const std::vector<std::string> values = core::MergeValues(data->tblWpTable);
        std::map<int, std::string> out;
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!values[i].empty())
                out[static_cast<int>(i) + 1] = values[i];
        return out;
    }
    void property(const std::string& number, const qvtest::FieldValues& extra)
    {
        qvtest::FieldValues row = {{"ACCOUNT", "100"}, {"PROPERTYNO", number}};
        row.insert(row.end(), extra.begin(), extra.end());
        folder.addRow("CROSSP", row);
    }
    void lien(const std::string& number, const qvtest::FieldValues& extra)
    {
        qvtest::FieldValues row = {{"ACCOUNT", "100"}, {"PROPERTYNO", number}, {"SENIOR", "T"}};
        row.insert(row.end(), extra.begin(), extra.end());
        folder.addRow("CROSSE", row);
    }
    bool dataFileWritten() const
    {
        return folder.exists(core::MergeDataFileName(data->Options.OptWordProcessor()));
    }

    std::string docs;
    std::vector<std::string> opened;
    std::string before, after;
};

TEST_F(Disclosure851D, AnAccountWithoutPropertiesGetsItsFiveRecordsAndTheDocument)
{
    const std::map<int, std::string> v = generate();
    EXPECT_EQ(v, (std::map<int, std::string>{{1, "B"}, {2, "100"}, {4, "0"}, {5, "150000"}, {6, "01234567"}}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(std::filesystem::path(opened[0]).parent_path(), std::filesystem::path(docs));
    EXPECT_EQ(std::filesystem::path(opened[0]).extension(), ".DOC");
    EXPECT_TRUE(dataFileWritten());
}

TEST_F(Disclosure851D, APropertyWithItsSeniorLienFillsItsBlocks)
{
    property("1", {{"APP_VALUE", "0"}, {"BKR_VALUE", "150000"}, {"PROP_LOAN", "50000"}, {"PROP_TYPE", "SFROCC"},
                   {"PROP_STRET", "1 Oak St"}, {"PROP_CITY", "Fresno"}, {"PROP_ST", "CA"}, {"PROP_ZIP", "93701"},
                   {"APP_DATE", "20240315"}, {"IMP_SOURCE", "B"}, {"OWNER_OCC", "T"}, {"PO_NUMD", "2"}});
    lien("1", {{"ENCUM_NUM", "2"}, {"ORIG_BAL", "30000"}, {"BENEFCIARY", "First Bank"}, {"ORIG_RATE", "6.5"}});
    // Not senior: not on the disclosure.
    folder.addRow("CROSSE", {{"ACCOUNT", "100"}, {"PROPERTYNO", "1"}, {"ORIG_BAL", "7000"}, {"ENCUM_NUM", "1"}});
    const std::map<int, std::string> v = generate();
    const std::map<int, std::string> expected = {
        {1, "B"}, {2, "100"}, {4, "120000"}, {5, "150000"}, {6, "01234567"},
        {11, "1"}, {13, "SFROCC"}, {14, "1 Oak St, Fresno, CA 93701"}, {15, "0"}, {18, "03/15/2024"},
        {23, "150000"}, {26, "0"}, {27, "0"}, {29, "0"}, {31, "B"}, {33, "0"}, {34, "OWNER OCCUPIED"}, {36, "0"},
        {37, "0"}, {39, "XX"}, {44, "30000"}, {45, "0"},
        // The lien in slot 1: records 211 to 228.
        {211, "First Bank"}, {212, "0"}, {213, "0"}, {214, "THIS IS A REMAINING ENCUMBRANCE"}, {215, "0"},
        {216, "30000"}, {218, "0"}, {219, "False"}, {221, "0"}, {222, "6.5"}, {223, "0"},
        {225, "THIS IS SENIOR ENCUMBRANCE"}, {228, "XX"},
        {591, "30000"}, {592, "80000"}, {593, "150000"}, {594, "120000"}, {595, "120000"}, {596, "53.3333"},
        {600, "XX"}, {602, "XX"}, {604, "XX"}, {606, "2"}, {608, "XX"}, {610, "XX"}, {702, "XX"}};
    EXPECT_EQ(v, expected);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(Disclosure851D, LiensAreCountedAndPlacedByTheirNumber)
{
    // Property 1: three remaining liens (one in a slot past the fourth); property 2 none after it.
    property("1", {{"APP_VALUE", "500000"}});
    lien("1", {{"ENCUM_NUM", "1"}, {"ORIG_BAL", "1000"}});
    lien("1", {{"ENCUM_NUM", "3"}, {"ORIG_BAL", "2000"}, {"ORIG_BALON", "20300101"}, {"ORIG_BAMT", "500"}});
    lien("1", {{"ENCUM_NUM", "5"}, {"ORIG_BAL", "4000"}, {"BENEFCIARY", "Fifth"}});
    property("2", {{"APP_VALUE", "100000"}});
    lien("2", {{"ENCUM_NUM", "0"}, {"ORIG_BAL", "10"}, {"EXPECTED", "T"}, {"ORIG_BALON", "20300101"}});
    for (int n = 3; n <= 6; ++n)
        property(std::to_string(n), {{"APP_VALUE", "1000"}});
    const std::map<int, std::string> v = generate();
    EXPECT_EQ(v.at(44), "7000");
    EXPECT_EQ(v.at(701), "XX");
    EXPECT_EQ(v.count(702), 0u);
    // Slots 0 and 2 of property 1; the fifth lien writes nothing, not even over property 2's slot 0.
    EXPECT_EQ(v.at(196), "1000");
    EXPECT_EQ(v.at(236), "2000");
    EXPECT_EQ(v.at(246), "XX");  // a balloon of a known amount
    // The last lien processed had slot 4: the mark of further liens.
    EXPECT_EQ(v.at(602), "XX");
    // Property 2: its lien without a number in slot 0, expected, a balloon of unknown amount.
    EXPECT_EQ(v.at(11 + 35), "2");
    EXPECT_EQ(v.count(271), 0u);
    EXPECT_EQ(v.at(274), "THIS IS AN EXPECTED/ANTICIPATED ENCUMBRANCE");
    EXPECT_EQ(v.at(276), "10");
    EXPECT_EQ(v.at(287), "XX");
    EXPECT_EQ(v.at(45 + 35), "10");
    EXPECT_EQ(v.at(603 + 22), "XX");
    EXPECT_EQ(v.at(702 + 2), "XX");
    // Five properties at most: the sixth is not written, nor counted in the equity.
    EXPECT_EQ(v.at(11 + 35 * 4), "5");
    EXPECT_EQ(v.at(4), std::to_string(500000 - 7000 + 100000 - 10 + 3 * 1000));
    EXPECT_EQ(v.count(300), 0u);
}

TEST_F(Disclosure851D, APropertyWithoutAValueStopsTheDisclosure)
{
    property("1", {{"APP_VALUE", "90000"}});
    property("2", {{"APP_VALUE", "0"}, {"BKR_VALUE", "0"}});
    property("3", {{"APP_VALUE", "70000"}});
    qvtest::prompts().expectMessage(K::Warning, records::MsgZeroPropertyValue);
    const std::map<int, std::string> v = generate(true);
    EXPECT_EQ(before, "3");
    EXPECT_EQ(after, "3");
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(dataFileWritten());
    // The values written before the stop stay.
    EXPECT_EQ(v.at(593), "90000");
    EXPECT_EQ(v.at(11 + 35), "2");
    EXPECT_EQ(v.count(593 + 22), 0u);
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

TEST(PlainAmountText, KeepsTheDigitsThatCount)
{
    for (const auto& [amount, text] : std::vector<std::pair<const char*, const char*>>{
             {"120000", "120000"}, {"53.3333", "53.3333"}, {"0", "0"}, {"-12.50", "-12.5"}, {"0.0001", "0.0001"}})
        EXPECT_EQ(records::PlainAmountText(base::Currency::parse(amount)), text) << amount;
}

} // namespace
