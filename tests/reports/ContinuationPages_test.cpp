// The second page of a grouped listing and of a letter, read back from the PDF as a reader sees
// it: the investor payment history and the direct-deposit letter on a folder whose names, streets,
// payees and descriptions fill their fields, with more checks than one page holds. Page 2 must say
// whose rows it holds ("continued"), carry the column captions and its page number, and leave
// no text cut to its box.
#include "ReportsFixture.h"

#include "reports/InvestorReports.h"
#include "reports/InvestorServicing.h"
#include "xbase/Table.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using base::Date;
using reports::DialogValues;

// A text of words that fills a field of the given width to its last character.
std::string Filled(int width, int seed)
{
    static const char* const words[] = {"Montgomery", "Castellano", "Fairweather", "Okonkwo-Reyes", "Vanderhoeven",
                                        "Harrington", "Lindqvist", "Abernathy", "Westbrook", "Pemberton"};
    std::string s;
    for (int k = 0; static_cast<int>(s.size()) < width; ++k)
        s += (s.empty() ? "" : " ") + std::string(words[(k + seed) % 10]);
    s.resize(static_cast<std::size_t>(width));
    if (s.back() == ' ')
        s.back() = 'x';
    return s;
}

// Whether the text holds the words.
bool Has(const std::string& text, const std::string& words) { return text.find(words) != std::string::npos; }

class ContinuationPages : public rpttest::ReportsTest {
protected:
    static constexpr int kChecks = 70;

    void SetUp() override
    {
        rpttest::ReportsTest::SetUp();
        folder.setCompany({{"CO_NAME", Filled(60, 3)}, {"CO_OPER", Filled(30, 4)}});
        // Every text field of the investor filled; the key and the flags as the letter needs them.
        appendFilled("INVESTOR", {{"INV_NUM", kInvestor}, {"INV_NAME", kName}, {"INV_STATE", "NV"}, {"DIRECT_DEP", "T"}, {"DIRECT_PC", "F"}});
        appendFilled("SERVFILE", {{"ACCOUNT", kAccount}, {"PMT_NUM", "1"}, {"PMT_NUM_2", "0"}});
        for (int i = 0; i < kChecks; ++i)
            appendFilled("CHK_HIST", {{"INV_NUM", kInvestor}, {"ACCOUNT", kAccount}, {"PMT_NUM", "1"}, {"PMT_NUM_2", "0"},
                                      {"CHK_DATE", "202403" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1)},
                                      {"CHK_NUM", std::to_string(9000000000LL + i)}, {"PRINCIPAL", "12345.67"},
                                      {"INTEREST", "2345.67"}, {"LATE_FEE", "123.45"}, {"INV_PPP", "123.45"},
                                      {"SRVC_FEE", "123.45"}, {"SVCDIF_FEE", "23.45"}, {"OTHER_FEES", "23.45"},
                                      {"TOTAL_CHK", "14444.44"}});
    }

    // Appends a row whose every Char field is filled to its width, then sets the given fields.
    void appendFilled(const std::string& table, const qvtest::FieldValues& values) const
    {
        xbase::Table t(folder.file(table + ".DBF"));
        t.open(xbase::OpenMode::Shared);
        t.append();
        int seed = 0;
        for (const xbase::FieldDef& f : t.fields())
            if (f.type == xbase::FieldType::Char)
                t.setString(f.name, Filled(f.width, seed++));
        for (const auto& [field, value] : values)
            qvtest::FixtureFolder::setField(t, field, value);
        t.post();
        t.close();
    }

    DialogValues values() const
    {
        DialogValues v;
        v.startInv = "";
        v.endInv = "ZZZ";
        v.startAcct = "";
        v.endAcct = "ZZZ";
        v.startDate = Date::fromYmd(2024, 1, 1);
        v.endDate = Date::fromYmd(2024, 12, 31);
        v.today = Date::fromYmd(2025, 3, 15);
        v.companyName = Filled(60, 3);
        return v;
    }

    // Page 2 read back, with the model's pages and the texts the run cut to their boxes.
    struct Read {
        report::PageModel model;
        std::string first, second;
    };
    Read read(const core::ReportRequest& request) const
    {
        Read r{Run(request), {}, {}};
        r.first = qvtest::PdfPageText(r.model, 1);
        r.second = qvtest::PdfPageText(r.model, 2);
        return r;
    }

    // The texts the run cut to their boxes, but for the boxes given (file and line) that cut by
    // design.
    static std::vector<std::string> CutsBut(const report::PageModel& m, const std::vector<std::string>& byDesign)
    {
        std::vector<std::string> found;
        for (const std::string& c : m.cuts)
            if (std::none_of(byDesign.begin(), byDesign.end(), [&](const std::string& b) { return c.rfind(b + ":", 0) == 0; }))
                found.push_back(c);
        return found;
    }

    const std::string kInvestor = "IV123456";
    const std::string kAccount = "AC12345678";
    const std::string kName = Filled(80, 1);
};

