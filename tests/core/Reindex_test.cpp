// The reindex of a fixture data folder: every tag of the tag table built with its expression and
// direction, tables ordered by them, rows marked deleted packed away (the notes excepted), the
// components given back their state; a table another program holds stops the run; a tag that
// cannot be built is named at the end while the run goes on.
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Index.h"
#include "core/Layouts.h"
#include "core/Main.h"
#include "core/Reindex.h"
#include "support/DataFolderFixture.h"
#include "support/ScriptedPrompt.h"
#include "xbase/OtherProgram.h"
#include "xbase/Cdx.h"
#include "xbase/Table.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

using K = qvtest::ScriptedPrompt::Kind;
using Strings = std::vector<std::string>;

namespace {

std::string Base(const std::string& file)
{
    return file.substr(0, file.find('.'));
}

TIndexDlg* OpenIndexWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TIndexDlg*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

class Reindex : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvtest::UseDataFolder(folder);
        data.Connect(folder.path());
        Data = &data;
    }
    void TearDown() override
    {
        if (TIndexDlg* d = OpenIndexWindow())
            d->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Data = nullptr;
    }

    // Every row's field in the order of the tag.
    Strings walk(const std::string& table, const std::string& tag, const std::string& field)
    {
        xbase::Table t(core::FileInFolder(folder.path(), table));
        t.open(xbase::OpenMode::ReadOnly);
        t.setIndexTag(tag);
        Strings out;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.asString(field));
        return out;
    }
    std::uint32_t physicalRows(const std::string& table)
    {
        xbase::Table t(core::FileInFolder(folder.path(), table));
        t.open(xbase::OpenMode::ReadOnly);
        return t.recordCount();
    }
    void deleteRowsWhere(const std::string& table, const std::string& field, const std::string& value)
    {
        xbase::Table t(core::FileInFolder(folder.path(), table));
        t.open(xbase::OpenMode::Shared);
        for (t.first(); !t.eof(); t.next())
            if (t.asString(field) == value)
                t.deleteRecord();
    }

    qvtest::FixtureFolder folder;
    TData data;
};

} // namespace

