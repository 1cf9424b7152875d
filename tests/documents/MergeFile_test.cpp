#include "core/MergeFile.h"
#include "core/MergeForms.h"
#include "core/MergeTable.h"

#include "base/Clock.h"
#include "core/DataFolder.h"
#include "core/Layouts.h"
#include "core/StructureUpdate.h"
#include "xbase/Table.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MergeFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(docs());
        core::CreateMergeTable(data());
        table.setPath(core::FileInFolder(data(), "WPTABLE.DBF"));
        table.open(xbase::OpenMode::Shared);
    }
    std::string data() const { return dir.path().toStdString(); }
    std::string docs() const { return data() + "/LOANDOCS"; }
    core::MergeFileTarget target(char code) const { return {data(), docs(), code, false, {}}; }
    bool inDocs(const char* name) const { return std::filesystem::exists(docs() + "/" + name); }

    QTemporaryDir dir;
    xbase::Table table;
};

TEST(MergeRows, AreSoundAndEveryFaultIsFound)
{
    EXPECT_TRUE(core::CheckMergeRows(core::MergeRows()).empty());
    using S = core::MergeSource;
    const std::vector<core::MergeRow> bad = {
        {0, "A", "", S::Fixed, "x", "fixed", ""},                 // record out of range
        {1024, "B", "", S::Fixed, "x", "fixed", ""},
        {5, "bad name", "", S::Fixed, "x", "fixed", ""},
        {6, "C", "", S::Fixed, "x", "odd form", ""},
        {7, "D", "", S::Computation, "nothing", "text", ""},
        {8, "E", "", S::Field, "BORROWER.NOFIELD", "text", ""},
        {9, "C", "", S::Fixed, "x", "fixed", ""},                 // C names record 6 already
        {9, "F", "", S::Fixed, "x", "fixed", ""},                 // two names for 9
        {10, "G", "", S::Fixed, "x", "mark", "BORROWER.SUBORD or maybe"},
        {11, "H", "", S::Fixed, "x", "mark", "BORROWER.SUBORD and not BORROWER.NOFIELD"},
    };
    EXPECT_EQ(core::CheckMergeRows(bad).size(), 10u);
    EXPECT_EQ(core::MergeFieldName(2), "ACCOUNT");
    EXPECT_EQ(core::MergeFieldName(950), "UNUSED_0950");
    EXPECT_EQ(core::MergeFieldDescription(950), "(not used)");
}

TEST(MergeRows, TodayIsTheLongDate)
{
    base::clock::FixedClock fixed(base::Date::fromYmd(2024, 3, 5));
    EXPECT_EQ(core::FormatMergeDatum("long date", core::MergeComputation("today")), "March 5, 2024");
    EXPECT_THROW(core::MergeComputation("nothing"), std::out_of_range);
}

TEST_F(MergeFiles, NewTableHas1023DescribedRecordsAndWritersStoreTheirWay)
{
    ASSERT_EQ(table.recordCount(), 1023u);
    table.go(1023);
    EXPECT_EQ(table.asString("FIELD_DESC").substr(0, 10), "(not used)");
    table.go(2);
    EXPECT_EQ(table.asString("FIELD_DESC").substr(0, 16), "Borrower account");

    std::vector<std::string> status;
    core::WriteMergeVariable(table, 5, "Say \"hi\"!", [&](const std::string& s) { status.push_back(s); });
    core::SetMergeValue(table, 6, "Keep \"this\"!");
    core::WriteMergeVariable(table, 7, std::string(75, 'x'));
    const auto values = core::MergeValues(table);
    EXPECT_EQ(values[4], "Say hi");
    EXPECT_EQ(values[5], "Keep \"this\"!");
    EXPECT_EQ(values[6], std::string(70, 'x'));
    EXPECT_EQ(status, std::vector<std::string>{"Writing record# 5"});

    int counted = 0;
    core::ClearMergeVariables(table, [&](const std::string&) { ++counted; });
    EXPECT_EQ(counted, 1023);
    for (const auto& v : core::MergeValues(table))
        ASSERT_EQ(v, "");
}

TEST_F(MergeFiles, AShortTableIsExtendedAtItsEnd)
{
    table.close();
    const std::string path = core::FileInFolder(data(), "WPTABLE.DBF");
    xbase::createTable(path, core::FieldList("WPTABLE.DBF"));
    table.open(xbase::OpenMode::Shared);
    table.append();
    table.setString("FIELD_VALU", "kept");
    table.post();
    EXPECT_EQ(core::ExtendMergeTable(table), 1022);
    EXPECT_EQ(table.recordCount(), 1023u);
    EXPECT_EQ(core::MergeValues(table)[0], "kept");
    core::WriteMergeVariable(table, 1023, "last");
    EXPECT_EQ(core::MergeValues(table)[1022], "last");
}

