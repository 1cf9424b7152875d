// The import window of the loan, investor and Custom LOS files: a file read into the grid, the
// grid's edits imported, a refusal that changes nothing, and a whole file written, retired and
// read back by a reader we did not write.
#include "documents/CsvImportWindow.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "documents/CalyxIn.h"
#include "documents/Windows.h"
#include "ImportWindowFixture.h"
#include "support/DataFolderFixture.h"
#include "support/ScriptedPrompt.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using K = qvtest::ScriptedPrompt::Kind;

// Tests act on real windows through the handlers the buttons run, with prompts scripted, then look
// at the tables in the fixture's folder. A message raised while a file is opened has to be
// scripted before open() is called, because the file is read inside that call. The grid leaves out
// the file's first column, so section s, counted from 0, holds file column s + 2: section 14 is
// column 16.
class CsvImportWindow : public qvtest::ImportWindowTest {
protected:
    template <class W>
    std::unique_ptr<W> open(const std::string& file)
    {
        auto w = std::make_unique<W>();
        // The name has to be in place before the window is shown and its events run, since the
        // file is read then; callers check columns and labels as soon as open() returns.
        w->ImportFileName = folder.file(file);
        w->show();
        QApplication::processEvents();
        return w;
    }

    // A table of the folder as Debian's dbfread reads it: one object per row, every field as text
    // (numbers with two decimals, dates as YYYY-MM-DD).
    static QJsonArray ReadBack(const std::string& dbf)
    {
        // Only floats get two decimals: a TERM of 360 comes out as 360, an amount of 250000 as
        // 250000.00. With strict decoding, bytes that do not decode raise an error and end the
        // script with a non-zero exit code.
        const char* script = R"PY(
import sys, json, datetime, dbfread
rows = []
for r in dbfread.DBF(sys.argv[1], char_decode_errors='strict'):
    out = {}
    for k, v in r.items():
        if isinstance(v, float):
            v = '%.2f' % v
        elif isinstance(v, (datetime.date,)):
            v = v.isoformat()
        elif v is None:
            v = ''
        out[k] = str(v)
    rows.append(out)
print(json.dumps(rows))
)PY";
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script),
                                                     QString::fromStdString(dbf)});
        // A reader that cannot start, runs past 30 seconds or exits with an error is recorded as a
        // failure, and an empty array comes back. Callers assert the row count before they index,
        // so they stop there.
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            ADD_FAILURE() << p.readAllStandardError().toStdString();
            return {};
        }
        return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    }
};

// A loan file of 91 columns as Python's csv module writes it: the leading column, the named
// columns, the positional ones (27, 28, 36, 49 to 88) under names of their own.
const char* kWriteLoanFile = R"PY(
import csv, sys
names = ['LEAD', 'ACCOUNT', 'MR_MRS', 'F_NAME', 'L_NAME', 'PRES_STRET', 'PRES_CITY', 'PRES_ZIP', 'SS_NUM',
         'LOANAMT', 'REM_BAL', 'RATE', 'DATE_FUND', 'DATE_PMT_1', 'DATE_REC', 'INT_PAID_2', 'NEXT_PMT',
         'BALLON_AMT', 'BALLON_MOS', 'BALLON_DAY', 'PAYMENT', 'TERM', 'IMPOUNDAMT', 'LATE_PRC', 'LATE_CHRG',
         'GRACE_DAYS', 'NOTE_A', 'NOTE_B', 'APP_VALUE', 'BKR_VALUE', 'LOAN_STAT', 'EMAIL']
