#include "report/Render.h"
#include "report/Report.h"
#include "xbase/Table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

using namespace report;

namespace {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qvreport-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir() { std::error_code ec; std::filesystem::remove_all(path_, ec); }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string run(const std::string& cmd, int* status) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {};
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int rc = pclose(p);
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

// The fixture: loans in three states, written as DBF files with lower-case names, as a copied
// data folder may hold them.
void writeLoans(const TempDir& dir, int perState) {
    xbase::createTable(dir.file("loan.dbf"), "ACCOUNT,Char,10;STATE,Char,2;REM_BAL,Numeric,12,2;DUE,Date,8;");
    xbase::Table t(dir.file("loan.dbf"));
    t.open(xbase::OpenMode::Exclusive);
    const char* states[] = {"CA", "NV", "AZ"};
    int n = 0;
    for (const char* st : states) {
        for (int i = 0; i < perState; ++i, ++n) {
            t.append();
            char acct[16];
            std::snprintf(acct, sizeof acct, "L%04d", n);
            t.setString("ACCOUNT", acct);
            t.setString("STATE", st);
            t.setFloat("REM_BAL", 1000.0 + n + 0.25);
            t.setDate("DUE", base::Date::fromYmd(2024, 1 + n % 12, 1));
            t.post();
        }
    }
    t.close();
}

const char* LoanReport = R"RPT(title "Loans by State"
font Body family="Arial" size=10
table Loan file="LOAN.DBF"
group {Loan.STATE}
sort {Loan.ACCOUNT}
formula Co_Name = 'STORED'
section page-header height=20
  field 0 0 300 14 {@Co_Name}
  field 300 0 240 14 "'Page ' & PageNumber & ' of ' & TotalPageCount" align=right
end
section group-header height=18
  field 0 0 200 14 "'State ' + {Loan.STATE}"
end
section details height=14
  field 0 0 80 12 {Loan.ACCOUNT}
  field 90 0 80 12 {Loan.DUE} format="mm/dd/yyyy"
  field 200 0 100 12 {Loan.REM_BAL} format="###,###,##0.00" align=right
end
section group-footer height=18
  text 0 0 100 14 "State total"
  summary 200 0 100 14 sum {Loan.REM_BAL} group=1 format="###,###,##0.00" align=right
end
section report-footer height=18
  text 0 0 100 14 "Grand total"
  summary 200 0 100 14 sum {Loan.REM_BAL} format="###,###,##0.00" align=right
end
)RPT";

} // namespace

TEST(ReportFiles, FoundWithoutRegardToCase) {
    TempDir dir;
    writeText(dir.file("QV_AMORT.Rpt"), "table T\n");
    writeText(dir.file("qx_other.rpt"), "table T\n");
    writeText(dir.file("QY_VLIST.RPT"), "table T\n");
    EXPECT_EQ(findFileNoCase(dir.path(), "QV_AMORT.RPT"), dir.file("QV_AMORT.Rpt"));
    EXPECT_EQ(findFileNoCase(dir.path(), "qv_amort.rpt"), dir.file("QV_AMORT.Rpt"));
    EXPECT_EQ(findFileNoCase(dir.path(), "QX_OTHER.Rpt"), dir.file("qx_other.rpt"));
    EXPECT_EQ(findFileNoCase(dir.path(), "QY_VLIST.rpt"), dir.file("QY_VLIST.RPT"));
    EXPECT_FALSE(findFileNoCase(dir.path(), "QV_NONE.RPT"));
    // The first family name that exists, else the second as given (the runner reports it).
    EXPECT_EQ(chooseReportFile(dir.path(), {"QV_OTHER.Rpt", "QX_OTHER.Rpt"}), "QX_OTHER.Rpt");
    EXPECT_EQ(chooseReportFile(dir.path(), {"QV_AMORT.RPT", "QX_AMORT.RPT"}), "QV_AMORT.RPT");
    EXPECT_EQ(chooseReportFile(dir.path(), {"QYV_X.Rpt", "QY_X.Rpt"}), "QY_X.Rpt");
    EXPECT_NO_THROW(Report::load(dir.file("qv_amort.RPT")));
    try {
        Report::load(dir.file("QV_NONE.RPT"));
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_EQ(std::string(e.what()), "Report - " + dir.file("QV_NONE.RPT") + " not found.");
    }
}