TEST_F(ContinuationPages, PaymentHistoryPageTwoNamesTheInvestorWithCaptionsAndPageNumber)
{
    DialogValues v = values();
    v.choices["cbxSubTotal"] = "None";
    v.choices["cbx1099"] = "Gross";
    v.checks["ckbxInclBorrName"] = true;
    v.checks["ckbxInclBroker"] = true;
    const reports::Outcome o = reports::InvestorHistoryRuns(*data, v);
    ASSERT_EQ(o.refusal, "");
    ASSERT_EQ(o.runs.size(), 1u);
    ASSERT_EQ(o.runs[0].reportFile, "QV_IPAYM.RPT");
    const Read r = read(o.runs[0]);
    const int pages = static_cast<int>(r.model.pages.size());
    ASSERT_GE(pages, 2) << r.first;
    const std::string& two = r.second;
    EXPECT_TRUE(Has(two, kInvestor + "   " + kName + " (continued)")) << two;
    for (const char* caption : {"Date", "Check #", "Loan #", "Borrower", "Principal", "Interest", "Late Fee", "PPP",
                                "Servicing", "Differential", "Other Fees", "Net Check", "Bank #"})
        EXPECT_TRUE(Has(two, caption)) << caption << "\n" << two;
    EXPECT_TRUE(Has(two, "Page 2 of " + std::to_string(pages))) << two;
    EXPECT_TRUE(Has(two, Filled(60, 3))) << "the company name\n" << two;
    EXPECT_TRUE(Has(two, kAccount)) << two;
    EXPECT_FALSE(Has(r.first, "continued")) << r.first;
    // Every value of the run is whole: names grow, numbers and codes have the room of their fields.
    EXPECT_EQ(CutsBut(r.model, {}), std::vector<std::string>{});
}

TEST_F(ContinuationPages, DepositLetterPageTwoCarriesTheAddresseeCaptionsAndPageNumber)
{
    const reports::Outcome o = reports::DirectDepositRuns(*data, values());
    ASSERT_EQ(o.runs.size(), 1u);
    const Read r = read(o.runs[0]);
    const int pages = static_cast<int>(r.model.pages.size());
    ASSERT_GE(pages, 2) << r.first;
    const std::string& two = r.second;
    EXPECT_TRUE(Has(two, kName + " (continued)")) << two;
    EXPECT_TRUE(Has(two, "Page 2")) << two;
    for (const char* caption : {"Date", "Check #", "Loan #", "Borrower", "Principal", "Interest", "Late/PPP", "Fees",
                                "Net"})
        EXPECT_TRUE(Has(two, caption)) << caption << "\n" << two;
    EXPECT_FALSE(Has(r.first, "continued")) << r.first;
    // Every check of the letter is listed, and its total and closing follow on the last page.
    const std::string all = qvtest::PdfText(r.model), last = qvtest::PdfPageText(r.model, pages);
    for (int i = 0; i < kChecks; ++i)
        EXPECT_TRUE(Has(all, std::to_string(9000000000LL + i))) << i;
    EXPECT_TRUE(Has(last, "Total")) << last;
    EXPECT_TRUE(Has(last, "Sincerely,")) << last;
    EXPECT_TRUE(Has(last, "1,011,110.80")) << last;  // 70 checks of 14,444.44
    // Only the name in the envelope window keeps to its one line.
    EXPECT_EQ(CutsBut(r.model, {"QV_DLett.Rpt, line 37"}), std::vector<std::string>{});
}

} // namespace
