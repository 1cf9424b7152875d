// The vendor return, filed as Form 1099-NEC: which vendors the trust payments of a year report,
// the threshold of the year, the file the dialog writes (read back by the outside checker), its
// refusals, and the listing and statements printed from the same payee routine.
#include "core/Placeholders.h"
#include "tax/Filing.h"
#include "tax/Serv1099.h"
#include "tax/TaxFixture.h"
#include "tax/Vend1099.h"
#include "tax/Windows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gmock/gmock.h>

using namespace taxtest;
using K = qvtest::ScriptedPrompt::Kind;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class Vend1099Test : public TaxTest {
protected:
    void SetUp() override
    {
        TaxTest::SetUp();
        SetCompany();
        data->CompanyName = "Acme Lending Co";
        data->CompanyTaxId = "953456789";
        auto vendor = [this](const char* num, const char* name, const char* tin, const char* state = "CA") {
            folder.addRow("VENDOR", {{"VEND_NUM", num}, {"VEND_NAME", name}, {"VEND_SSN", tin},
                                     {"VEND_STR", "9 Pine Way"}, {"VEND_CTY", "Chico"}, {"VEND_ST", state},
                                     {"VEND_ZIP", "95926"}});
        };
        vendor("V1", "Ace Masonry", "94-7654321");
        vendor("V2", "Bay Plumbing", "555-11-2222");
        vendor("V3", "County Tax", "94-0000001");
        vendor("BROKER", "Our Brokerage", "95-3456789");
        vendor("V5", "Elm Gardens", "666-22-3333", "NV");
        vendor("V6", "Fir Painting", "777-33-4444");
        vendor("V7", "Gold Electric", "888-44-5555");
        Paid("V1", "20250310", "600", "9");
        Paid("V2", "20250310", "599.99", "9");
        Paid("V3", "20250410", "5000", "I");
        Paid("BROKER", "20250510", "10000", "9");
        Paid("V5", "20241231", "400", "9");
        Paid("V5", "20250102", "300", "9");
        Paid("V5", "20251231", "350", "91");
        Paid("V6", "20260310", "1999.99", "9");
        Paid("V7", "20260310", "1500", "9");
        Paid("V7", "20261110", "500", "91");
    }
    void Paid(const char* vendor, const char* date, const char* amount, const char* code) const
    {
        folder.addRow("TRUST1", {{"TRUST_NAME", "TRUST1"}, {"POOL_NUM", "P1"}, {"VENDOR_NUM", vendor},
                                 {"REC_DATE", date}, {"CHK_AMOUNT", amount}, {"CODE", code}});
    }

    // Runs the dialog's choice for a year and range.
    bool Run(const QString& year, int choice, const std::function<int(TdlgReplacement&)>& answer = {},
             const QString& to = QStringLiteral("ZZZ"))
    {
        ClosePreviews();
        return AnswerFiling(
            [&] {
                TDlg1099 dlg;
                dlg.cbxYear->setCurrentText(year);
                dlg.EndAcct->setCurrentText(to);
                dlg.cbxSelection->setCurrentIndex(choice);
                dlg.OKBtn->click();
                result = dlg.modalResult();
            },
            answer);
    }
    int result = ui::mrNone;  // the dialog's modal result after the last Run
    std::string filePath() const { return data->UserFolder + "/IRSTAX.003"; }
    std::vector<std::string> Reported(const std::string& year) const
    {
        std::vector<std::string> v;
        tax::WalkVendorPayees(*data, {"", "ZZZ", year}, [&v](const tax::Vend1099Payee& p) {
            if (p.reported)
                v.push_back(p.vendNum + " " + std::to_string(p.total.raw() / 10000));
        });
        return v;
    }
};