names += ['X%d' % n for n in range(33, 36)] + ['MONTHLY'] + ['X%d' % n for n in range(37, 49)]
names += ['CF%d' % n for n in range(1, 41)] + ['X%d' % n for n in range(89, 92)]
assert len(names) == 91
rows = []
for i, (acct, street) in enumerate([('L1', '12 Oak St, Unit 4'), ('L2', '1 Elm\nRear'), ('L3', '"Quoted" Way')]):
    v = {'LEAD': '12.4', 'ACCOUNT': acct, 'MR_MRS': 'Mr', 'F_NAME': 'Ann', 'L_NAME': 'Lee' + acct,
         'PRES_STRET': street, 'PRES_CITY': 'Fresno', 'PRES_ZIP': '01234', 'SS_NUM': '012-34-5678',
         'LOANAMT': '150000.00', 'REM_BAL': '149000.50', 'RATE': '8.125', 'DATE_FUND': '03/01/2024',
         'DATE_PMT_1': '04/01/2024', 'DATE_REC': '03/02/2024', 'INT_PAID_2': '03/01/2024',
         'NEXT_PMT': '04/01/2024', 'BALLON_AMT': '140000.00', 'BALLON_MOS': '60', 'BALLON_DAY': '03/01/2029',
         'PAYMENT': '1113.75', 'TERM': '360', 'IMPOUNDAMT': '99.00', 'LATE_PRC': '10', 'LATE_CHRG': '55.69',
         'GRACE_DAYS': '10', 'NOTE_A': 'first note', 'NOTE_B': 'second, note', 'APP_VALUE': '250000',
         'BKR_VALUE': '240000', 'LOAN_STAT': 'C', 'EMAIL': 'ann@example.com', 'MONTHLY': '1500.00'}
    for n in range(1, 41):
        v['CF%d' % n] = 'c%d-%s' % (n, acct)
    rows.append([v.get(n, '') for n in names])
with open(sys.argv[1], 'w', newline='') as f:
    w = csv.writer(f)
    w.writerow(names)
    w.writerows(rows)
)PY";

