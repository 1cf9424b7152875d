// The investor and broker check faces and the investor stub, rendered from a check work table:
// the MICR line read back symbol by symbol at its positions counted from the right edge, the
// payee caption, and a stub line that adds up to what the check pays.
#include "ServicingFixture.h"

#include "core/ReportRunner.h"
#include "core/WorkTables.h"
#include "report/PageModel.h"
#include "report/Report.h"
#include "support/PdfText.h"

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

using FieldValues = std::vector<std::pair<std::string, std::string>>;

constexpr double kPitch = 9.0;              // 1/8 inch
constexpr double kFirstRight = 612 - 22.5;  // position 1's right edge, 5/16 inch from the edge

// The black boxes of one symbol, relative to its cell.
using Shape = std::set<std::tuple<long, long, long, long>>;

// The MICR line of a face's first 252 points: position (1 = rightmost) -> its shapes.
std::map<int, Shape> micrCells(const report::Page& page)
{
    std::map<int, Shape> cells;
    for (const auto& item : page.items) {
        const auto* b = std::get_if<report::BoxItem>(&item);
        if (!b || b->fill != "#000000" || b->rect.y > 252)
            continue;
        const int pos = static_cast<int>(std::floor((kFirstRight - b->rect.x) / kPitch)) + 1;
        const double cellRight = kFirstRight - (pos - 1) * kPitch;
        cells[pos].insert({std::lround((b->rect.x - cellRight) * 100), std::lround(b->rect.y * 100),
                           std::lround(b->rect.w * 100), std::lround(b->rect.h * 100)});
    }
    return cells;
}

class CheckFaces : public servtest::ServicingTest {
protected:
    void SetUp() override
    {
        ServicingTest::SetUp();
        ASSERT_TRUE(core::CreateTempChk(folder.path()));
        folder.setCompany({{"CO_NAME", "Harbor Mortgage"}});
        // Every symbol once, on a face of its own: the shapes the faces are read back by.
        const std::string probe = folder.file("PROBE.RPT");
        std::ofstream(probe) << "title \"Probe\"\npage size=letter orientation=portrait margins=0\n"
                                "section report-header height=252\n  micr 0 0 612 252 \"'0123456789ABCD'\"\nend\n";
        const report::PageModel m = report::Report::load(probe).run();
        const auto cells = micrCells(m.pages.at(0));
        const std::string symbols = "0123456789ABCD";
        for (std::size_t i = 0; i < symbols.size(); ++i)
            glyphs_[cells.at(static_cast<int>(symbols.size() - i))] = symbols[i];
        ASSERT_EQ(glyphs_.size(), symbols.size());
    }

    // The MICR line as text, position 1 last, a blank where no symbol stands.
    std::string micrText(const report::Page& page)
    {
        const auto cells = micrCells(page);
        if (cells.empty())
            return {};
        std::string out(static_cast<std::size_t>(cells.rbegin()->first), ' ');
        for (const auto& [pos, shape] : cells) {
            auto g = glyphs_.find(shape);
            out[out.size() - static_cast<std::size_t>(pos)] = g == glyphs_.end() ? '?' : g->second;
        }
        return out;
    }

    report::PageModel render(const char* file)
    {
        report::Report r = report::Report::load(core::ReportFilePath(folder.path(), file));
        return r.run();
    }

    void check(const FieldValues& extra)
    {
        FieldValues row{{"INV_NUM", "A"},         {"ACCOUNT", "2006"},     {"CHK_NUM", "5001"},
                        {"CHK_DATE", "20240203"}, {"TR_BKIDM", "121000358"}, {"TR_BKNAME", "Harbor Bank"}};
        row.insert(row.end(), extra.begin(), extra.end());
        folder.addRow("TEMPCHK", row);
    }

    std::map<Shape, char> glyphs_;
};