TEST_F(Vend1099Test, TheFileOf2025IsA1099NecOfTheVendorsAtTheThreshold)
{
    const bool shown = Run(QStringLiteral("2025"), 2, [](TdlgReplacement& r) {
        EXPECT_EQ(r.windowTitle(), QStringLiteral("Vendor 1099-NEC"));
        EXPECT_EQ(r.edtFName->text(), QStringLiteral("IRSTAX.003"));
        EXPECT_THAT(r.mNote->toPlainText().toStdString(), HasSubstr("due January 31"));
        return ui::mrOk;
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(result, ui::mrOk);  // a filing run closes the dialog
    const std::string file = ReadAll(filePath());
    ASSERT_EQ(file.size(), 6u * 750);
    EXPECT_EQ(P1220Check(filePath(), "1099-NEC"), "");
    const std::string a = Record(file, 2), b1 = Record(file, 3), b2 = Record(file, 4), c = Record(file, 5);
    EXPECT_EQ(At(a, 26, 28), "NE1");
    EXPECT_EQ(At(a, 29, 45), std::string(17, ' '));
    EXPECT_EQ(At(b1, 7, 40), "    194765432" "1V1" + std::string(18, ' '));
    EXPECT_EQ(At(b1, 55, 66), "000000060000");
    EXPECT_EQ(At(b1, 67, 270), std::string(12 * 17, '0'));
    EXPECT_EQ(At(b1, 288, 327), "ACE MASONRY" + std::string(29, ' '));
    EXPECT_EQ(At(b2, 7, 10), "    ");
    EXPECT_EQ(At(b2, 21, 22), "V5");
    EXPECT_EQ(At(b2, 55, 66), "000000065000");
    EXPECT_EQ(At(c, 2, 9), "00000002");
    EXPECT_EQ(At(c, 16, 33), "000000000000125000");
    EXPECT_EQ(data->CurVendor, "V7");

    const std::string sheet = ShownText();
    EXPECT_THAT(sheet, HasSubstr("1099-NEC"));
    EXPECT_THAT(sheet, HasSubstr("January 31"));
    EXPECT_THAT(sheet, HasSubstr("00000002"));
}

TEST_F(Vend1099Test, CombinedFilingSendsTheCaliforniaVendorsToTheKRecord)
{
    folder.setCompany({{"IRS_CFSF", "T"}});
    Run(QStringLiteral("2025"), 2, [](TdlgReplacement&) { return ui::mrOk; });
    const std::string file = ReadAll(filePath());
    ASSERT_EQ(file.size(), 7u * 750);
    EXPECT_EQ(P1220Check(filePath(), "1099-NEC"), "");
    EXPECT_EQ(At(Record(file, 2), 6, 6), "1");
    EXPECT_EQ(At(Record(file, 3), 747, 748), "06");  // V1 in CA
    EXPECT_EQ(At(Record(file, 4), 747, 748), "  ");  // V5 in NV
    EXPECT_EQ(At(Record(file, 6), 1, 33), "K00000001      000000000000060000");
}

TEST_F(Vend1099Test, AForeignVendorIsFiledAsForeignUnderItsConvertedName)
{
    folder.setCompany({{"IRS_CFSF", "T"}});
    folder.addRow("VENDOR", {{"VEND_NUM", "V8"}, {"VEND_NAME", "\xA1Viva! Foods Inc"}, {"VEND_SSN", "123-456-789"},
                             {"VEND_STR", "200 King St W"}, {"VEND_CTY", "Toronto"}, {"VEND_ST", "ON"},
                             {"VEND_ZIP", "M5V 3L9"}});
    Paid("V8", "20250601", "800", "9");
    Run(QStringLiteral("2025"), 2, [](TdlgReplacement&) { return ui::mrOk; });
    const std::string file = ReadAll(filePath());
    ASSERT_EQ(file.size(), 8u * 750);
    EXPECT_EQ(P1220Check(filePath(), "1099-NEC"), "");
    const std::string viva = Record(file, 5);
    EXPECT_EQ(At(viva, 21, 22), "V8");
    EXPECT_EQ(At(viva, 11, 20), std::string(10, ' '));  // a SIN is no US TIN: type and TIN blank
    EXPECT_EQ(At(viva, 287, 287), "1");
    EXPECT_EQ(At(viva, 288, 327), "VIVA FOODS INC" + std::string(26, ' '));
    EXPECT_EQ(At(viva, 368, 407), "200 KING ST W" + std::string(27, ' '));
    EXPECT_EQ(At(viva, 448, 499), "TORONTO ON M5V 3L9 CANADA" + std::string(27, ' '));
    EXPECT_EQ(At(viva, 747, 748), "  ");
    EXPECT_EQ(At(Record(file, 3), 287, 287), " ");
    const std::string k = Record(file, 7);
    ASSERT_EQ(k[0], 'K');
    EXPECT_EQ(At(k, 2, 9), "00000001");  // V1 alone; the foreign vendor has no state code
    EXPECT_EQ(At(k, 16, 33), "000000000000060000");

    // The listing marks the vendor foreign, the statement carries its country.
    Run(QStringLiteral("2025"), 0);
    EXPECT_THAT(ShownText(), ::testing::ContainsRegex("MISSING +200 King St W"));
    EXPECT_THAT(ShownText(), HasSubstr("Foreign"));
    Run(QStringLiteral("2025"), 1);
    EXPECT_THAT(ShownText(), HasSubstr("Toronto, ON M5V 3L9 CANADA"));
}

TEST_F(Vend1099Test, TheThresholdOfTheYearDecides)
{
    EXPECT_EQ(Reported("2025"), (std::vector<std::string>{"V1 600", "V5 650"}));
    EXPECT_EQ(Reported("2026"), (std::vector<std::string>{"V7 2000"}));
    EXPECT_EQ(tax::CountVendorPayees(*data, "", "ZZZ", "2025"), 2);
    EXPECT_EQ(tax::CountVendorPayees(*data, "V2", "V5", "2025"), 1);
    EXPECT_EQ(tax::ThresholdText(2025), "$600.00");
    EXPECT_EQ(tax::ThresholdText(2026), "$2,000.00");

    TDlg1099 dlg;
    dlg.cbxYear->setCurrentText(QStringLiteral("2026"));
    EXPECT_THAT(dlg.Label5->text().toStdString(), HasSubstr("$2,000.00 or more"));
    dlg.cbxYear->setCurrentText(QStringLiteral("2025"));
    EXPECT_THAT(dlg.Label5->text().toStdString(), HasSubstr("$600.00 or more"));
}

TEST_F(Vend1099Test, RefusalsWriteNoFile)
{
    struct Case {
        const char* why;
        QString year, to;
        int choice;
        const char* message;
    } cases[] = {
        {"empty to vendor", QStringLiteral("2025"), QString(), 2, TDlg1099::kEmptyTo},
        {"empty to vendor, listing", QStringLiteral("2025"), QString(), 0, TDlg1099::kEmptyTo},
        {"before 1099-NEC", QStringLiteral("2019"), QStringLiteral("ZZZ"), 2, TDlg1099::kBeforeNec},
        {"two-digit year", QStringLiteral("25"), QStringLiteral("ZZZ"), 2, tax::kTaxYearError},
        {"no choice", QStringLiteral("2025"), QStringLiteral("ZZZ"), -1, TDlg1099::kInvalidChoice},
    };
    for (const Case& c : cases) {
        qvtest::prompts().expectMessage(K::Error, c.message);
        EXPECT_FALSE(Run(c.year, c.choice, {}, c.to)) << c.why;
        EXPECT_FALSE(std::filesystem::exists(filePath())) << c.why;
        EXPECT_EQ(ShownPreview(), nullptr) << c.why;
    }
}

TEST_F(Vend1099Test, TheWalkSetsItsTagsAndPutsTheRegisterViewBack)
{
    xbase::Table& tr = data->tblTrust1;
    data->SetIndexName(tr, "POOL_NUM");
    data->AcquireTable(tr);
    tr.setRange("P1", "P1");
    tr.setFilter("CODE = 'I'");

    EXPECT_EQ(Reported("2025"), (std::vector<std::string>{"V1 600", "V5 650"}));
    EXPECT_EQ(tr.indexTag(), "POOL_NUM");
    ASSERT_TRUE(tr.range().has_value());
    EXPECT_EQ(tr.range()->first, "P1");
    EXPECT_EQ(tr.filter(), "CODE = 'I'");
    data->ReleaseTable(tr);
}

TEST_F(Vend1099Test, TheListingAndTheFormsShowTheFileAmounts)
{
    Run(QStringLiteral("2025"), 0);
    EXPECT_EQ(result, ui::mrNone);  // a report leaves it open
    std::string text = ShownText();
    for (const char* s : {"Vendor 1099-NEC Report 2025", "Vendors paid $600.00 or more", "Ace Masonry", "94-7654321",
                          "600.00", "Elm Gardens", "650.00", "1,250.00"})
        EXPECT_THAT(text, HasSubstr(s)) << s;
    for (const char* s : {"Bay Plumbing", "County Tax", "Our Brokerage"})
        EXPECT_THAT(text, Not(HasSubstr(s))) << s;

    data->UserLevel = 3;
    Run(QStringLiteral("2025"), 1);
    ui::ReportPreview* p = ShownPreview();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->model().pages.size(), 2u);
    text = ShownText();
    for (const char* s : {"Form 1099-NEC", "OMB No. 1545-0116", "Nonemployee Compensation", "Copy B For Recipient",
                          "Acme Lending Co", "953456789", "***-**-4321", "Ace Masonry", "$600.00", "$650.00", "V5"})
        EXPECT_THAT(text, HasSubstr(s)) << s;
    EXPECT_THAT(text, Not(HasSubstr("94-7654321")));
}

TEST_F(Vend1099Test, TheDialogDefaultsAndItsRegistration)
{
    {
        base::clock::FixedClock at(base::Date::fromYmd(2026, 1, 2));
        TDlg1099 dlg;
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Vendor's 1099-NEC"));
        EXPECT_EQ(dlg.cbxYear->currentText(), QStringLiteral("2025"));
        QStringList years;
        for (int i = 0; i < dlg.cbxYear->count(); ++i)
            years << dlg.cbxYear->itemText(i);
        EXPECT_EQ(years, (QStringList{QStringLiteral("2024"), QStringLiteral("2025"), QStringLiteral("2026")}));
        EXPECT_EQ(dlg.EndAcct->currentText(), QStringLiteral("ZZZ"));
        EXPECT_EQ(dlg.cbxSelection->itemText(1), QStringLiteral("1099-NECForm"));
    }
    {
        base::clock::FixedClock at(base::Date::fromYmd(2025, 12, 31));
        TDlg1099 dlg;
        EXPECT_EQ(dlg.cbxYear->currentText(), QStringLiteral("2025"));
    }
    tax::RegisterWindows();
    std::unique_ptr<QWidget> w(core::CreateWindowOf("TDlg1099", nullptr, true, {}));
    EXPECT_NE(qobject_cast<TDlg1099*>(w.get()), nullptr);
}

} // namespace