TEST_F(MergeFiles, TheTableHoldsEveryWindows1252CharacterAndTheUpdateRebuildsAnOemTableSo)
{
    EXPECT_EQ(table.codePage(), xbase::CodePage::Win1252);
    core::SetMergeValue(table, 4, "\x80 \x99 \xD8");  // euro, trade mark, O stroke: none of them in cp437
    EXPECT_EQ(core::MergeValues(table)[3], "\x80 \x99 \xD8");

    // A table of an older installation, marked OEM, keeps its rows through the update.
    table.close();
    const std::string path = core::FileInFolder(data(), "WPTABLE.DBF");
    xbase::createTable(path, core::FieldList("WPTABLE.DBF"));
    table.open(xbase::OpenMode::Exclusive);
    core::ExtendMergeTable(table);
    core::SetMergeValue(table, 2, "Jos\xE9");
    table.close();
    std::string error;
    ASSERT_TRUE(core::fMakeDbf(data(), 1, {}, {}, error)) << error;
    core::DroppedValues dropped;
    std::string message;
    ASSERT_TRUE(core::RebuildTableFromNew(data(), "WPTABLE", {}, dropped, message)) << message;
    EXPECT_EQ(dropped.count, 0u);
    table.open(xbase::OpenMode::Shared);
    EXPECT_EQ(table.codePage(), xbase::CodePage::Win1252);
    EXPECT_EQ(table.recordCount(), 1023u);
    EXPECT_EQ(core::MergeValues(table)[1], "Jos\xE9");
    core::SetMergeValue(table, 3, "\x80");
    EXPECT_EQ(core::MergeValues(table)[2], "\x80");
}

TEST_F(MergeFiles, TwoPreparationsOfOneProgramExcludeEachOther)
{
    core::MergeTableLock first, second;
    ASSERT_TRUE(first.Acquire(data(), std::chrono::milliseconds(0)));
    EXPECT_FALSE(second.Acquire(data(), std::chrono::milliseconds(50)));
    // Writing and reading the rows go on: the lock binds preparers only.
    core::WriteMergeVariable(table, 1, "B");
    EXPECT_EQ(core::MergeValues(table)[0], "B");
    first.Release();
    EXPECT_TRUE(second.Acquire(data(), std::chrono::milliseconds(0)));
    EXPECT_TRUE(second.Held());
    EXPECT_THROW(core::MergeTableLock().Acquire(data() + "/nowhere"), std::runtime_error);
}

TEST(MergeLayouts, GoldenBytes)
{
    const std::vector<std::string> v = {"A", "", "C"};
    EXPECT_EQ(core::WordMergeText(v, 'D'), "A\r\n\r\nC!");
    EXPECT_EQ(core::WordMergeText(v, '7'), "A\r\n\r\nC\r\nEND-!\r\n");
    EXPECT_EQ(core::AccountFileText(v), "A\r\n\r\n");
    EXPECT_EQ(core::WordMergeText({"a!b\"c", "x\r\ny\tz"}, '7'), "abc\r\nx  y z\r\nEND-!\r\n");

    const std::string wp = core::WordPerfectMergeBytes({"B", "ACCT001"}, base::Date::fromYmd(2024, 3, 5));
    ASSERT_EQ(wp.size(), 131u);
    EXPECT_EQ(QCryptographicHash::hash(QByteArray(wp.data(), wp.size()), QCryptographicHash::Sha256).toHex().toStdString(),
              "4d76fac4a16cfcfc2427211c3aacb3673e448d3dd219a52b9742077723f43747");
    // 18 bytes of date exactly, cut or padded.
    EXPECT_EQ(core::WordPerfectMergeBytes({}, base::Date::fromYmd(2024, 9, 30)).substr(76, 18), "September 30, 2024");
    EXPECT_EQ(core::WordPerfectMergeBytes({"abc", "de"}, base::Date::fromYmd(2024, 3, 5)).size(), 76u + 18 + 5 + 18 + 11);
}

