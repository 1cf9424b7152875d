// The investor window and Copy Investor headless: the pages against the table layout, opening
// on the current investor, one window for every open, editing, the "SAME" pay-to rule, the tax id
// for level 4 and up, Select, the navigator, the image folder, and copying an investor.
#include "records/ActiveI.h"
#include "records/CopyInv.h"
#include "records/InveInp2.h"
#include "records/InveInp2Pages.h"
#include "records/InveNote.h"
#include "records/Investors.h"
#include "RecordsFixture.h"

#include "core/FormCRpt.h"
#include "core/Placeholders.h"
#include "core/Layouts.h"
#include "xbase/Field.h"
#include "report/Render.h"
#include "servicing/Windows.h"
#include "ui/DbControls.h"
#include "ui/DbNavigator.h"
#include "ui/ReportPreview.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cstdio>
#include <set>
#include <sys/wait.h>

using rectest::K;

namespace {

// Gives each test two investors in the table, with the main window shown and active. A test
// normally calls open, works on the window with typeAndLeave and text, ends with closeWindow, and
// reads the file through stored.
class InvestorWindow : public rectest::RecordsTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, since the lines below already use main and folder.
        RecordsTest::SetUp();
        main->show();
        // Qt reports a focus widget only inside the active window. Without this the focus checks,
        // and the edits that are finished by moving the focus, would have nothing to work with.
        QApplication::setActiveWindow(main.get());
        // INV1 has a full address and no pay-to lines, which is what the "SAME" test starts from.
        folder.addRow("INVESTOR", {{"INV_NUM", "INV1"}, {"INV_NAME", "Ann Able"}, {"INV_CO", "Able Trust"},
                                   {"INV_STREET", "1 Oak St"}, {"INV_CITY", "Fresno"}, {"INV_STATE", "CA"},
                                   {"INV_ZIP", "93701"}, {"INV_SSN", "123456789"}, {"REF_NAME", "ABLE"}});
        // INV2 fills columns of several kinds, among them a flag, a date, an amount and a web
        // password, so that the copy test compares real values and not just blanks.
        folder.addRow("INVESTOR", {{"INV_NUM", "INV2"}, {"INV_NAME", "Bob Best"}, {"REF_NAME", "BEST"},
                                   {"I_BK_NAME", "Valley Bank"}, {"I_BK_ACCT", "998877"}, {"I_BK_ABA", "121000358"},
                                   {"I_BK_TCODE", "32"}, {"WEB_PWDI", "SECRET"}, {"INACTIVE", "T"},
                                   {"DIRECT_DEP", "T"}, {"PAY_TO_1", "Bob Best IRA"}, {"Q_SENT", "20240105"},
                                   {"INVESTED", "1500.25"}, {"COMMENTS", "quarterly"}}); 
        settle();
    }

    // CurInvestor is set before the command is dispatched, because the window opens on whatever
    // investor is current then. The result is whatever frmInveInp2 points to, so tests check it
    // for null.
    TfrmInveInp2* open(const std::string& investor)
    {
        data->CurInvestor = investor;
        main->Dispatch("Investor1");
        settle();
        return frmInveInp2.data();
    }
    // Closes with the window's own button. Afterwards w points to a deleted window and must not be
    // used again.
    void closeWindow(TfrmInveInp2* w)
    {
        w->CloseBtn->click();
        settle();
        // Ordinary event processing can leave a deferred delete waiting. Sending it here destroys
        // the window now, so that a later open in the same test starts with a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QString text(TfrmInveInp2* w, const char* name)
    {
        auto* e = qobject_cast<QLineEdit*>(w->control(name));
        return e ? e->text() : QStringLiteral("<none>");
    }
    // Replaces the whole value by real key strokes and then moves the focus away, since leaving
    // the box is what completes an edit.
    void typeAndLeave(TfrmInveInp2* w, const char* name, const QString& value)
    {
        auto* e = qobject_cast<QLineEdit*>(w->control(name));
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_NE(e, nullptr) << name;
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, value);
        // The focus must go to a different box, or the edited one would never lose it. The name
        // box is the usual goal; when that is the one being edited, i_ref_name is used.
        w->control("i_inv_name") == e ? w->control("i_ref_name")->setFocus() : w->control("i_inv_name")->setFocus();
        settle();
    }
    std::string stored(const std::string& investor, const char* field) const
    {
        const auto numbers = folder.column("INVESTOR", "INV_NUM");
        const auto values = folder.column("INVESTOR", field);
        for (std::size_t i = 0; i < numbers.size(); ++i)
            if (numbers[i] == investor)
                return values[i];
        return "<none>";
    }
};