// The values are picked to catch a mix-up: IMPOUNDAMT is 99.00 while the positional MONTHLY is
// 1500.00, the zip code begins with 0, and the streets hold a comma, a line break and quotes. The
// second record therefore covers two physical lines of the file.
TEST_F(CsvImportWindow, ALoanFileOfNinetyOneColumnsIsImportedWholeAndRetired)
{
    const std::string file = folder.file("loans.csv");
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QString::fromUtf8(kWriteLoanFile), QString::fromStdString(file)});
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    auto w = open<TfrmUTIL_LOAN_IN>("loans.csv");
    EXPECT_EQ(w->windowTitle(), "Loan Import");
    ASSERT_EQ(w->ImportColumns().size(), 90u);
    EXPECT_EQ(w->lblRecordsCount->text(), "Total Records: 3");
    EXPECT_EQ(w->DBGrid1->model()->headerData(34, Qt::Horizontal).toString(), "MONTHLY");
    // Thirteen columns or more: each 100 pixels, all 90 of them in sight.
    EXPECT_EQ(w->DBGrid1->columnWidth(0), 100);
    EXPECT_EQ(w->DBGrid1->columnWidth(89), 100);
    EXPECT_FALSE(w->DBGrid1->isColumnHidden(89));

    // An edit made in the grid is what is imported.
    QAbstractItemModel* m = w->DBGrid1->model();
    // Row 2, section 2 is the third record's F_NAME, file column 4. The file says Ann, so Cy in
    // BORROWER proves that the import takes the grid's values.
    ASSERT_TRUE(m->setData(m->index(2, 2), QStringLiteral("Cy")));
    const std::string done = file + "._DONE";
    qvtest::prompts().expectMessage(K::Information, "Import complete. File renamed to " + done);
    w->btnImportClick();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(w->modalResult(), ui::mrOk);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(done)));
    // Window and data module both go before the tables are read, so the other reader finds what
    // reached the disk, with no table held by this process.
    w.reset();
    data.reset();

    const QJsonArray borrowers = ReadBack(folder.file("BORROWER.DBF"));
    const QJsonArray loans = ReadBack(folder.file("LOAN.DBF"));
    const QJsonArray properties = ReadBack(folder.file("PROPERTY.DBF"));
    const QJsonArray commerc = ReadBack(folder.file("COMMERC.DBF"));
    ASSERT_EQ(borrowers.size(), 3);
    ASSERT_EQ(loans.size(), 3);
    ASSERT_EQ(properties.size(), 3);
    ASSERT_EQ(commerc.size(), 3);
    auto f = [](const QJsonArray& rows, int r, const char* name) {
        return rows[r].toObject().value(QString::fromUtf8(name)).toString().toStdString();
    };
    const char* accounts[] = {"L1", "L2", "L3"};
    const char* streets[] = {"12 Oak St, Unit 4", "1 Elm\nRear", "\"Quoted\" Way"};
    const char* names[] = {"Ann", "Ann", "Cy"};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(accounts[r]);
        for (const QJsonArray* t : {&borrowers, &loans, &properties, &commerc})
            EXPECT_EQ(f(*t, r, "ACCOUNT"), accounts[r]);
        EXPECT_EQ(f(borrowers, r, "PRES_STRET"), streets[r]);
        EXPECT_EQ(f(borrowers, r, "F_NAME"), names[r]);
        EXPECT_EQ(f(borrowers, r, "PRES_ZIP"), "01234");
        EXPECT_EQ(f(borrowers, r, "SS_NUM"), "012-34-5678");
        EXPECT_EQ(f(borrowers, r, "L_NAME"), std::string("Lee") + accounts[r]);
        // The leading column is not imported, whatever it holds.
        EXPECT_EQ(f(borrowers, r, "IVERSION"), "");
        // RATE comes back as 8.12 though the file holds 8.125: that number is exact in binary, so
        // the reader's two-decimal format meets a tie and rounds to the even digit. NOTE_A and
        // NOTE_B arrive by position as MISC_1 and MISC_2, and MONTHLY as DRE_IMP_MO. The last five
        // fields have no column in the file; the import sets them itself.
        for (const auto& [field, value] : std::vector<std::pair<const char*, const char*>>{
                 {"LOANAMT", "150000.00"}, {"REM_BAL", "149000.50"}, {"RATE", "8.12"}, {"DATE_FUND", "2024-03-01"},
                 {"DATE_PMT_1", "2024-04-01"}, {"DATE_REC", "2024-03-02"}, {"INT_PAID_2", "2024-03-01"},
                 {"NEXT_PMT", "2024-04-01"}, {"BALLON_AMT", "140000.00"}, {"BALLON_MOS", "60"},
                 {"BALLON_DAY", "2029-03-01"}, {"PAYMENT", "1113.75"}, {"TERM", "360"}, {"LATE_PRC", "10.00"},
                 {"LATE_CHRG", "55.69"}, {"GRACE_DAYS", "10"}, {"LOAN_STAT", "C"}, {"MISC_1", "first note"},
                 {"MISC_2", "second, note"}, {"DRE_IMP_MO", "1500.00"}, {"POSITION", "1"}, {"ADJUSTABLE", "F"},
                 {"P_OR_R", "N"}, {"TYPE_LOAN", "M"}, {"PIPESTAT", "I"}})
            EXPECT_EQ(f(loans, r, field), value) << field;
        EXPECT_EQ(f(properties, r, "APP_VALUE"), "250000.00");
        EXPECT_EQ(f(properties, r, "BKR_VALUE"), "240000.00");
        // CF1 to CF40, file columns 49 to 88, land in CUSTOM01 to CUSTOM40. CF7 of the second
        // record holds c7-L2 and must be in CUSTOM07 of row 1, so a shift by one column or row
        // shows.
        for (int n = 1; n <= 40; ++n) {
            char field[16];
            std::snprintf(field, sizeof field, "CUSTOM%02d", n);
            EXPECT_EQ(f(commerc, r, field), "c" + std::to_string(n) + "-" + accounts[r]) << field;
        }
    }
}

