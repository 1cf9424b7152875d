// A new data folder as the installation's tool lays it out, read back by an independent DBF
// reader (Python's dbfread) and by our own engine.
#include "core/AccountMapDefaults.h"
#include "core/DataFolder.h"
#include "core/Layouts.h"
#include "core/LookupCodes.h"
#include "support/DataFolderFixture.h"
#include "xbase/Field.h"
#include "xbase/Table.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ProgramRun RunProgram(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    ProgramRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

ProgramRun Qvdata(const QStringList& args)
{
    return RunProgram(QStringLiteral(QV_BINARY_DIR "/bin/qvdata"), args);
}

// Every table of the folder as dbfread sees it: "TABLE NAME TYPE WIDTH DECIMALS" per field,
// then "ROWS TABLE n".
std::map<std::string, std::vector<std::string>> ReadWithDbfread(const std::string& folder)
{
    const char* script = R"PY(
import sys, os, dbfread
folder = sys.argv[1]
for f in sorted(os.listdir(folder)):
    if not f.upper().endswith('.DBF'):
        continue
    t = dbfread.DBF(os.path.join(folder, f), load=False, char_decode_errors='strict')
    for fld in t.fields:
        print(f.upper(), fld.name.upper(), fld.type, fld.length, fld.decimal_count)
    print(f.upper(), 'ROWS', len(list(t)))
)PY";
    const ProgramRun r = RunProgram(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"), QString::fromUtf8(script), QString::fromStdString(folder)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::map<std::string, std::vector<std::string>> tables;
    std::istringstream in(r.out);
    std::string table, rest;
    while (in >> table && std::getline(in, rest))
        tables[table].push_back(rest.substr(1));
    return tables;
}

std::vector<std::string> Expected(const std::string& table)
{
    std::vector<std::string> lines;
    for (const xbase::FieldDef& f : xbase::parseFieldList(core::FieldList(table)))
        lines.push_back(f.name + " " + static_cast<char>(f.type) + " " + std::to_string(f.width) + " " +
                        std::to_string(f.decimals));
    return lines;
}

std::string CompanyLastUpd(const std::string& folder)
{
    const ProgramRun r = RunProgram(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"),
                              QStringLiteral("import sys, dbfread\n"
                                             "rows = list(dbfread.DBF(sys.argv[1]))\n"
                                             "print(len(rows), repr(rows[0]['LASTUPD']), rows[0]['CUR_CHOICE'])"),
                              QString::fromStdString(core::FileInFolder(folder, "COMPANY.DBF"))});
    return r.out;
}