// Checks the window's field list as plain data, with no window open: a control name or table field
// used twice, a field the layout lacks, or a page that does not exist fails under that field's
// trace.
TEST(InvestorPages, EveryFieldIsOfTheInvestorTableAndEveryNameIsUnique)
{
    std::set<std::string> names, fields;
    const auto layout = xbase::parseFieldList(core::FieldList("INVESTOR.DBF"));
    for (const records::InvestorField& f : records::InvestorWindowFields()) {
        SCOPED_TRACE(f.field);
        // insert().second is false when the value is already in the set, which is how a duplicate
        // shows up.
        EXPECT_TRUE(names.insert(f.name).second);
        EXPECT_TRUE(fields.insert(f.field).second);
        bool inLayout = false;
        for (const auto& d : layout)
            inLayout = inLayout || d.name == f.field;
        EXPECT_TRUE(inLayout);
        bool onPage = false;
        // The string_view makes this compare the characters of the two page names, not their
        // addresses.
        for (const records::PageInfo& p : records::InvestorWindowPages())
            onPage = onPage || std::string_view(p.name) == f.page;
        EXPECT_TRUE(onPage);
    }
    // Pins the number of fields on the pages. Adding or dropping one in the list means changing
    // this count too.
    EXPECT_EQ(fields.size(), 40u);
}

TEST_F(InvestorWindow, OpensOnTheCurrentInvestorAndASecondOpenBringsTheSameWindowForward)
{
    TfrmInveInp2* w = open("INV2");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Edit Investor Information");
    EXPECT_TRUE(data->InvestorEditorOpen);
    EXPECT_EQ(w->EditINV_NUM->text(), "INV2");
    EXPECT_EQ(text(w, "i_inv_name"), "Bob Best");
    EXPECT_EQ(text(w, "i_i_bk_acct"), "998877");
    // The table holds only the code "32"; the combo box has to show it with its description.
    EXPECT_EQ(qobject_cast<QComboBox*>(w->control("i_i_bk_tcode"))->currentText(), "32 = Deposit - Savings");
    EXPECT_EQ(qobject_cast<QLineEdit*>(w->control("i_web_pwdi"))->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->pcInvestor->tabText(1), "Add'l Info");
    EXPECT_EQ(w->pcInvestor->currentWidget(), w->page("tsInvestorInfo"));
    EXPECT_EQ(QApplication::focusWidget(), w->control("i_inv_name"));
    EXPECT_EQ(w->control("i_pay_to_1")->toolTip(), "Type \"SAME\" to repeat above information.");

    // The window is still open here. Another current investor must not lead to a second window,
    // hence the checks for one MDI child and the same pointer.
    data->CurInvestor = "INV1";
    main->Dispatch("Investor1");
    settle();
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(frmInveInp2.data(), w);
    closeWindow(w);
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(data->InvestorEditorOpen);
    // The counts return to zero only if closing gives back each use of the two tables that the
    // window took.
    EXPECT_EQ(data->UseCount(data->tblInvestors), 0);
    EXPECT_EQ(data->UseCount(data->tblCompany), 0);
}