// The first record stops after three fields and is still accepted; the second has 1000 in file
// column 16, TERM, over the limit of 999. One bad value keeps back both records, and the window
// stays open for the correction.
TEST_F(CsvImportWindow, ARefusedBatchChangesNothingAndKeepsTheFile)
{
    qvtest::prompts().tolerateMessages();
    std::string header = "LEAD,ACCOUNT,MR_MRS";
    for (const char* n : {"LOANAMT", "REM_BAL", "RATE", "DATE_FUND", "DATE_PMT_1", "DATE_REC", "INT_PAID_2",
                          "NEXT_PMT", "BALLON_AMT", "BALLON_MOS", "BALLON_DAY", "PAYMENT", "TERM", "IMPOUNDAMT",
                          "LATE_PRC", "LATE_CHRG", "GRACE_DAYS", "APP_VALUE", "BKR_VALUE"})
        header += std::string(",") + n;
    folder.writeFile("loans.csv", header + "\r\nx,A1,Mr\r\nx,A2,Mr,,,,,,,,,,,,,1000\r\n");
    auto w = open<TfrmUTIL_LOAN_IN>("loans.csv");
    // The folder is recorded with the window already open, so anything written by opening it
    // counts as the starting state. Clearing the prompts then leaves just the messages of the two
    // checks below to compare.
    const auto before = qvtest::FolderFiles(folder.path());
    qvtest::prompts().clear();
    // Validation can be run by itself, and the import click runs it again before writing. Each run
    // gives the field's message and then the general one, hence the same pair twice.
    EXPECT_FALSE(w->ValidateImportRows());
    w->btnImportClick();
    const std::vector<std::string> once = {
        "Loan #A2- failed validating field TERM.\r\nError message: TERM is greater then 999\r\nLine 3, column 16 (TERM)",
        documents::MsgValidationProblem};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(qvtest::prompts().texts(), twice);
    EXPECT_EQ(qvtest::FolderFiles(folder.path()), before);
    EXPECT_EQ(w->modalResult(), ui::mrNone);

    // Corrected in the grid, the same batch goes in.
    QAbstractItemModel* m = w->DBGrid1->model();
    ASSERT_TRUE(m->setData(m->index(1, 14), QStringLiteral("360")));
    EXPECT_TRUE(w->ValidateImportRows());
    w->btnImportClick();
    EXPECT_EQ(w->modalResult(), ui::mrOk);
    // The first record had no TERM at all, and an empty number is stored as 0.
    EXPECT_EQ(folder.column("LOAN", "TERM"), (std::vector<std::string>{"0", "360"}));
}

