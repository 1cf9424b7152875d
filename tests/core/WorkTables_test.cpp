#include "core/Layouts.h"
#include "core/WorkTables.h"
#include "xbase/Table.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> FilesOf(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CheckWorkTables, CreatedEmptyFromTheirLayoutsReplacingTheOldOnes) {
    struct Case { bool (*create)(const std::string&); const char* table; const char* ntx; std::size_t fields; } cases[] = {
        {core::CreateTempChk, "TEMPCHK", "TEMPCHK.NTX", 42},
        {core::CreateTempChkE, "TEMPCHKE", "TEMPCHKE.NTX", 27},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        // An old table of the same name in another letter case, with a row, and a stale index.
        std::string lower = c.table;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const std::string old = folder + "/" + lower + ".dbf";
        xbase::createTable(old, "ACCOUNT,Char,10;");
        {
            xbase::Table t(old);
            t.open();
            t.append();
            t.setString("ACCOUNT", "OLD");
            t.post();
        }
        std::ofstream(folder + "/" + c.ntx) << "stale";

        ASSERT_TRUE(c.create(folder)) << c.table;

        EXPECT_EQ(FilesOf(folder), std::vector<std::string>{lower + ".dbf"}) << c.table;
        xbase::Table t(old);
        t.open(xbase::OpenMode::ReadOnly);
        EXPECT_TRUE(t.isEmpty());
        EXPECT_EQ(t.codePage(), xbase::CodePage::Oem437);
        EXPECT_EQ(xbase::formatFieldList(t.fields()), xbase::formatFieldList(xbase::parseFieldList(core::FieldList(c.table))));
        EXPECT_EQ(t.fields().size(), c.fields);
        EXPECT_EQ(t.tagNames(), std::vector<std::string>{});
    }
}

TEST(CheckWorkTables, CreatedInAFolderWithoutThem) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    ASSERT_TRUE(core::CreateTempChk(folder));
    ASSERT_TRUE(core::CreateTempChkE(folder));
    EXPECT_EQ(FilesOf(folder), (std::vector<std::string>{"TEMPCHK.DBF", "TEMPCHKE.DBF"}));
    xbase::Table t(folder + "/TEMPCHK.DBF");
    t.open();
    EXPECT_EQ(t.fields()[7].name, "CHK_NUM");
    EXPECT_EQ(t.fields()[7].width, 10);  // as wide as the check numbers copied into it
}

TEST(CheckWorkTables, FalseWhenTheFolderCannotTakeThem) {
    EXPECT_FALSE(core::CreateTempChk("/nonexistent/folder"));
    EXPECT_FALSE(core::CreateTempChkE("/nonexistent/folder"));
}

} // namespace