// Compares real positions on the screen layout, so it catches controls that are moved or swapped
// even when their contents are right.
TEST_F(InvestorWindow, TheAddressBlockReadsStreetThenCityStateAndZipEachWithItsCaption)
{
    TfrmInveInp2* w = open("INV1");
    ASSERT_NE(w, nullptr);
    // The window gets a fixed size, and settle lets the layout run, before positions are read.
    w->resize(900, 700);
    settle();
    const char* order[] = {"i_inv_street", "i_inv_city", "i_inv_state", "i_inv_zip"};
    const char* captions[] = {"Address", "City", "State", "ZIP"};
    std::vector<QRect> at;
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(order[i]);
        QWidget* c = w->control(order[i]);
        ASSERT_NE(c, nullptr);
        auto* label = w->captionOf(c);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), captions[i]);
        EXPECT_EQ(label->buddy(), c);
        // Positions are mapped to the window because controls may sit in different parents, whose
        // own coordinates could not be compared.
        at.push_back(QRect(c->mapTo(w, QPoint(0, 0)), c->size()));
        // Each caption stands to the left of its box, on its line.
        const QPoint l = label->mapTo(w, QPoint(0, 0));
        EXPECT_LT(l.x(), at.back().left());
        // The middle of the caption must be less than one box height from the middle of the box.
        // With a box 24 high centred at 100, a caption centred at 110 passes and one at 124 fails.
        EXPECT_LT(std::abs(l.y() + label->height() / 2 - at.back().center().y()), at.back().height());
    }
    EXPECT_EQ(text(w, "i_inv_street"), "1 Oak St");
    EXPECT_EQ(text(w, "i_inv_zip"), "93701");
    EXPECT_GE(at[1].top(), at[0].bottom());          // the city line below the street
    EXPECT_EQ(at[2].center().y(), at[1].center().y()); // city, state and ZIP on one line, in that order
    EXPECT_EQ(at[3].center().y(), at[1].center().y());
    EXPECT_LT(at[1].right(), at[2].left());
    EXPECT_LT(at[2].right(), at[3].left());
    // Nothing else stands between the street and the city line.
    const QPoint co = w->control("i_inv_co")->mapTo(w, QPoint(0, 0));
    EXPECT_LT(co.y(), at[0].top());
    closeWindow(w);
}

// Typing "same" in any case is enough, as the lower-case entry here shows. Lines one to three
// become name, company and street, and line four joins city, state and ZIP with blanks: "Fresno CA
// 93701".
TEST_F(InvestorWindow, AnEditIsStoredAndSameInTheFirstPayToLineRepeatsTheAddress)
{
    TfrmInveInp2* w = open("INV1");
    typeAndLeave(w, "i_email", QStringLiteral("ann@able.example"));
    typeAndLeave(w, "i_pay_to_1", QStringLiteral("same"));
    EXPECT_EQ(text(w, "i_pay_to_1"), "Ann Able");
    EXPECT_EQ(text(w, "i_pay_to_2"), "Able Trust");
    EXPECT_EQ(text(w, "i_pay_to_3"), "1 Oak St");
    EXPECT_EQ(text(w, "i_pay_to_4"), "Fresno CA 93701");
    // Another line than the first, or another word, changes nothing.
    typeAndLeave(w, "i_pay_to_2", QStringLiteral("SAME"));
    EXPECT_EQ(text(w, "i_pay_to_1"), "Ann Able");
    closeWindow(w);
    EXPECT_EQ(stored("INV1", "EMAIL"), "ann@able.example");
    EXPECT_EQ(stored("INV1", "PAY_TO_1"), "Ann Able");
    // In the second line the word has no special meaning and is stored as typed.
    EXPECT_EQ(stored("INV1", "PAY_TO_2"), "SAME");
    EXPECT_EQ(stored("INV1", "PAY_TO_4"), "Fresno CA 93701");
}

// Tries both sides of the limit: level 3 must hide the box and its caption together, level 4 must
// show both.
TEST_F(InvestorWindow, TheTaxIdIsShownFromLevelFourUp)
{
    for (int level : {3, 4}) {
        SCOPED_TRACE(level);
        // The level is set before the window opens, and each pass gets a new window because
        // closeWindow has destroyed the last.
        data->UserLevel = level;
        TfrmInveInp2* w = open("INV1");
        ASSERT_NE(w->captionOf(w->control("i_inv_ssn")), nullptr);
        // isVisibleTo asks about hiding below w only, so the answer does not depend on w itself
        // being on the screen.
        EXPECT_EQ(w->control("i_inv_ssn")->isVisibleTo(w), level >= 4);
        EXPECT_EQ(w->captionOf(w->control("i_inv_ssn"))->isVisibleTo(w), level >= 4);
        EXPECT_EQ(w->captionOf(w->control("i_inv_ssn"))->text(), "Tax ID #");
        closeWindow(w);
    }
}