TEST_F(MergeFiles, CopiesPerWordProcessor)
{
    struct Case {
        char code;
        const char* data;
        std::vector<const char*> copied;
    };
    const Case cases[] = {{'D', "WPFILE.DAT", {"WPFILE.DAT", "WPFILE.HDR"}},
                          {'7', "WPFILE.DAT", {"WPFILE.DAT", "WPFILE.HDR"}},
                          {'R', "WPDATA20.DOC", {"WPDATA20.DOC", "WPHDR20.DOC"}},
                          {' ', "WPDATA.DAT", {"WPDATA.DAT"}}};
    for (const Case& c : cases) {
        std::filesystem::remove_all(docs());
        std::filesystem::create_directory(docs());
        core::WriteMergeDataFile(table, target(c.code));
        EXPECT_TRUE(std::filesystem::exists(data() + "/" + c.data)) << c.code;
        for (const char* f : c.copied)
            EXPECT_TRUE(inDocs(f)) << c.code << " " << f;
    }
    // Word 97's header is its own file, copied under the Word 6 name.
    core::WriteMergeDataFile(table, target('7'));
    EXPECT_EQ(ReadAll(docs() + "/WPFILE.HDR"), ReadAll(data() + "/WPFILE7.HDR"));
    const std::string header = ReadAll(data() + "/WPFILE7.HDR");
    EXPECT_EQ(header.substr(0, 24), "DOC_KIND\r\nACCOUNT\r\nTODAY");
    EXPECT_NE(header.find("UNUSED_1023\r\nEND-!\r\n"), std::string::npos);
}

TEST_F(MergeFiles, SwitchesAndFoldersDecideTheCopies)
{
    std::ofstream(data() + "/QUORVANE.INI") << "COPYDAT=FALSE\n";
    core::WriteMergeDataFile(table, target(' '));
    EXPECT_FALSE(inDocs("WPDATA.DAT"));
    core::WriteMergeDataFile(table, target('7'));
    EXPECT_TRUE(inDocs("WPFILE.DAT"));  // the switch is WordPerfect's alone

    std::filesystem::remove(data() + "/QUORVANE.INI");
    std::filesystem::remove_all(docs());
    std::filesystem::create_directory(docs());
    auto inFolder = target('R');
    inFolder.docsInProgramFolder = true;
    core::WriteMergeDataFile(table, inFolder);
    EXPECT_FALSE(inDocs("WPDATA20.DOC"));

    // WordPerfect with the documents kept in the data folder: the copy onto itself is skipped.
    core::WriteMergeVariable(table, 1, "B");
    core::MergeFileTarget self{data(), data(), ' ', true, {}};
    core::WriteMergeDataFile(table, self);
    EXPECT_GT(std::filesystem::file_size(data() + "/WPDATA.DAT"), 76u + 18 + 9 * 1023);
}

TEST_F(MergeFiles, AnExistingHeaderIsNeverOverwritten)
{
    std::ofstream(data() + "/WPFILE.HDR") << "THEIRS";
    core::WriteMergeDataFile(table, target('D'));
    EXPECT_EQ(ReadAll(data() + "/WPFILE.HDR"), "THEIRS");
    EXPECT_EQ(ReadAll(docs() + "/WPFILE.HDR"), "THEIRS");
}

TEST_F(MergeFiles, ExportModeWritesTheAccountFileAlone)
{
    core::WriteMergeVariable(table, 1, "B");
    auto t = target('7');
    t.exportPath = data() + "/A100.QV";
    std::string last;
    core::WriteMergeDataFile(table, t, [&](const std::string& s) { last = s; });
    const std::string text = ReadAll(t.exportPath);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1022);
    EXPECT_EQ(text.substr(0, 3), "B\r\n");
    EXPECT_EQ(last, "Writing " + t.exportPath + ".....1023");
    EXPECT_FALSE(std::filesystem::exists(data() + "/WPFILE.DAT"));
    EXPECT_FALSE(inDocs("WPFILE.DAT"));
}

TEST_F(MergeFiles, AFileThatCannotBeWrittenIsNamed)
{
    auto t = target('7');
    t.exportPath = data() + "/missing/A100.QV";
    try {
        core::WriteMergeDataFile(table, t);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("missing/A100.QV"), std::string::npos);
    }
}

} // namespace

namespace {

std::string RunCommand(const std::string& command, int* status)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    *status = pclose(p);
    return out;
}

// Every Windows-1252 byte above 127 in 70-character values, as text in Windows-1252.
std::vector<std::string> HighBytes()
{
    std::vector<std::string> values(1);
    for (int b = 0x80; b <= 0xFF; ++b) {
        if (values.back().size() == 70)
            values.emplace_back();
        values.back() += static_cast<char>(b);
    }
    return values;
}