// Positions from the right: 1-13 blank, the on-us field 14-32 ending at 14 (the account, the
// on-us symbol, the bank code), the transit 33-43, 44 blank, the check number from 45, whatever
// the account's length; a dash prints as the dash symbol. The Canadian cheques carry the
// institution (the bank code) in the transit field after the branch and a dash.
TEST_F(CheckFaces, TheMicrFieldsStandAtTheirPositionsWhateverTheAccountsLength)
{
    // The on-us field right-aligned in its 19 positions.
    auto onUs = [](const std::string& s) { return std::string(19 - s.size(), ' ') + s; };
    struct Case {
        const char* account;
        const char* code;
        const char* routing;
        std::string us, canadian;  // positions 52 .. 14, empty where the case is not for that face
    };
    const Case cases[] = {
        {"12345678", "", "121000358", "C005001C A121000358A" + onUs("12345678C"),
         "C005001C A121000358A" + onUs("12345678C")},
        {"1234-5678-9012", "", "121000358", "C005001C A121000358A" + onUs("1234D5678D9012C"),
         "C005001C A121000358A" + onUs("1234D5678D9012C")},
        {"12345678", "1-2", "121000358", "C005001C A121000358A" + onUs("12345678C1D2"), ""},
        {"12345678", "001", "12345", "", "C005001C A12345D001A" + onUs("12345678C")},
    };
    for (const Case& c : cases) {
        for (const bool canadian : {false, true}) {
            const std::string& want = canadian ? c.canadian : c.us;
            if (want.empty())
                continue;
            ASSERT_TRUE(core::CreateTempChk(folder.path()));
            check({{"TRCKG_ACCT", c.account}, {"TR_BKCODE", c.code}, {"TR_BKIDM", c.routing},
                   {"TOTAL_CHK", "567.17"}, {"INTEREST", "567.17"}, {"SRVC_FEE_C", "5001"}});
            for (const char* file : canadian ? std::vector<const char*>{"QV_CkLStCA.Rpt", "QV_CFLStCA.Rpt"}
                                             : std::vector<const char*>{"QV_CkLSt.Rpt", "QV_CFLSt.Rpt"}) {
                SCOPED_TRACE(std::string(file) + " " + c.account + " " + c.code);
                const report::PageModel m = render(file);
                ASSERT_FALSE(m.pages.empty());
                const std::string line = micrText(m.pages[0]);
                ASSERT_EQ(line.size(), 52u) << "[" << line << "]";
                EXPECT_EQ(line.substr(0, 39), want);
                EXPECT_EQ(line.substr(39), std::string(13, ' '));
                EXPECT_EQ(line[52 - 33], 'A');
                EXPECT_EQ(line[52 - 43], 'A');
                EXPECT_EQ(line[52 - 44], ' ');
                const std::string text = qvtest::PdfText(m);
                EXPECT_NE(text.find("PAY TO THE ORDER OF"), std::string::npos) << text;
            }
        }
    }
}

// The stub line of loan 2006 on check 5001 adds up to what the check pays: the servicing fees
// are taken off, the late charge the servicer keeps (OTHER_FEES) is not, and the prepayment
// penalty and the advance have a column of their own.
TEST_F(CheckFaces, TheStubLineAddsUpToTheCheck)
{
    check({{"TOTAL_CHK", "1795.84"}, {"INTEREST", "1250.00"}, {"PRINCIPAL", "500.00"}, {"LATE_FEE", "91.31"},
           {"OTHER_FEES", "45.47"}, {"SRVC_FEE", "50.00"}, {"SVCDIF_FEE", "2.08"}, {"INV_PPP", "4.61"},
           {"ADVANCE", "2.00"}, {"BORR_LNAME", "Brown"}, {"I_PAID_TO", "20240201"}});
    for (const char* file : {"QV_CkLSt.Rpt", "QV_CkLStCA.Rpt"}) {
        SCOPED_TRACE(file);
        const std::string text = qvtest::PdfText(render(file));
        std::istringstream lines(text);
        std::string line, stub;
        while (std::getline(lines, line))
            if (line.find_first_not_of(' ') != std::string::npos && line.substr(line.find_first_not_of(' '), 5) == "2006 ")
                stub = line;
        ASSERT_FALSE(stub.empty()) << text;
        std::vector<double> figures;
        static const std::regex number(R"(-?[0-9][0-9,]*\.[0-9]{2})");
        for (std::sregex_iterator it(stub.begin(), stub.end(), number), end; it != end; ++it) {
            std::string s = it->str();
            std::erase(s, ',');
            figures.push_back(std::stod(s));
        }
        ASSERT_EQ(figures.size(), 6u) << stub;  // interest, principal, late, prepay/advance, fees, amount
        EXPECT_NEAR(figures[5], 1795.84, 0.001) << stub;
        EXPECT_NE(stub.find(std::string(file).find("CA") == std::string::npos ? "02/01/2024" : "2024-02-01"), std::string::npos) << stub;
        EXPECT_NEAR(figures[4], 52.08, 0.001) << stub;
        EXPECT_NEAR(figures[0] + figures[1] + figures[2] + figures[3] - figures[4], figures[5], 0.001) << stub;
    }
}

} // namespace