TEST_F(InvestorWindow, TheNavigatorAndSelectMoveTheCurrentInvestor)
{
    TfrmInveInp2* w = open("INV1");
    // Leaves an edit in the record so that the step to the next investor has something to post.
    // The check on stored below would find the old blank if the move dropped it.
    typeAndLeave(w, "i_comments", QStringLiteral("pending"));
    w->navButtons->click(ui::NavButton::Next);
    settle();
    EXPECT_EQ(data->CurInvestor, "INV2");
    EXPECT_EQ(w->EditINV_NUM->text(), "INV2");
    EXPECT_EQ(stored("INV1", "COMMENTS"), "pending") << "posted before the move";

    // The runner stands in for the modal loop: it gets the dialog, presses its buttons and returns
    // the result, so the click on Select does not wait for a user. EXPECT is used because ASSERT
    // cannot return from a lambda that yields a value.
    core::setModalRunner([](QDialog& d) {
        auto* picker = qobject_cast<records::TPicker*>(&d);
        EXPECT_NE(picker, nullptr);
        EXPECT_TRUE(picker->AddBtn->isVisibleTo(picker));
        picker->btnSelect->click();  // the picker opens on the first investor: nothing is current
        return picker->modalResult();
    });
    w->SelectBtn->click();
    settle();
    // The navigator had moved to INV2, so finding INV1 here proves that the picker's choice was
    // taken over.
    EXPECT_EQ(data->CurInvestor, "INV1");
    EXPECT_EQ(w->EditINV_NUM->text(), "INV1");
    EXPECT_EQ(main->PanelText(3), "Investor# INV1");
    closeWindow(w);
}

TEST_F(InvestorWindow, TheImageFolderIsChosenThroughThePickerAndATooLongOneIsRefused)
{
    TfrmInveInp2* w = open("INV1");
    // Answers and expected messages are queued before the click, since the prompt comes up while
    // the click is being handled.
    qvtest::prompts().answerText(K::Folder, std::string("/srv/images/inv1"));
    w->btnChgDir->click();
    EXPECT_EQ(text(w, "i_image_name"), "/srv/images/inv1");
    // This path has 5 + 60 = 65 characters. It must be refused with a warning that names the
    // field, and the box must keep the earlier path.
    qvtest::prompts().answerText(K::Folder, "/srv/" + std::string(60, 'x'));
    qvtest::prompts().expectMessage(K::Warning, "IMAGE_NAME");
    w->btnChgDir->click();
    EXPECT_EQ(text(w, "i_image_name"), "/srv/images/inv1");
    // A file that is not there.
    qvtest::prompts().answerText(K::OpenFile, folder.file("none.jpg"));
    qvtest::prompts().expectMessage(K::Error, " Error Opening " + folder.file("none.jpg") + ". File Does Not Exist!");
    w->ViewBtn->click();
    closeWindow(w);
    EXPECT_EQ(stored("INV1", "IMAGE_NAME"), "/srv/images/inv1");
}

TEST_F(InvestorWindow, TheEnvelopeAndTheNotepadAreOfTheCurrentInvestor)
{
    // The apostrophe in the company name also puts the quoting of formula text to the test.
    folder.setCompany({{"CO_NAME", "O'Neil Lending"}, {"CO_STREET", "5 Main St"}});
    TfrmCRpt runner;
    // The tests that expect a report preview first point frmCRpt at a runner of their own.
    frmCRpt = &runner;
    TfrmInveInp2* w = open("INV2");
    typeAndLeave(w, "i_pay_to_2", QStringLiteral("Trustee"));
    qvtest::prompts().answer(K::YesNo, ui::Answer::No, "Include Return Address?");
    w->EnvelopeBtn->click();
    settle();
    EXPECT_EQ(stored("INV2", "PAY_TO_2"), "Trustee") << "settled before the report reads it";
    ui::ReportPreview* preview = shownPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_NE(preview->windowTitle().indexOf(QStringLiteral("Investor Envelope")), -1);
    EXPECT_TRUE(previewShows(*preview, "Bob Best IRA"));
    EXPECT_TRUE(previewShows(*preview, "Trustee"));
    // Searched in capitals because the envelope formulas turn the company name into upper case. It
    // must be absent, as the return address was declined above.
    EXPECT_FALSE(previewShows(*preview, "O'NEIL LENDING"));

    std::string caption;
    // The caption is kept for the check below because it decides which NOTES row the notepad works
    // on. The text is set after show, the same order the notepad's own tests use.
    core::setModalRunner([&](QDialog& d) {
        auto* note = qobject_cast<TfrmInveNote*>(&d);
        EXPECT_NE(note, nullptr);
        caption = d.windowTitle().toStdString();
        note->show();
        note->SetMemoText("investor 2 note");
        note->OkBtn->click();
        return note->modalResult();
    });
    w->InvNotesBtn->click();
    settle();
    EXPECT_EQ(caption, "Investor Notepad");
    // Comparing the whole column also proves that exactly one row was written.
    EXPECT_EQ(folder.column("NOTES", "ACCOUNT"), (std::vector<std::string>{"INV2"}));
    EXPECT_EQ(folder.column("NOTES", "CODE"), (std::vector<std::string>{"INV_NOTE"}));
    EXPECT_EQ(data->UseCount(data->tblNotes), 0);
    closeWindow(w);
}