// The LOOKUP.DBF rows of one type as dbfread reads them: "VALUE MEANING|" each.
std::string LookupRows(const std::string& folder, const std::string& type)
{
    const ProgramRun r = RunProgram(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"),
                              QStringLiteral("import sys, dbfread\n"
                                             "for row in dbfread.DBF(sys.argv[1]):\n"
                                             "    if row['TYPE'] == sys.argv[2]:\n"
                                             "        print(row['VALUE'] + ' ' + row['MEANING'], end='|')"),
                              QString::fromStdString(core::FileInFolder(folder, "LOOKUP.DBF")),
                              QString::fromStdString(type)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

} // namespace

TEST(NewDataFolder, EveryTableHasExactlyItsLayoutForAnotherReader)
{
    QTemporaryDir tmp;
    const std::string folder = tmp.path().toStdString() + "/new";
    const ProgramRun r = Qvdata({QStringLiteral("new"), QString::fromStdString(folder)});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const auto tables = ReadWithDbfread(folder);
    std::vector<std::string> expectedTables = core::PermanentTables();
    expectedTables.push_back("NOTES.DBF");
    EXPECT_EQ(tables.size(), expectedTables.size());
    for (const std::string& t : expectedTables) {
        SCOPED_TRACE(t);
        ASSERT_EQ(tables.count(t), 1u);
        std::vector<std::string> fields = tables.at(t);
        const std::string rows = fields.back();
        fields.pop_back();
        EXPECT_EQ(fields, Expected(t));
        const std::string expectedRows = t == "COMPANY.DBF" ? "ROWS 1"
                                         : t == "WPTABLE.DBF" ? "ROWS 1023"
                                         : t == "LOOKUP.DBF"  ? "ROWS " + std::to_string(core::DefaultLookupCodes().size())
                                         : t == "ACCTLINK.DBF" ? "ROWS " + std::to_string(core::DefaultAccountMap().size())
                                                              : "ROWS 0";
        EXPECT_EQ(rows, expectedRows);
    }
    EXPECT_EQ(CompanyLastUpd(folder), "1 '12.420' 0\n");
    EXPECT_EQ(LookupRows(folder, "P"), "C Current|P Past Due|D Default|B BK|N NSF|R Repay NSF|Y Paid Off|");
    EXPECT_EQ(LookupRows(folder, "T"), "F Fixed|A Adjustable|V Variable|");
    EXPECT_TRUE(core::FileExistsInFolder(folder, "NOTES.FPT"));
    EXPECT_FALSE(core::FileExistsInFolder(folder, "INVENTORY.DBF"));  // the inventory window makes it
    EXPECT_FALSE(core::FileExistsInFolder(folder, "TRPT_GNA.DBF"));   // only ever a copy of TRPT_GEN.DBF
}

TEST(NewDataFolder, TheCoreTablesAreLaidOutFieldByField)
{
    // Written out here from the layouts of the company, users, codes, reports, tasks, audit and
    // report work tables, so that a slip in the field lists shows as well.
    const std::map<std::string, std::vector<std::string>> layouts = {
        {"USERS.DBF",
         {"NAME C 8 0", "PW C 128 0", "LEVEL N 1 0", "LOGGED_ON L 1 0", "UGROUP C 5 0", "SETTINGS C 25 0",
          "START_BORR C 8 0", "END_BORR C 8 0", "START_DATE D 8 0", "END_DATE D 8 0", "START_INV C 8 0",
          "END_INV C 8 0", "START_REP C 8 0", "END_REP C 8 0"}},
        {"LOOKUP.DBF", {"LINK C 1 0", "TYPE C 1 0", "VALUE C 10 0", "MEANING C 50 0"}},
        {"REPORTS.DBF", {"TITLE C 40 0", "FILE C 64 0", "TYPE C 1 0", "DIALOG C 8 0"}},
        {"TASKS.DBF",
         {"ACCOUNT C 10 0", "ASSIGN2 C 8 0", "COMPLETED L 1 0", "DATE_DUE D 8 0", "DESC C 200 0", "GROUP C 1 0",
          "IMAGE_NAME C 60 0", "PRIORITY N 1 0"}},
        {"TAUD.DBF", {"ACCOUNT C 10 0", "ADD_EDIT C 4 0", "ENTRY C 30 0", "ENTRY_DAY D 8 0", "USER C 8 0"}},
        {"TRPT_GEN.DBF",
         {"B_FLD1 L 1 0",  "B_FLD2 L 1 0",  "C_FLD1 C 10 0", "C_FLD2 C 21 0", "C_FLD3 C 14 0", "C_FLD4 C 30 0",
          "C_FLD5 C 30 0", "C_FLD6 C 30 0", "C_FLD7 C 30 0", "C_FLD8 C 40 0", "C_FLD9 C 40 0", "C_FLD10 C 40 0",
          "C_FLD11 C 40 0", "C_FLD12 C 40 0", "D_FLD1 D 8 0",  "D_FLD2 D 8 0",  "D_FLD3 D 8 0",  "D_FLD4 D 8 0",
          "D_FLD5 D 8 0",  "N_FLD1 N 12 2", "N_FLD2 N 12 2", "N_FLD3 N 12 2", "N_FLD4 N 12 2", "N_FLD5 N 12 2",
          "N_FLD6 N 12 2", "N_FLD7 N 12 2", "N_FLD8 N 12 2", "N_FLD9 N 12 2"}},
    };
    qvtest::FixtureFolder folder;
    const auto tables = ReadWithDbfread(folder.path());
    for (const auto& [table, fields] : layouts) {
        std::vector<std::string> read = tables.at(table);
        read.pop_back();
        EXPECT_EQ(read, fields) << table;
    }
    std::vector<std::string> company = tables.at("COMPANY.DBF");
    ASSERT_EQ(company.size(), 157u);  // 156 fields and the row count
    EXPECT_EQ(company[0], "LINK C 1 0");
    EXPECT_EQ(company[14], "CO_PA C 8 0");
    EXPECT_EQ(company[21], "CUR_CHOICE N 2 0");  // Numeric without decimals: 0
    EXPECT_EQ(company[43], "DEF_PPP C 40 0");
    EXPECT_EQ(company[44], "DEF_PPP2 C 40 0");
    EXPECT_EQ(company[76], "LASTUPD C 6 0");
    EXPECT_EQ(company[87], "DOC_CTR N 4 0");
    EXPECT_EQ(company[145], "DCREDIT_LI C 30 0");
}

TEST(NewDataFolder, EveryTableCarriesItsIndexTags)
{
    qvtest::FixtureFolder folder;
    std::vector<std::string> tables = core::PermanentTables();
    tables.push_back("NOTES.DBF");
    for (const std::string& name : tables) {
        SCOPED_TRACE(name);
        const auto tags = core::IndexTags(name);
        const std::string cdx = name.substr(0, name.find('.')) + ".CDX";
        EXPECT_EQ(folder.exists(cdx), !tags.empty());
        xbase::Table t(folder.file(name));
        t.open(xbase::OpenMode::ReadOnly);
        std::vector<std::string> expected, found = t.tagNames();
        for (const auto& tag : tags)
            expected.push_back(tag.name);
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected);
        t.close();
    }
}