TEST_F(Reindex, EveryTagIsBuiltAnewWithItsExpressionAndDirection)
{
    folder.addRow("TASKS", {{"ACCOUNT", "1002"}, {"DATE_DUE", "20240115"}, {"PRIORITY", "3"}});
    folder.addRow("TASKS", {{"ACCOUNT", "1001"}, {"DATE_DUE", "20240301"}, {"PRIORITY", "1"}});
    folder.addRow("TASKS", {{"ACCOUNT", "1003"}, {"DATE_DUE", "20231120"}, {"PRIORITY", "2"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "1001"}, {"L_NAME", "smith"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "1002"}, {"L_NAME", "Adams"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "1003"}, {"L_NAME", "GONE"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "1004"}, {"L_NAME", "baker"}});
    folder.addRow("CHK_FILE", {{"ACCOUNT", "1001"}, {"INV_NUM", "INV1"}, {"CHK_NUM", "1234"}});
    folder.addRow("NOTES", {{"ACCOUNT", "1003"}, {"CODE", "B"}});
    deleteRowsWhere("BORROWER.DBF", "ACCOUNT", "1003");
    deleteRowsWhere("NOTES.DBF", "ACCOUNT", "1003");

    // No index file left, and the index files of older versions lying about in any case.
    for (const core::ReindexItem& item : core::ReindexOrder())
        folder.removeFile(Base(item.file) + ".CDX");
    for (const char* old : {"bname.ntx", "ChkNdx1.Ntx", "TRUSTV.NTX", "LupValue.Ntx"})
        folder.writeFile(old, "old index");

    Strings shown;
    int steps = 0;
    core::ReindexHooks hooks;
    hooks.tableStarted = [&](const std::string& f) { shown.push_back(f); };
    hooks.step = [&] { ++steps; };
    EXPECT_EQ(core::ReindexDataTables(data, hooks), Strings{});

    // INVENTORY.DBF is not part of a new data folder: a progress step and nothing else.
    EXPECT_EQ(steps, 39);
    ASSERT_EQ(shown.size(), 38u);
    EXPECT_EQ(shown.front(), "BANKTRST.DBF");
    EXPECT_EQ(shown[33], "LOOKUP.DBF");
    EXPECT_EQ(shown[34], "NOTES.DBF");
    EXPECT_EQ(shown[36], "TAUD.DBF");
    EXPECT_EQ(shown.back(), "POSTUNDO.DBF");
    EXPECT_FALSE(folder.exists("INVENTORY.CDX"));
    for (const char* old : {"bname.ntx", "ChkNdx1.Ntx", "TRUSTV.NTX", "LupValue.Ntx"})
        EXPECT_FALSE(folder.exists(old)) << old;

    for (const core::ReindexItem& item : core::ReindexOrder()) {
        if (!folder.exists(item.file))
            continue;
        const std::vector<core::IndexTag> expected = core::IndexTags(item.file);
        xbase::Table table(core::FileInFolder(folder.path(), item.file));
        table.open(xbase::OpenMode::ReadOnly);
        auto cdx = xbase::CdxIndex::open(core::FileInFolder(folder.path(), Base(item.file) + ".CDX"),
                                         xbase::CdxIndex::Access::ReadOnly);
        const std::vector<xbase::CdxTag*> tags = cdx->tags();
        ASSERT_EQ(tags.size(), expected.size()) << item.file;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            EXPECT_EQ(tags[i]->name(), expected[i].name) << item.file;
            EXPECT_EQ(tags[i]->expression(), expected[i].expression) << item.file << " " << expected[i].name;
            EXPECT_EQ(tags[i]->descending(), expected[i].descending) << item.file << " " << expected[i].name;
            // The file does not say what its keys are; a tag on one date or number field has such keys.
            const int field = table.fieldIndex(expected[i].expression);
            if (field >= 0) {
                const xbase::FieldType type = table.fields()[static_cast<std::size_t>(field)].type;
                if (type == xbase::FieldType::Date)
                    tags[i]->setKeyType(xbase::KeyType::Date);
                else if (type == xbase::FieldType::Numeric)
                    tags[i]->setKeyType(xbase::KeyType::Numeric);
            }
        }
        // Every row (marked deleted or not) has its key in every tag, in order.
        EXPECT_EQ(cdx->verify(), std::uint64_t{table.recordCount()} * tags.size()) << item.file;
    }

    EXPECT_EQ(walk("TASKS.DBF", "DATE_DUE", "ACCOUNT"), (Strings{"1001", "1002", "1003"}));  // descending
    EXPECT_EQ(walk("TASKS.DBF", "PRIORITY", "ACCOUNT"), (Strings{"1001", "1003", "1002"}));
    EXPECT_EQ(walk("BORROWER.DBF", "L_NAME", "L_NAME"), (Strings{"Adams", "baker", "smith"}));

    // The check number stands right-aligned in ten characters after account and investor.
    xbase::Table chk(core::FileInFolder(folder.path(), "CHK_FILE.DBF"));
    chk.open(xbase::OpenMode::ReadOnly);
    chk.setIndexTag("ACCOUNT");
    EXPECT_TRUE(chk.findKey(std::string("1001      ") + "INV1    " + "      1234"));

    // Rows marked deleted are packed away, except in the notes, whose memo text stays as it was.
    EXPECT_EQ(physicalRows("BORROWER.DBF"), 3u);
    EXPECT_EQ(physicalRows("NOTES.DBF"), 1u);
}