TEST_F(InvestorWindow, TheAdjustmentWindowOpensOnce)
{
    servicing::RegisterWindows();  // the adjustment window belongs to servicing
    TfrmInveInp2* w = open("INV1");
    w->BitBtn1->click();
    settle();
    EXPECT_TRUE(data->AdjustmentEditorOpen);
    w->BitBtn1->click();
    settle();
    int adjustments = 0;
    // Each comparison counts as 0 or 1. The widget is tested first, as a sub-window may have none.
    for (QMdiSubWindow* s : main->mdiArea()->subWindowList())
        adjustments += s->widget() && core::WindowClassOf(s->widget()) == "TfrmAdjustment";
    EXPECT_EQ(adjustments, 1);
    // subWindowList returns a copy of the list, so closing windows inside the loop does not
    // disturb it.
    for (QMdiSubWindow* s : main->mdiArea()->subWindowList())
        if (core::WindowClassOf(s->widget()) == "TfrmAdjustment")
            s->close();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(data->AdjustmentEditorOpen);
    closeWindow(w);
}

// Names and values belong together by position. Text values are put in single quotes with inner
// quotes doubled, so INV'1 becomes 'INV''1'; the last value is a bare True or False.
TEST(InvestorEnvelope, FormulasAreQuotedAndTheReturnAddressIsAsked)
{
    qvtest::FixtureFolder folder;
    folder.setCompany({{"CO_NAME", "O'Neil Lending"}, {"CO_STREET", "5 Main St"}, {"CO_CITY", "Reno"},
                       {"CO_STATE", "NV"}});
    xbase::Table company(folder.file("COMPANY.DBF"));
    company.open(xbase::OpenMode::ReadOnly);
    // The table has to stand on its record before the formulas are built from it.
    company.first();
    const records::Formulas f = records::EnvelopeFormulas("INV'1", company, false);
    EXPECT_EQ(f.names, (std::vector<std::string>{"Account", "fLine1", "fLine2", "fLine3", "lInclRetAddr"}));
    EXPECT_EQ(f.values, (std::vector<std::string>{"'INV''1'", "'O''NEIL LENDING'", "'5 MAIN ST'", "'RENO NV'",
                                                  "False"}));
    EXPECT_EQ(records::EnvelopeFormulas("INV1", company, true).values.back(), "True");
}

// ---- Copy Investor

class CopyInvestor : public InvestorWindow {
protected:
    // Uses show instead of a modal run, so the test keeps control and can type and click. The
    // caller owns the dialog although main is its parent: deleting a Qt child takes it out of its
    // parent's list, so it is not deleted twice.
    std::unique_ptr<TfrmCopyInv> openCopy()
    {
        auto d = std::make_unique<TfrmCopyInv>(main.get());
        d->show();
        settle();
        return d;
    }
    // The fixture starts with two investors, so 3 means a copy was added and 2 means nothing was.
    int rows() const { return static_cast<int>(folder.column("INVESTOR", "INV_NUM").size()); }
};

