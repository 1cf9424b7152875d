// The shared notepad headless: the row a caption names, loading and saving a memo of several
// blocks, codes of one account kept apart, the read-only user, F8's stamp, Print then Close, and
// the template editor that leaves NOTES.DBF alone. The three shipped report files of the
// investor and notes windows, run to PDF.
#include "records/InveNote.h"
#include "records/Notes.h"
#include "RecordsFixture.h"

#include "base/Date.h"
#include "core/FormCRpt.h"
#include "core/ReportRunner.h"
#include "core/MainCommands.h"
#include "records/Investors.h"
#include "report/Render.h"
#include "report/Report.h"
#include "ui/DbControls.h"
#include "ui/ReportPreview.h"
#include "support/PdfText.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

using rectest::K;

namespace {

// Binary mode keeps the bytes exactly as they are on disk, with no change of line ends. A file
// that cannot be opened gives an empty string.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each helper opens a fresh notepad or reads the NOTES file, so what one step saved is seen by the
// next only through the table.
class Notepad : public rectest::RecordsTest {
protected:
    // Shows the notepad under a caption, lets edit act on it, and closes it with Close.
    void use(const char* caption, const std::function<void(TfrmInveNote&)>& edit = {})
    {
        TfrmInveNote note(main.get());
        // The caption must be set before show, because it chooses the row that is loaded.
        note.setWindowTitle(QString::fromLatin1(caption));
        note.show();
        settle();
        if (edit)
            edit(note);
        // Close is what saves the note, so a test reads the table only after use has returned.
        note.OkBtn->click();
        settle();
        EXPECT_EQ(note.modalResult(), ui::mrOk);
    }
    // Reading also ends with Close, so a notepad that wrote without an edit would show up in rows.
    std::string shown(const char* caption)
    {
        std::string text;
        use(caption, [&](TfrmInveNote& n) { text = n.MemoText(); });
        return text;
    }
    // Gives the account and code of each note in file order, matched by row position.
    std::vector<std::pair<std::string, std::string>> rows() const
    {
        const auto accounts = folder.column("NOTES", "ACCOUNT");
        const auto codes = folder.column("NOTES", "CODE");
        std::vector<std::pair<std::string, std::string>> r;
        for (std::size_t i = 0; i < accounts.size(); ++i)
            r.emplace_back(accounts[i], codes[i]);
        return r;
    }
    std::string comment(const std::string& account, const std::string& code) const
    {
        const auto accounts = folder.column("NOTES", "ACCOUNT");
        const auto codes = folder.column("NOTES", "CODE");
        const auto comments = folder.column("NOTES", "COMMENT");
        for (std::size_t i = 0; i < accounts.size(); ++i)
            if (accounts[i] == account && codes[i] == code)
                return comments[i];
        return "<none>";
    }
    static void type(TfrmInveNote& n, const QString& text)
    {
        n.MemoField->setFocus();
        // Moving to the end first keeps the existing text and puts the new text after it.
        n.MemoField->moveCursor(QTextCursor::End);
        n.MemoField->insertPlainText(text);
    }
};

TEST(NoteKeys, EachCaptionNamesItsRowAndOthersNone)
{
    TData d;
    d.CurInvestor = "INV1";
    d.CurAccount = "100";
    // The investor caption takes the current investor, the borrower captions the current account.
    // Coupon notes belong to neither: their row is always COUPNOTE with code COUPNOTE.
    const struct {
        const char* caption;
        const char* account;
        const char* code;
        bool print;
    } cases[] = {
        {"Investor Notepad", "INV1", "INV_NOTE", true},   {"Borrower Notepad", "100", "NOTE", true},
        {"Borrower Web Notes", "100", "WEB", false},      {"Borrower Coupon Notes", "COUPNOTE", "COUPNOTE", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        const auto key = records::NoteKeyOf(c.caption, d);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->account, c.account);
        EXPECT_EQ(key->code, c.code);
        EXPECT_EQ(key->print, c.print);
    }
    // The first entry differs only in its small letters, so captions must match in case too.
    // Template captions give no key, which is what keeps their text out of the NOTES table.
    for (const char* other : {"investor notepad", "Edit HELOC Statement Template", "Edit Late Letter Template LATETMP1.TXT", ""})
        EXPECT_FALSE(records::NoteKeyOf(other, d)) << other;
    // The stamp starts on a new line only when there is text before it: "" gives just the date,
    // "a" gives "a", a line break and the date.
    EXPECT_EQ(records::StampDate("", "01/02/2025"), "01/02/2025: ");
    EXPECT_EQ(records::StampDate("a", "01/02/2025"), "a\n01/02/2025: ");
}

TEST_F(Notepad, ALongNoteIsWrittenReopenedAndEditedAndTwoCodesOfOneAccountStayApart)
{
    // Investor and account get the same number on purpose, so that only the code keeps their rows
    // apart.
    data->CurInvestor = "100";
    data->CurAccount = "100";
    // Empty at first; closing without typing writes nothing.
    EXPECT_EQ(shown("Investor Notepad"), "");
    EXPECT_TRUE(rows().empty());
    // A note of several memo blocks (64 bytes each).
    std::string longText;
    // The lines are 34 or 35 bytes long, 1390 in all, which takes about 22 blocks of 64 bytes.
    for (int i = 0; i < 40; ++i)
        longText += "Line " + std::to_string(i) + " of the investor's history\r\n";
    use("Investor Notepad", [&](TfrmInveNote& n) {
        EXPECT_TRUE(n.PrintBtn->isVisibleTo(&n));
        n.SetMemoText(longText);
    });
    use("Borrower Notepad", [&](TfrmInveNote& n) { type(n, QStringLiteral("borrower note")); });
    use("Borrower Web Notes", [&](TfrmInveNote& n) {
        EXPECT_FALSE(n.PrintBtn->isVisibleTo(&n));
        type(n, QStringLiteral("web"));
    });
    EXPECT_EQ(rows().size(), 3u);
    // The comparison includes the CR LF line ends, which must survive saving as they are.
    EXPECT_EQ(comment("100", "INV_NOTE"), longText);
    EXPECT_EQ(comment("100", "NOTE"), "borrower note");
    EXPECT_EQ(comment("100", "WEB"), "web");

    // Reopened, each mode shows its own row; an edit changes that row alone.
    EXPECT_EQ(shown("Borrower Notepad"), "borrower note");
    use("Investor Notepad", [&](TfrmInveNote& n) {
        EXPECT_EQ(n.MemoText(), longText);
        type(n, QStringLiteral("one more"));
    });
    // Still three rows: an edit updates the row it was loaded from and adds no second one.
    EXPECT_EQ(rows().size(), 3u);
    // The long text ends with a line break, so the addition follows directly with nothing put in
    // between.
    EXPECT_EQ(comment("100", "INV_NOTE"), longText + "one more");
    EXPECT_EQ(comment("100", "NOTE"), "borrower note");
    EXPECT_EQ(data->UseCount(data->tblNotes), 0);
}

// Covers both ways of saving: changing a row that exists, and a first note for INV2 that would
// need a new row. insertPlainText works even on a read-only editor, so it is the saving that is
// tested here.
TEST_F(Notepad, AReadOnlyUsersEditSavesNothing)
{
    folder.addRow("NOTES", {{"ACCOUNT", "INV1"}, {"CODE", "INV_NOTE"}, {"COMMENT", "kept"}});
    data->CurInvestor = "INV1";
    data->ReadOnlyUser = true;
    use("Investor Notepad", [&](TfrmInveNote& n) {
        EXPECT_EQ(n.MemoText(), "kept");
        type(n, QStringLiteral(" and changed"));
    });
    data->CurInvestor = "INV2";
    use("Investor Notepad", [&](TfrmInveNote& n) { type(n, QStringLiteral("new")); });
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(comment("INV1", "INV_NOTE"), "kept");
}

TEST_F(Notepad, F8AndTheButtonStampTheDateAtTheEnd)
{
    // Taken once, so that all the comparisons use the same text for the date.
    const std::string today = base::Date::today().toMdy();
    data->CurAccount = "100";
    use("Borrower Notepad", [&](TfrmInveNote& n) {
        QTest::keyClick(n.MemoField, Qt::Key_F8);
        EXPECT_EQ(n.MemoText(), today + ": ");
        // Typing without moving the cursor shows that the stamp leaves it at the end, ready for
        // the entry.
        QTest::keyClicks(n.MemoField, QStringLiteral("called"));
        n.StampDateButton->click();
        QTest::keyClicks(n.MemoField, QStringLiteral("paid"));
        // The second stamp finds text before it and so begins a new line, which MemoText returns
        // as CR LF.
        EXPECT_EQ(n.MemoText(), today + ": called\r\n" + today + ": paid");
    });
    EXPECT_EQ(comment("100", "NOTE"), today + ": called\r\n" + today + ": paid");
}

TEST_F(Notepad, PrintThenCloseSavesOnceAndPrintsTheNote)
{
    data->CurInvestor = "INV1";
    TfrmCRpt runner;
    frmCRpt = &runner;
    int listened = 0;
    // Counts completed posts of the notes table. Print must save the note before the report reads
    // it, and Close must then find nothing left to save, so exactly one is expected.
    const int id = data->tblNotes.addListener([&](xbase::Table&, xbase::TableEvent e, int) {
        listened += e == xbase::TableEvent::AfterPost;
    });
    use("Investor Notepad", [&](TfrmInveNote& n) {
        type(n, QStringLiteral("print me"));
        n.PrintBtn->click();
        settle();
    });
    // The listener refers to a local variable, so it is removed before that goes out of scope.
    data->tblNotes.removeListener(id);
    EXPECT_EQ(listened, 1);
    EXPECT_EQ(comment("INV1", "INV_NOTE"), "print me");
    ui::ReportPreview* preview = shownPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(preview->windowTitle().indexOf(QStringLiteral("Investor Notes")), -1);
    EXPECT_TRUE(previewShows(*preview, "print me"));
    EXPECT_TRUE(previewShows(*preview, "First Lending"));
}

TEST_F(Notepad, ATemplateCaptionEditsTheCallersTextAndLeavesTheNotesTableAlone)
{
    folder.addRow("NOTES", {{"ACCOUNT", "100"}, {"CODE", "NOTE"}, {"COMMENT", "borrower"}});
    data->CurAccount = "100";
    // Both files are compared because the memo text is kept in the FPT and the rows in the DBF.
    // The row for account 100 is there to be damaged if the editor fell back to the current
    // borrower.
    const std::string before = FileBytes(folder.file("NOTES.DBF")) + FileBytes(folder.file("NOTES.FPT"));
    std::string edited;
    {
        TfrmInveNote note(main.get());
        note.setWindowTitle(QStringLiteral("Edit HELOC Statement Template"));
        note.PrintBtn->hide();
        // For a template the caller supplies the text before show, and showing the window must not
        // replace it.
        note.SetMemoText("Dear <<NAME>>,\r\nYour draw is due.");
        note.show();
        settle();
        EXPECT_EQ(note.MemoText(), "Dear <<NAME>>,\r\nYour draw is due.");
        type(note, QStringLiteral("\nThank you."));
        note.OkBtn->click();
        settle();
        // Read after Close, while the notepad still exists: the caller gets the edited text from
        // the window, not from a table.
        edited = note.MemoText();
    }
    // The single line feed typed above comes back as CR LF, like the rest of the text.
    EXPECT_EQ(edited, "Dear <<NAME>>,\r\nYour draw is due.\r\nThank you.");
    EXPECT_EQ(FileBytes(folder.file("NOTES.DBF")) + FileBytes(folder.file("NOTES.FPT")), before);
}

// ---- the shipped report files

class ShippedReports : public rectest::RecordsTest {
protected:
    // Runs a report of the fixture folder as the runner does and returns its text as pdftotext reads it.
    std::string pdfText(const std::string& file, const std::vector<std::string>& names,
                        const std::vector<std::string>& values, std::size_t* pages = nullptr)
    {
        // Loads the report, sets its formulas, runs it to pages, writes those as a PDF and reads
        // the text back. Names and values are matched by position.
        report::Report r = report::Report::load(core::ReportFilePath(folder.path(), file));
        core::ReportRequest request;
        request.reportFile = file;
        request.formulaNames = names;
        request.formulaValues = values;
        // The formula values must be in place before run, which uses them to build the pages.
        core::ApplyReportSettings(r, request, folder.path());
        const report::PageModel m = r.run();
        if (pages)
            *pages = m.pages.size();
        // Each call writes to the same file, so the text is read before returning and the next
        // call may overwrite it.
        const std::string pdf = folder.file("out.pdf");
        report::writePdf(m, pdf);
        const std::string text = qvtest::PdfText(pdf);
        return text;
    }
};

TEST_F(ShippedReports, TheyComeWithEveryNewDataFolder)
{
    for (const char* f : {"QV_IENVP.RPT", "QV_INOTE.RPT", "QV_BNOTE.RPT"})
        EXPECT_TRUE(folder.exists(f)) << f;
    // Offered both names in a new data folder, the choice must fall on the shipped QV file.
    EXPECT_EQ(core::ChooseReportFile(folder.path(), "QV_IENVP.RPT", "QX_IENVP.RPT"), "QV_IENVP.RPT");
}

TEST_F(ShippedReports, TheEnvelopeShowsThePayToBlockAndTheReturnAddressOnlyWhenAsked)
{
    folder.setCompany({{"CO_NAME", "O'Neil Lending"}, {"CO_STREET", "5 Main St"}, {"CO_CITY", "Reno"},
                       {"CO_STATE", "NV"}});
    folder.addRow("INVESTOR", {{"INV_NUM", "INV1"}, {"PAY_TO_1", "Ann Able IRA"}, {"PAY_TO_2", "Custodian Co"},
                               {"PAY_TO_3", "1 Oak St"}, {"PAY_TO_4", "Fresno CA 93701"}});
    // A second investor shows whether the report keeps to the account it was given.
    folder.addRow("INVESTOR", {{"INV_NUM", "INV2"}, {"PAY_TO_1", "Somebody Else"}});
    xbase::Table company(folder.file("COMPANY.DBF"));
    company.open(xbase::OpenMode::ReadOnly);
    company.first();
    for (bool withReturn : {true, false}) {
        SCOPED_TRACE(withReturn);
        // The company lines are filled in both passes and only the last value changes, so leaving
        // out the return address is the work of the report itself.
        const records::Formulas f = records::EnvelopeFormulas("INV1", company, withReturn);
        const std::string text = pdfText("QV_IENVP.RPT", f.names, f.values);
        for (const char* line : {"Ann Able IRA", "Custodian Co", "1 Oak St", "Fresno CA 93701"})
            EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        EXPECT_EQ(text.find("Somebody Else"), std::string::npos);
        // One comparison covers both passes: the name must be found when the address is asked for
        // and missing when it is not.
        EXPECT_EQ(text.find("O'NEIL LENDING") != std::string::npos, withReturn) << text;
        EXPECT_EQ(text.find("RENO NV") != std::string::npos, withReturn);
    }
}

TEST_F(ShippedReports, TheNotesShowTheirRowsAndALongNoteRunsOverThePages)
{
    std::string longNote;
    // 120 lines are enough to need at least three pages. The checks for entries 1, 60 and 120
    // would notice text lost at a page break.
    for (int i = 1; i <= 120; ++i)
        longNote += "Entry " + std::to_string(i) + ": called about the payment\r\n";
    folder.addRow("NOTES", {{"ACCOUNT", "100"}, {"CODE", "INV_NOTE"}, {"COMMENT", longNote}});
    folder.addRow("NOTES", {{"ACCOUNT", "100"}, {"CODE", "NOTE"}, {"COMMENT", "Borrower asked for a statement."}});
    folder.addRow("NOTES", {{"ACCOUNT", "100"}, {"CODE", "WEB"}, {"COMMENT", "Shown on the web."}});
    folder.addRow("NOTES", {{"ACCOUNT", "200"}, {"CODE", "NOTE"}, {"COMMENT", "Another account."}});
    const std::vector<std::string> names = {"CompanyName", "ReportTitle", "Account"};
    const std::string today = base::Date::today().toMdy();

    std::size_t pages = 0;
    std::string text = pdfText("QV_INOTE.RPT", names,
                               {core::QuotedFormulaText("O'Neil Lending"), "'Investor Notes'", "'100'"}, &pages);
    EXPECT_GE(pages, 3u);
    for (const std::string& s : {std::string("O'Neil Lending"), std::string("Investor Notes"),
                                 std::string("Investor # 100"), "Printed " + today, std::string("Entry 1: called"),
                                 std::string("Entry 60: called"), std::string("Entry 120: called")})
        EXPECT_NE(text.find(s), std::string::npos) << s;
    // "statement" occurs only in the NOTE row of the same account, so the investor report must
    // select by code as well as by account.
    EXPECT_EQ(text.find("statement"), std::string::npos);

    // The borrower report prints two codes of the account, NOTE and WEB, and leaves out the
    // investor's note and the row of account 200.
    text = pdfText("QV_BNOTE.RPT", names, {"'First Lending'", "'Borrower Notes'", "'100'"});
    for (const char* s : {"First Lending", "Borrower Notes", "Account # 100", "Borrower asked for a statement.",
                          "Shown on the web."})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    EXPECT_EQ(text.find("Entry 1:"), std::string::npos);
    EXPECT_EQ(text.find("Another account."), std::string::npos);
}

} // namespace