TEST_F(Reindex, UnattendedTheWindowRunsAtOnceAndGivesTablesBackAsTheyWere)
{
    folder.addRow("LOOKUP", {{"TYPE", "T"}, {"VALUE", "B"}, {"MEANING", "Second"}});
    folder.addRow("LOOKUP", {{"TYPE", "T"}, {"VALUE", "A"}, {"MEANING", "First"}});
    folder.addRow("LOOKUP", {{"TYPE", "F"}, {"VALUE", "Z"}, {"MEANING", "Other type"}});
    folder.addRow("LOAN", {{"ACCOUNT", "1002"}, {"LINK", "A"}});
    folder.addRow("LOAN", {{"ACCOUNT", "1001"}, {"LINK", "B"}});
    data.SetIndexName(data.tblLupAdj, "VALUE");
    data.AcquireTable(data.tblLupAdj);  // a window's filtered view over LOOKUP.DBF
    data.AcquireTable(data.tblLoans);
    data.tblLoans.setIndexTag("LINK");

    AutoReindex = true;
    EXPECT_EQ(core::RunIndexDlg(nullptr), "");
    EXPECT_FALSE(AutoReindex);
    EXPECT_EQ(OpenIndexWindow(), nullptr);  // no failure: it closed by itself, no box shown

    ASSERT_TRUE(data.tblLupAdj.isOpen());
    EXPECT_EQ(data.tblLupAdj.indexTag(), "VALUE");
    Strings values;
    for (data.tblLupAdj.first(); !data.tblLupAdj.eof(); data.tblLupAdj.next())
        values.push_back(data.tblLupAdj.asString("VALUE"));
    EXPECT_EQ(values, (Strings{"A", "B"}));
    EXPECT_FALSE(data.tblLookUp.isOpen());
    ASSERT_TRUE(data.tblLoans.isOpen());
    EXPECT_EQ(data.tblLoans.indexTag(), "LINK");
    data.tblLoans.first();
    EXPECT_EQ(data.tblLoans.asString("ACCOUNT"), "1002");
    EXPECT_EQ(data.UseCount(data.tblLoans), 1);
    data.ReleaseTable(data.tblLoans);
    data.ReleaseTable(data.tblLupAdj);
}

TEST_F(Reindex, ATableAnotherProgramHoldsStopsTheRunThere)
{
    folder.writeFile("BName.Ntx", "old index");     // BORROWER.DBF, before LOAN.DBF
    folder.writeFile("PROPERTY.Ntx", "old index");  // PROPERTY.DBF, after it
    data.AcquireTable(data.tblLoans);              // a window of this program reads the loans

    // Another program keeps LOAN.DBF open until the run is over.
    const std::string loan = folder.file("LOAN.DBF");
    qvtest::Signal opened, finished;
    qvtest::OtherProgram other([&] {
        xbase::Table t(loan);
        t.open(xbase::OpenMode::Shared);
        opened.post();
        return finished.wait() ? 0 : 1;
    });
    ASSERT_TRUE(opened.wait());

    AutoReindex = true;
    qvtest::prompts().expectMessage(K::Error, "LOAN.DBF: cannot open the table exclusively");
    const std::string error = core::RunIndexDlg(nullptr);
    EXPECT_NE(error.find("LOAN.DBF"), std::string::npos) << error;
    finished.post();
    EXPECT_EQ(other.wait(), 0);

    EXPECT_FALSE(folder.exists("BName.Ntx"));
    EXPECT_TRUE(folder.exists("PROPERTY.Ntx"));  // the tables after it keep their old files
    // The window stays, both buttons disabled, until the user closes it; no summary box.
    TIndexDlg* dlg = OpenIndexWindow();
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->OKBtn->isEnabled());
    EXPECT_FALSE(dlg->CancelBtn->isEnabled());
    EXPECT_EQ(dlg->Status->value(), 11);  // eleven tables went through before LOAN.DBF
    EXPECT_EQ(qvtest::prompts().records().size(), 1u);
    // The window's table is open again for it.
    EXPECT_TRUE(data.tblLoans.isOpen());
    data.ReleaseTable(data.tblLoans);
}