TEST_F(CopyInvestor, TheNewInvestorKeepsEveryFieldOfTheSource)
{
    auto d = openCopy();
    // Key strokes in lower case show that the boxes turn input into capitals, which the next check
    // confirms.
    QTest::keyClicks(d->edtSource, QStringLiteral("inv2"));
    QTest::keyClicks(d->edtNew, QStringLiteral("inv3"));
    EXPECT_EQ(d->edtSource->text(), "INV2");
    qvtest::prompts().expectMessage(K::Information, "Investor# INV2 copied!");
    d->OKtBtn->click();
    settle();
    EXPECT_EQ(d->modalResult(), ui::mrOk);
    EXPECT_EQ(data->CurInvestor, "INV3");
    EXPECT_EQ(rows(), 3);
    for (const auto& f : xbase::parseFieldList(core::FieldList("INVESTOR.DBF"))) {
        // The number is the one column that must differ between source and copy.
        if (f.name == "INV_NUM")
            continue;
        EXPECT_EQ(stored("INV3", f.name.c_str()), stored("INV2", f.name.c_str())) << f.name;
    }
    // The layout's second INV_NAME stays as blank as the source's.
    xbase::Table t(folder.file("INVESTOR.DBF"));
    t.open(xbase::OpenMode::ReadOnly);
    int second = -1;
    // The layout has two fields called INV_NAME. fieldIndex finds one of them by name, and the
    // loop keeps the position of the other, which can only be read by index.
    for (std::size_t i = 0; i < t.fields().size(); ++i)
        if (t.fields()[i].name == "INV_NAME" && t.fieldIndex("INV_NAME") != static_cast<int>(i))
            second = static_cast<int>(i);
    // -1 would mean that no second field was found, and the checks below would then say nothing
    // about it.
    ASSERT_GT(second, 0);
    // The copy is expected as the last row of the table.
    t.last();
    EXPECT_EQ(t.asString("INV_NUM"), "INV3");
    EXPECT_EQ(t.asString("INV_NAME"), "Bob Best");
    EXPECT_EQ(t.asString(second), "");
    // The loop above would also pass if both rows had lost a value, so some are checked literally.
    // The flag entered as "T" reads back as "True".
    EXPECT_EQ(stored("INV3", "WEB_PWDI"), "SECRET");
    EXPECT_EQ(stored("INV3", "INACTIVE"), "True");
    EXPECT_EQ(stored("INV3", "I_BK_ABA"), "121000358");
}

TEST_F(CopyInvestor, RefusalsNameTheFieldAndInsertNothing)
{
    // One row for each refusal: no source, no target, an unknown source, a target already in use.
    // focusSource tells which box must get the focus so that the user can correct it.
    const struct {
        const char* source;
        const char* target;
        const char* message;
        bool focusSource;
    } cases[] = {
        {"", "INV3", "Please enter the Investor# to copy!", true},
        {"INV2", "", "Please enter the new Investor#!", false},
        {"NOPE", "INV3", "Investor# NOPE does not exists in the system!", true},
        {"INV2", "INV1", "Investor# INV1 already exists in the system!", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto d = openCopy();
        d->edtSource->setText(QString::fromLatin1(c.source));
        d->edtNew->setText(QString::fromLatin1(c.target));
        qvtest::prompts().expectMessage(K::Warning, c.message);
        d->OKtBtn->click();
        settle();
        // A refusal leaves the dialog open for another try, with the table still at its two rows.
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), c.focusSource ? d->edtSource : d->edtNew);
        EXPECT_EQ(rows(), 2);
    }
}

TEST_F(CopyInvestor, AWriteThatFailsIsShownAndLeavesNoRow)
{
    // The read-only user gets past the input checks, as both numbers are valid, and fails only at
    // the write.
    data->ReadOnlyUser = true;
    auto d = openCopy();
    d->edtSource->setText(QStringLiteral("INV1"));
    d->edtNew->setText(QStringLiteral("INV7"));
    qvtest::prompts().expectMessage(K::Error, "Investor# INV1 was not copied");
    d->OKtBtn->click();
    settle();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(rows(), 2);
    // CurInvestor was never set in this test, so it must still be empty: a failed copy may not
    // make INV7 current.
    EXPECT_TRUE(data->CurInvestor.empty());
}

TEST_F(CopyInvestor, TheSearchFillsTheSourceFromThePickerWithoutAdd)
{
    auto d = openCopy();
    core::setModalRunner([](QDialog& dlg) {
        auto* picker = qobject_cast<records::TPicker*>(&dlg);
        EXPECT_NE(picker, nullptr);
        // The same picker shows its Add button when opened by Select in the investor window; here
        // it must be hidden.
        EXPECT_FALSE(picker->AddBtn->isVisibleTo(picker));
        picker->btnSelect->click();
        return picker->modalResult();
    });
    d->sbtnSearch->click();
    EXPECT_EQ(d->edtSource->text(), "INV1");
    // Through the menu command.
    d.reset();
    // Returning mrCancel ends the dialog that the menu command runs, so nothing is copied.
    core::setModalRunner([](QDialog& dlg) {
        EXPECT_NE(qobject_cast<TfrmCopyInv*>(&dlg), nullptr);
        return int(ui::mrCancel);
    });
    main->Dispatch("CopyInvestor1");
}

} // namespace