// What a reader shows of those bytes: Windows-1252 as UTF-8 (through Qt), the bytes that
// WordPerfect has no character for as their plain stand-ins.
std::string AsUtf8(const std::string& cp1252, bool wordPerfect)
{
    std::string out;
    for (char c : cp1252) {
        const auto b = static_cast<unsigned char>(c);
        if (wordPerfect) {
            const char* plain = nullptr;
            switch (b) {
            case 0x88: plain = "^"; break;
            case 0x98: plain = "~"; break;
            case 0xA6: plain = "|"; break;
            case 0xAF: plain = "-"; break;
            case 0xB4: plain = "'"; break;
            case 0xB8: plain = ","; break;
            case 0x81: case 0x8D: case 0x8F: case 0x90: case 0x9D: plain = " "; break;
            default: break;
            }
            if (plain) {
                out += plain;
                continue;
            }
        }
        static const char* const upper[32] = {
            "\u20ac", " ", "\u201a", "\u0192", "\u201e", "\u2026", "\u2020", "\u2021", "\u02c6", "\u2030", "\u0160",
            "\u2039", "\u0152", " ", "\u017d", " ", " ", "\u2018", "\u2019", "\u201c", "\u201d", "\u2022",
            "\u2013", "\u2014", "\u02dc", "\u2122", "\u0161", "\u203a", "\u0153", " ", "\u017e", "\u0178"};
        if (b >= 0x80 && b < 0xA0)
            out += upper[b - 0x80];
        else if (b >= 0xA0)
            out += QString(QChar(b)).toUtf8().toStdString();
        else
            out += c;
    }
    return out;
}

TEST_F(MergeFiles, WordPerfectReadsEveryValueBackIncludingEveryWindows1252Letter)
{
    std::vector<std::string> values;
    for (int n = 1; n <= 1023; ++n)
        values.push_back("V" + std::to_string(n));
    values[4] = "Jos\xE9 Garc\xED" "a";
    const auto high = HighBytes();
    for (std::size_t i = 0; i < high.size(); ++i)
        values[5 + i] = high[i];
    for (int n = 1; n <= 1023; ++n)
        core::SetMergeValue(table, n, values[n - 1]);
    core::WriteMergeDataFile(table, target(' '));
    const std::string file = data() + "/WPDATA.DAT";
    int status = 0;
    const std::string text = RunCommand("wpd2text '" + file + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << text;
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 1023u);
    EXPECT_EQ(lines[4], "Jos\u00e9 Garc\u00eda");
    for (int n = 1; n <= 1023; ++n)
        ASSERT_EQ(lines[n - 1], AsUtf8(values[n - 1], true)) << "record " << n;
    // Size by the layout's formula over the bytes written: é and í take four bytes each.
    std::size_t sum = 0;
    for (const auto& v : core::MergeValues(table))
        sum += core::WordPerfectMergeBytes({v}, base::Date::today()).size() - 76 - 18 - 9 - 11;
    EXPECT_EQ(std::filesystem::file_size(file), 76 + 18 + sum + 9 * 1023 + 11);
}

TEST_F(MergeFiles, AnOutsideReaderPairsEveryHeaderNameWithItsValue)
{
    // Every defined Windows-1252 byte above 127, in two values.
    std::string low, letters;
    for (int b = 0x80; b < 0xC0; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            low += static_cast<char>(b);
    for (int b = 0xC0; b <= 0xFF; ++b)
        letters += static_cast<char>(b);
    core::SetMergeValue(table, 2, "ACCT001");
    core::SetMergeValue(table, 10, low);
    core::SetMergeValue(table, 11, letters);
    core::SetMergeValue(table, 1023, "last");
    for (char code : {'D', '7', 'R'}) {
        SCOPED_TRACE(code);
        core::WriteMergeDataFile(table, target(code));
        const std::string dataFile = code == 'R' ? "WPDATA20.DOC" : "WPFILE.DAT";
        const std::string header = code == 'R' ? "WPHDR20.DOC" : "WPFILE.HDR";
        int status = 0;
        const std::string out = RunCommand("python3 '" QV_TEST_SOURCE_DIR "/documents/read_word_merge.py' '" + docs() +
                                               "/" + header + "' '" + docs() + "/" + dataFile + "' 2>&1",
                                           &status);
        ASSERT_EQ(status, 0) << out;
        EXPECT_EQ(out.substr(0, 9), "1023 1023");
        EXPECT_NE(out.find("\nACCOUNT=ACCT001\n"), std::string::npos);
        EXPECT_NE(out.find("\nCB_F_NAME=" + AsUtf8(low, false) + "\n"), std::string::npos);
        EXPECT_NE(out.find("\nCB_M_NAME=" + AsUtf8(letters, false) + "\n"), std::string::npos);
        EXPECT_NE(out.find("\nUNUSED_1023=last\n"), std::string::npos);
    }
}

} // namespace