TEST(NewDataFolder, AFolderThatHoldsTablesIsNeverOverwritten)
{
    qvtest::FixtureFolder folder;
    folder.setCompany({{"CO_NAME", "Harbor Lending"}});
    folder.addRow("LOOKUP", {{"TYPE", "Z"}, {"VALUE", "A"}, {"MEANING", "Our own amortized"}});
    const ProgramRun r = Qvdata({QStringLiteral("new"), QString::fromStdString(folder.path())});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("already holds tables"), std::string::npos) << r.err;
    EXPECT_EQ(folder.company("CO_NAME"), "Harbor Lending");
    EXPECT_EQ(folder.column("LOOKUP", "MEANING"), std::vector<std::string>{"Our own amortized"});

    EXPECT_EQ(Qvdata({}).exitCode, 2);
    EXPECT_EQ(Qvdata({QStringLiteral("old"), QStringLiteral("x")}).exitCode, 2);
}

TEST(NewDataFolder, TheShippedReportFilesComeAlong)
{
    QTemporaryDir tmp;
    const std::string reports = tmp.path().toStdString() + "/resources";
    std::filesystem::create_directories(reports);
    std::ofstream(reports + "/QV_VLIST.RPT") << "report";
    std::ofstream(reports + "/qx_amort.rpt") << "report";
    std::ofstream(reports + "/README.txt") << "not a report";
    std::ofstream(reports + "/851D-S20.Doc") << "{\\rtf1 the disclosure}";
    std::ofstream(reports + "/LATETMP2.TXT") << "Dear %FIRST_NAME%";
    core::DataFolderOptions options;
    options.reportFolder = reports;
    const std::string folder = tmp.path().toStdString() + "/data";
    core::LayOutDataFolder(folder, options);
    EXPECT_TRUE(std::filesystem::exists(folder + "/851D-S20.Doc"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/QV_VLIST.RPT"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/qx_amort.rpt"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/README.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/LATETMP2.TXT"));
}

TEST(NewDataFolder, ARecreatedTableLosesItsStaleIndexAndMemoFiles)
{
    qvtest::FixtureFolder folder;
    folder.writeFile("Loan.Ntx", "an index of an older version");
    folder.writeFile("loanlink.ntx", "another");
    folder.addRow("LOAN", {{"ACCOUNT", "1001"}});
    core::CreateTableWithTags(folder.path(), "LOAN.DBF");
    EXPECT_FALSE(folder.exists("LOAN.NTX"));
    EXPECT_FALSE(folder.exists("LOANLINK.NTX"));
    EXPECT_TRUE(folder.column("LOAN", "ACCOUNT").empty());
    xbase::Table t(folder.file("LOAN.DBF"));
    t.open(xbase::OpenMode::ReadOnly);
    t.setIndexTag("ACCOUNT");
    t.close();
}

TEST(DataFolderFiles, NamesMatchWithoutRegardToCase)
{
    QTemporaryDir tmp;
    const std::string folder = tmp.path().toStdString();
    std::ofstream(folder + "/Notes.Dbt") << "x";
    EXPECT_TRUE(core::FileExistsInFolder(folder, "notes.dbt"));
    EXPECT_EQ(core::FileInFolder(folder, "NOTES.DBT"), folder + "/Notes.Dbt");
    EXPECT_EQ(core::FileInFolder(folder, "LOAN.DBF"), folder + "/LOAN.DBF");
    EXPECT_TRUE(core::DeleteFileInFolder(folder, "NOTES.dbt"));
    EXPECT_FALSE(core::FileExistsInFolder(folder, "notes.dbt"));
    EXPECT_TRUE(core::DeleteFileInFolder(folder, "absent.txt"));
}