TEST(ReportFiles, RunsOverDbfTablesAndWritesAPdf) {
    TempDir dir;
    writeLoans(dir, 40);  // 120 loans: several pages
    writeText(dir.file("QV_LOANS.Rpt"), LoanReport);
    Report r = Report::load(dir.file(chooseReportFile(dir.path(), {"QV_LOANS.RPT", "QX_LOANS.RPT"})));
    r.setDataPath(dir.path());
    r.setFormula("Co_Name", "'ACME LENDING'");
    PageModel m = r.run();
    EXPECT_EQ(m.records, 120u);
    ASSERT_GE(m.pages.size(), 3u);
    const std::string pages = std::to_string(m.pages.size());
    // Groups in ascending order: AZ (L0080..L0119), CA (L0000..L0039), NV (L0040..L0079).
    EXPECT_EQ(m.pageOf("State AZ"), 1);
    EXPECT_LT(m.pageOf("State CA"), m.pageOf("State NV"));
    auto texts = m.texts();
    auto at = [&](const std::string& s) { return std::find(texts.begin(), texts.end(), s) - texts.begin(); };
    EXPECT_LT(at("L0080"), at("L0119"));
    EXPECT_LT(at("L0119"), at("L0000"));
    // AZ: 40 x 1000.25 + (80 + ... + 119) = 40010 + 3980
    EXPECT_NE(std::find(texts.begin(), texts.end(), "43,990.00"), texts.end());
    // All: 120 x 1000.25 + (0 + ... + 119) = 120030 + 7140
    EXPECT_EQ(m.pages.back().texts().back(), "127,170.00");

    std::string pdf = dir.file("loans.pdf");
    writePdf(m, pdf);
    int status = 0;
    std::string text = run("pdftotext -layout '" + pdf + "' - 2>&1", &status);
    ASSERT_EQ(status, 0) << text;
    EXPECT_NE(text.find("ACME LENDING"), std::string::npos);
    EXPECT_NE(text.find("Page 1 of " + pages), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("Page " + pages + " of " + pages), std::string::npos);
    EXPECT_NE(text.find("43,990.00"), std::string::npos);
    EXPECT_NE(text.find("127,170.00"), std::string::npos);
    EXPECT_NE(text.find("Grand total"), std::string::npos);
    EXPECT_NE(text.find("01/01/2024"), std::string::npos);
    std::string info = run("pdfinfo '" + pdf + "' 2>&1", &status);
    auto pagesAt = info.find("Pages:");
    ASSERT_NE(pagesAt, std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(pagesAt + 6)), static_cast<int>(m.pages.size())) << info;
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
}

TEST(ReportFiles, MissingTablesAndFieldsAreNamed) {
    TempDir dir;
    writeLoans(dir, 1);
    Report r(parseReport("table Loan\ntable Pay file=\"PAYMENTS.DBF\"\nsection details\n  field 0 0 1 1 {Loan.ACCOUNT}\nend\n", "QV_X.RPT"));
    r.setDataPath(dir.path());
    try {
        r.run();
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_EQ(std::string(e.what()), "QV_X.RPT: table Pay: the table PAYMENTS.DBF is not in " + dir.path());
    }
    Report f(parseReport("table Loan\nsection details\n  field 0 0 1 1 {Loan.BALANCE}\nend\n", "QV_X.RPT"));
    f.setDataPath(dir.path());
    try {
        f.run();
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_EQ(std::string(e.what()), "QV_X.RPT: the field on line 3, column 1: the table LOAN.DBF (Loan) has no field BALANCE");
    }
}