TEST_F(Reindex, ATagThatCannotBeBuiltIsNamedAtTheEndAndTheRunGoesOn)
{
    // Tables whose layout lacks the field their tag is built on.
    xbase::createTable(folder.file("COMMERC.DBF"), "NAME,Char,10");
    xbase::createTable(folder.file("REFERRAL.DBF"), "NAME,Char,10");
    folder.writeFile("TRUSTV.NTX", "old index");  // TRUST1.DBF, after both

    auto* dlg = new TIndexDlg;
    dlg->show();
    qvtest::prompts().expectMessage(K::Warning,
                                    "Reindexing failed on \n\ntblCommerce  tblReferral\n\n"
                                    "Please make use everyone is out before reindexing again.");
    dlg->OKBtnClick();
    EXPECT_FALSE(folder.exists("TRUSTV.NTX"));
    EXPECT_EQ(walk("TASKS.DBF", "PRIORITY", "ACCOUNT"), Strings{});  // a later table has its tags
    EXPECT_EQ(OpenIndexWindow(), nullptr);
}

TEST_F(Reindex, ContinueEndsWithWhatWasDoneAndWhere)
{
    auto* dlg = new TIndexDlg;
    dlg->show();
    // INVENTORY.DBF is not part of a new data folder: 38 of the 39 tables.
    qvtest::prompts().expectMessage(K::Information, "Reindex Finished Successfully!\n\nThe index files of 38 tables in " +
                                                        folder.path() + " were built anew.");
    dlg->OKBtnClick();
    EXPECT_EQ(OpenIndexWindow(), nullptr);
}

TEST_F(Reindex, ContinueIsDisabledForReadOnlyUsers)
{
    for (bool readOnly : {false, true}) {
        data.ReadOnlyUser = readOnly;
        TIndexDlg dlg;
        EXPECT_EQ(dlg.OKBtn->isEnabled(), !readOnly);
        EXPECT_TRUE(dlg.CancelBtn->isEnabled());
        dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    }
}

TEST_F(Reindex, AMissingIndexFileAtStartUpReindexesEveryTableUnattended)
{
    folder.addRow("BORROWER", {{"ACCOUNT", "1001"}});
    folder.addRow("BORROWER", {{"ACCOUNT", "1002"}});
    deleteRowsWhere("BORROWER.DBF", "ACCOUNT", "1002");
    folder.removeFile("LOAN.CDX");
    TfrmMain main;
    CheckIndexFiles();
    EXPECT_TRUE(folder.exists("LOAN.CDX"));
    EXPECT_EQ(physicalRows("BORROWER.DBF"), 1u);  // the whole reindex ran, packing included
    EXPECT_EQ(OpenIndexWindow(), nullptr);
    EXPECT_FALSE(AutoReindex);
    EXPECT_EQ(data.IndexName(data.tblBorrowers), "ACCOUNT");
}

TEST_F(Reindex, ADamagedIndexFileIsReplacedNotAStop)
{
    // LOAN.CDX cut short: the table cannot open with it, and the rebuild must still go through.
    {
        xbase::Table t(core::FileInFolder(folder.path(), "LOAN.DBF"));
        t.open();
        t.append();
        t.setString("ACCOUNT", "B2");
        t.post();
        t.append();
        t.setString("ACCOUNT", "A1");
        t.post();
    }
    const std::string cdx = core::FileInFolder(folder.path(), "LOAN.CDX");
    std::filesystem::resize_file(cdx, 700);
    EXPECT_THROW(xbase::Table(core::FileInFolder(folder.path(), "LOAN.DBF")).open(), xbase::Error);

    EXPECT_TRUE(core::ReindexTable(data, data.tblLoans, {}));
    EXPECT_EQ(walk("LOAN.DBF", "ACCOUNT", "ACCOUNT"), (Strings{"A1", "B2"}));
}