// Each file fails for a different reason: its name, having nothing left after the leading column,
// and a quote in the middle of an unquoted field. The first one's content is well formed, so only
// the name can cause the refusal. A window left without columns also has to take an import click
// without acting on it.
TEST_F(CsvImportWindow, AFileThatCannotBeReadLeavesTheWindowEmpty)
{
    struct Case {
        const char* what;
        std::string name;
        std::string bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"an imported copy", "loans.csv._DONE", "LEAD,ACCOUNT,MR_MRS\r\nx,A1,Mr\r\n", "loans.csv._DONE is not read"},
        {"one column", "one.csv", "ACCOUNT\r\nA1\r\n", documents::MsgNoFields},
        {"a stray quote", "q.csv", "L,ACCOUNT,MR_MRS\r\nx,A\"1,Mr\r\n", "Line 2, column 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.writeFile(c.name, c.bytes);
        qvtest::prompts().expectMessage(K::Error, c.message);
        auto w = open<TfrmUTIL_LOAN_IN>(c.name);
        EXPECT_TRUE(w->ImportColumns().empty());
        EXPECT_FALSE(w->TempTable.isOpen());
        w->btnImportClick();
        EXPECT_EQ(w->modalResult(), ui::mrNone);
    }
    // A header without records is no error: the columns are accepted, the message is informational
    // and only the button is disabled. The capital extension is accepted too.
    folder.writeFile("empty.CSV", "LEAD,ACCOUNT,MR_MRS\r\n");
    qvtest::prompts().expectMessage(K::Information, documents::MsgNoData);
    auto w = open<TfrmUTIL_LOAN_IN>("empty.CSV");
    EXPECT_EQ(w->lblRecordsCount->text(), "Total Records: 0");
    EXPECT_FALSE(w->btnImport->isEnabled());
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

// Six file columns give five work columns. Below thirteen the width is shared out instead of being
// fixed at 100 pixels, and sections 5 to 89, with no column of the file behind them, stay hidden.
TEST_F(CsvImportWindow, AFewColumnsAreSpreadOverTheGridAndTheRestHidden)
{
    folder.writeFile("few.csv", "LEAD,ACCOUNT,MR_MRS,F_NAME,L_NAME,EMAIL\r\nx,A1,Mr,Ann,Lee,a@b.c\r\n");
    auto w = open<TfrmUTIL_LOAN_IN>("few.csv");
    w->resize(1000, 400);
    QApplication::processEvents();
    ui::DbGrid* g = w->DBGrid1;
    for (int c = 0; c < 5; ++c)
        EXPECT_FALSE(g->isColumnHidden(c)) << c;
    for (int c = 5; c < 90; ++c)
        EXPECT_TRUE(g->isColumnHidden(c)) << c;
    int used = 0;
    for (int c = 0; c < 5; ++c)
        used += g->columnWidth(c);
    // The five columns take the grid's width, within a pixel a column.
    const int available = g->viewport()->width();
    EXPECT_LE(used, available);
    EXPECT_GT(used, available - 60) << used << " of " << available;
    EXPECT_EQ(g->columnWidth(0), g->columnWidth(4));
}

// INV_NAME_1 is announced when the file is opened, the over-long number only when it is imported,
// so the expectations are set in two steps. The number is cut to eight characters and upper-cased,
// giving ABCDEFGH. The record without a number is passed over, and the one after it is still
// imported.
TEST_F(CsvImportWindow, TheInvestorWindowNamesTheColumnItLeavesOutAndStoresTheNumber)
{
    folder.writeFile("inv.csv", "LEAD,INV_NUM,INV_NAME,INV_NAME_1,DIRECT_DEP\r\nx,abcdefghij,Ann,Second,TRUE\r\n"
                                "x,,skipped,,\r\nx,b2,Bo,,\r\n");
    qvtest::prompts().expectMessage(K::Information, documents::MsgInvName1);
    auto w = open<TfrmInvestorImport>("inv.csv");
    EXPECT_EQ(w->windowTitle(), "frmInvestorImport");
    EXPECT_EQ(w->findChild<QProgressBar*>("pgBar"), nullptr);
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    qvtest::prompts().expectMessage(K::Warning, "Investor # abcdefghij length is greater then 8 characters.");
    qvtest::prompts().expectMessage(K::Information, "Import complete. File renamed to ");
    w->btnImportClick();
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
    EXPECT_EQ(folder.column("INVESTOR", "INV_NUM"), (std::vector<std::string>{"ABCDEFGH", "B2"}));
    EXPECT_EQ(folder.column("INVESTOR", "INV_NAME"), (std::vector<std::string>{"Ann", "Bo"}));
    EXPECT_TRUE(folder.exists("inv.csv._DONE"));
}

// The copy goes into the target's record being edited, so a row is appended first. The column name
// is found whatever its case, as inv_num shows, and VESTING, which the file lacks, leaves its
// field empty.
TEST_F(CsvImportWindow, TheCopyOfOneColumnCutsTheInvestorNumber)
{
    folder.writeFile("inv.csv", "LEAD,INV_NUM,INVESTED\r\nx,abcdefghij,1200.50\r\n");
    auto w = open<TfrmInvestorImport>("inv.csv");
    HeldTable held(*data, data->tblInvestors);
    data->tblInvestors.append();
    w->CopyImportColumn("inv_num", "", data->tblInvestors);
    w->CopyImportColumn("INVESTED", "", data->tblInvestors);
    w->CopyImportColumn("VESTING", "", data->tblInvestors);
    EXPECT_EQ(data->tblInvestors.asString("INV_NUM"), "ABCDEFGH");
    EXPECT_EQ(data->tblInvestors.asString("INVESTED"), "1200.5");
    EXPECT_EQ(data->tblInvestors.asString("VESTING"), "");
    data->tblInvestors.cancel();
}

// The work table has to be closed while the backup dialog runs and open again afterwards, with the
// grid's edit still in it. Cancelling the dialog is enough to show both.
TEST_F(CsvImportWindow, TheBackupSeesTheInvestorWorkTableClosedAndTheRowsComeBack)
{
    folder.writeFile("inv.csv", "LEAD,INV_NUM,INV_NAME\r\nx,A1,Ann\r\nx,B2,Bo\r\n");
    auto w = open<TfrmInvestorImport>("inv.csv");
    QAbstractItemModel* m = w->DBGrid1->model();
    ASSERT_TRUE(m->setData(m->index(1, 1), QStringLiteral("Bob")));
    std::vector<std::pair<std::string, bool>> shown;
    // The runner takes the place of the dialog's own loop, so the state of the work table is noted
    // at the moment the dialog would be on screen.
    core::setModalRunner([&](QDialog& d) {
        shown.push_back({d.metaObject()->className(), w->TempTable.isOpen()});
        return int(ui::mrCancel);
    });
    w->btnBackupClick();
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{{"TfrmBackup", false}}));
    ASSERT_TRUE(w->TempTable.isOpen());
    EXPECT_EQ(w->DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), "INV_NAME");
    // The edit made before the backup is kept and imported.
    qvtest::prompts().expectMessage(K::Information, "Import complete. File renamed to ");
    w->btnImportClick();
    EXPECT_EQ(folder.column("INVESTOR", "INV_NAME"), (std::vector<std::string>{"Ann", "Bob"}));
}

// Entry 6 of the general import window leads to the Custom LOS importer and to no other dialog.
// The second record has no account and gives no row in either table; the third stops after its
// account, so its CUSTOM40 is empty.
TEST_F(CsvImportWindow, TheImportWindowOpensTheCustomLosImporter)
{
    std::string header = "LEAD,ACCOUNT,C_001,C_040";
    for (const char* n : {"LOANAMT", "REM_BAL", "RATE", "DATE_FUND", "DATE_PMT_1", "DATE_REC", "INT_PAID_2",
                          "NEXT_PMT", "BALLON_AMT", "BALLON_MOS", "BALLON_DAY", "PAYMENT", "TERM", "IMPOUNDAMT",
                          "LATE_PRC", "LATE_CHRG", "GRACE_DAYS", "APP_VALUE", "BKR_VALUE"})
        header += std::string(",") + n;
    folder.writeFile("los.csv", header + "\r\nx,U1,one,forty\r\nx,,,\r\nx,U2\r\n");
    std::vector<std::string> shown;
    // Nothing blocks here: the runner shows the importer, lets the file be read, imports and
    // returns the window's own result. Another dialog would be cancelled and would turn up in
    // shown.
    core::setModalRunner([&](QDialog& d) {
        shown.push_back(d.objectName().toStdString());
        if (auto* los = qobject_cast<TfrmUTIL_UULD*>(&d)) {
            los->show();
            QApplication::processEvents();
            los->btnImportClick();
            return los->modalResult();
        }
        return int(ui::mrCancel);
    });
    qvtest::prompts().expectMessage(K::Information, "Import complete. File renamed to ");
    TfrmCalyxIn calyx;
    calyx.ImportType->setCurrentIndex(6);
    // Setting the index from code does not move the focus, so the handler for leaving the list is
    // called by hand.
    calyx.ImportTypeExit();
    calyx.edtCalyxFile->setText(QString::fromStdString(folder.file("los.csv")));
    calyx.btnOkClick();
    EXPECT_EQ(shown, (std::vector<std::string>{"frmUTIL_UULD"}));
    EXPECT_EQ(folder.column("LOAN", "ACCOUNT"), (std::vector<std::string>{"U1", "U2"}));
    EXPECT_EQ(folder.column("COMMERC", "CUSTOM40"), (std::vector<std::string>{"forty", ""}));
    EXPECT_EQ(qvtest::prompts().pending(), 0u);
}

} // namespace
