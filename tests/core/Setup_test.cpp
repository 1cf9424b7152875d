// The company Setup window headless on a fixture data folder: the option strings to and from
// its boxes, the pick lists, the users grid, the password boxes, the servicing bank account
// row, the sample-check picture and the debug switch file.
#include "core/CheckPicture.h"
#include "core/CompanySetup.h"
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Layouts.h"
#include "core/Main.h"
#include "core/PassDlg.h"
#include "core/PassMDlg.h"
#include "core/Placeholders.h"
#include "core/Passwords.h"
#include "core/Setup.h"
#include "servicing/AchExport.h"
#include "ui/DbControls.h"
#include "core/UpperEdit.h"
#include "core/Users.h"
#include "support/DataFolderFixture.h"
#include "support/LogonScript.h"
#include "support/ScriptedPrompt.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Window.h"
#include "xbase/Table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using K = qvtest::ScriptedPrompt::Kind;

namespace {

// The option fields are read by character position, so expected values are built by counting
// blanks: "YNY" + Blanks(27) makes a string of 30 with its flags at positions 1 to 3.
std::string Blanks(std::size_t n)
{
    return std::string(n, ' ');
}

// ---- the option strings, without the window ----------------------------------------------------

TEST(SetupOptionStrings, BoxesComeFromThePaddedStringAndGoBackAsThirtyCharacters)
{
    const auto boxes = core::AdvancedOptionBoxes("YNY");
    EXPECT_EQ(boxes[0], "Y");
    EXPECT_EQ(boxes[1], "N");
    EXPECT_EQ(boxes[2], "Y");
    // A position beyond the end of the input gives a box holding one blank, not an empty box. The
    // failure message prints i + 1 because positions in the field count from 1.
    for (std::size_t i = 3; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i], " ") << i + 1;
    EXPECT_EQ(core::AdvancedOptionString(boxes), "YNY" + Blanks(27));

    // Twelve characters load with boxes 13 to 30 blank; an empty box counts as a blank; what
    // stood beyond position 30 is not written back.
    auto twelve = core::AdvancedOptionBoxes("ABCDEFGHIJKL" + Blanks(20) + "ZZZZ");
    // Emptying box 2 must not shift what follows: a blank takes the place of B, so C stays at
    // position 3. The ZZZZ starts at position 33 (12 + 20 characters stand before it) and so drops
    // out, leaving 12 + 18 = 30 characters.
    twelve[1].clear();
    EXPECT_EQ(core::AdvancedOptionString(twelve), "A CDEFGHIJKL" + Blanks(18));
}

TEST(SetupOptionStrings, FeeFlagsKeepOnlyTheThirtyOneBoxes)
{
    // Index 34 is position 35, past the 31 boxes, so its Y has no box to live in and is lost on
    // the way back. The N at position 2 only means "not ticked" and returns as a blank, which
    // leaves one Y and 39 blanks.
    std::string withY35 = Blanks(40);
    withY35[0] = 'Y';
    withY35[1] = 'N';
    withY35[34] = 'Y';
    auto boxes = core::AprFeeBoxes(withY35);
    EXPECT_TRUE(boxes[0]);
    EXPECT_FALSE(boxes[1]);
    EXPECT_EQ(core::AprFeeString(boxes), "Y" + Blanks(39));

    std::array<bool, 31> pestOnly{};
    // The last box, index 30, must land at position 31: 30 blanks, the Y, then 9 blanks to fill
    // the width of 40.
    pestOnly[30] = true;
    EXPECT_EQ(core::AprFeeString(pestOnly), Blanks(30) + "Y" + Blanks(9));
}

TEST(SetupOptionStrings, ServicingFeeKindAndPickListValues)
{
    // Only a typed "$" is stored as such; other input, the empty box included, falls back to "%".
    struct Case {
        const char* typed;
        const char* stored;
    };
    for (const Case& c : {Case{"$", "$"}, Case{"%", "%"}, Case{"P", "%"}, Case{"", "%"}, Case{"d", "%"}})
        EXPECT_EQ(core::ServicingFeeKind(c.typed), c.stored) << c.typed;
    // The value of a pick list entry is its first character, so the leading blank of this entry is
    // its value and must not be trimmed. An empty text has no first character and stays empty.
    EXPECT_EQ(core::PickListValue(" blank for Word Perfect 5.1"), " ");
    EXPECT_EQ(core::PickListValue("R for MS WoRd 2000"), "R");
    EXPECT_EQ(core::PickListValue(""), "");
}

// ---- the window ------------------------------------------------------------------------------

class SetupWindow : public ::testing::Test {
protected:
    // The window is constructed without being handed a data module, so the module must be
    // connected to the fixture folder before a test calls open().
    void SetUp() override
    {
        qvtest::UseDataFolder(folder);
        data = std::make_unique<TData>();
        data->Connect(folder.path());
        data->UserName = "SU";
        data->UserLevel = 5;
    }
    // The window goes first because it works on the data module's tables. This also cleans up
    // after a test that a failed ASSERT ended before its close().
    void TearDown() override
    {
        w.reset();
        data.reset();
    }

    // The returned reference is valid until close(). Call close() before opening again: the new
    // window is built before the assignment destroys the old one, so otherwise two would exist for
    // a moment.
    TFrmSetup& open()
    {
        w = std::make_unique<TFrmSetup>();
        return *w;
    }
    // Ending the dialog through done() is what makes the window store its boxes, so tests check
    // the tables after this call. The window is destroyed here, and references taken from open()
    // must not be used afterwards.
    void close()
    {
        w->done(ui::mrOk);
        QApplication::processEvents();
        w.reset();
    }
    // Focus changes and work queued for the event loop do not finish inside the call that starts
    // them. The extra 40 ms lets follow-up events run before a test looks at the result.
    static void settle()
    {
        QApplication::processEvents();
        QTest::qWait(40);
    }
    // A field of every row as the engine reads it (trailing blanks cut).
    std::vector<std::string> rawColumn(const char* table, const char* field) const
    {
        // A separate read-only table is opened on the file, so the values are those on disk and
        // not what the data module holds in memory. Leading blanks survive, which lets tests check
        // at which position a flag stands.
        xbase::Table t(core::FileInFolder(folder.path(), table));
        t.open(xbase::OpenMode::ReadOnly);
        std::vector<std::string> values;
        for (t.first(); !t.eof(); t.next())
            values.push_back(t.asString(field));
        return values;
    }
    // Comparing whole files also catches a change in the header or in a field that no test reads
    // by name.
    std::string fileBytes(const char* name) const
    {
        std::ifstream in(core::FileInFolder(folder.path(), name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Replaces the company table by one whose two password fields have the old width of 8.
    void oldCompanyLayout(const std::string& master)
    {
        std::string fields = core::FieldList("COMPANY.DBF");
        for (const char* f : {"CK_PASS   ,Char,128", "DEF_ACCT  ,Char,128"}) {
            const auto at = fields.find(f);
            ASSERT_NE(at, std::string::npos);
            // The first 16 characters are the padded name, the type and both commas, so "CK_PASS
            // ,Char,128" becomes "CK_PASS   ,Char,8".
            fields.replace(at, std::string(f).size(), std::string(f).substr(0, 16) + "8");
        }
        const std::string path = core::FileInFolder(folder.path(), "COMPANY.DBF");
        xbase::createTable(path, fields);
        xbase::Table t(path);
        t.open(xbase::OpenMode::Exclusive);
        t.append();
        t.setString("DEF_ACCT", master);
        t.post();
    }
    // Every text a line edit, label, combo or grid cell of the window shows.
    std::vector<std::string> shownTexts() const
    {
        std::vector<std::string> texts;
        for (auto* e : w->findChildren<QLineEdit*>())
            texts.push_back(e->text().toStdString());
        for (auto* g : w->findChildren<ui::DbGrid*>())
            for (int r = 0; r < g->rows(); ++r)
                for (int c = 0; c < g->datasetModel()->columnCount(); ++c) {
                    // Both the painted text and the value handed to a cell editor are collected,
                    // so a password masked on screen but passed on for editing would still be
                    // found.
                    texts.push_back(g->cellText(r, c));
                    texts.push_back(g->datasetModel()->data(g->datasetModel()->index(r, c), Qt::EditRole).toString().toStdString());
                }
        return texts;
    }

    // Members are destroyed in reverse order, so the folder stands first to outlive the data
    // module and the window that use its files.
    qvtest::FixtureFolder folder;
    std::unique_ptr<TData> data;
    std::unique_ptr<TFrmSetup> w;
    qvtest::ModalScript modals;
};

TEST_F(SetupWindow, TheOptionBoxesLoadAndCloseStoresTheStringsAndTheDataModuleSeesThem)
{
    std::string ppp = Blanks(40);
    // Position 35 lies beyond the 31 fee boxes, so no box may show as ticked after loading, and
    // closing must drop this Y.
    ppp[34] = 'Y';
    folder.setCompany({{"DEF_PPP2", "YNY"}, {"DEF_PPP", ppp}, {"DEF_D_P", "P"}, {"ID", "123456789"},
                       {"ACCOUNT", "PIRN"}});
    TFrmSetup& s = open();
    EXPECT_EQ(s.TabSetup->activePage(), s.tsGeneral);
    EXPECT_EQ(s.Edit[0]->text(), "Y");
    EXPECT_EQ(s.Edit[1]->text(), "N");
    EXPECT_EQ(s.Edit[2]->text(), "Y");
    for (std::size_t i = 3; i < 30; ++i)
        EXPECT_EQ(s.Edit[i]->text(), " ") << i + 1;
    for (QCheckBox* b : s.ckbxAPR)
        EXPECT_FALSE(b->isChecked());
    // Labels, hints and captions come from the position tables.
    EXPECT_EQ(s.ckbxAPR[30]->text(), "Pest Inspection");
    EXPECT_EQ(s.Edit[16]->toolTip(), "<Y>es to collect fees before interest, etc.");
    EXPECT_EQ(s.Edit[0]->toolTip(), "<Y>es to ue Quorvane folder for Doc Prep\n(must set data source - see FAQs)");

    s.ckbxAPR[30]->setChecked(true);
    s.Edit[16]->setText(QStringLiteral("y"));
    // Edit[16] is position 17, the one OptFeesFirst reads. It is still blank here because a
    // changed box reaches the data module at closing, not while typing.
    EXPECT_EQ(data->Options.OptFeesFirst(), ' ');
    close();

    // The lower-case y is stored as a capital at position 17: 3 + 13 characters stand before it.
    EXPECT_EQ(rawColumn("COMPANY.DBF", "DEF_PPP2")[0], "YNY" + Blanks(13) + "Y");
    EXPECT_EQ(rawColumn("COMPANY.DBF", "DEF_PPP")[0], Blanks(30) + "Y");  // "Y" at 35 is gone
    EXPECT_EQ(folder.company("DEF_D_P"), "%");
    EXPECT_EQ(data->AdvancedOptions().size(), 40u);
    // The data module gives the string padded to its full width, 17 + 23 = 40, whereas the raw
    // column above ends at the last non-blank.
    EXPECT_EQ(data->AdvancedOptions(), "YNY" + Blanks(13) + "Y" + Blanks(23));
    EXPECT_EQ(data->AprFeeFlags(), Blanks(30) + "Y" + Blanks(9));
    EXPECT_EQ(data->Options.OptFeesFirst(), 'Y');
    // The company row was filled after SetUp had connected the data module, so the module must
    // have picked these values up since then.
    EXPECT_EQ(data->CompanyTaxId, "123456789");
    EXPECT_EQ(data->CompanyAccount, "PIRN");
    // A use count of zero shows that the closed window has let go of the tables it held.
    EXPECT_EQ(data->UseCount(data->tblCompany), 0);
    EXPECT_EQ(data->UseCount(data->tblUsers), 0);
    EXPECT_EQ(data->UseCount(data->tblBankTrust), 0);

    // Positions 31 to 40 of DEF_PPP2 become blank; "$" stays.
    folder.setCompany({{"DEF_PPP2", Blanks(30) + "QQQQQQQQQQ"}, {"DEF_D_P", "$"}});
    open();
    close();
    // No box was touched, yet the string is rewritten: the Q's beyond position 30 are gone, and an
    // all-blank field reads back as empty.
    EXPECT_EQ(folder.company("DEF_PPP2"), "");
    EXPECT_EQ(folder.company("DEF_D_P"), "$");
}

TEST_F(SetupWindow, WhatSetupSavesTakesEffectAtOnceForTheAchFile)
{
    // Start-up read an empty company row; the user fills it in Setup in the same run.
    folder.setCompany({{"CO_NAME", ""}, {"ID", ""}, {"TRUST_ACCT", ""}});
    // SetUp connected before the row was emptied, so the name in memory is cleared by hand to
    // match a start with an empty row.
    data->CompanyName.clear();
    TFrmSetup& s = open();
    auto* name = s.findChild<QLineEdit*>(QStringLiteral("EditCO_NAME"));
    auto* id = s.findChild<QLineEdit*>(QStringLiteral("EditID"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(id, nullptr);
    // The texts are typed key by key so that the boxes see them as user input.
    for (auto [box, text] : {std::pair{name, "First Lending"}, std::pair{id, "941234567"}}) {
        box->setFocus();
        QTest::keyClicks(box, QString::fromLatin1(text));
    }
    close();

    EXPECT_EQ(data->CompanyName, "First Lending");
    // The closed window no longer holds the bank table, so it is held here while the ACH origin is
    // read.
    HeldTable bank(*data, data->tblBankTrust);
    const servicing::AchOriginRow origin = servicing::ReadAchOrigin(*data);
    EXPECT_EQ(origin.origin.companyName, "First Lending");
    EXPECT_EQ(origin.origin.taxId, "941234567");
}

TEST_F(SetupWindow, TheTaxIdAndTheMicrFieldsRefuseAtEntryWhatTheAchFileAndTheCheckCannotUse)
{
    TFrmSetup& s = open();
    s.show();
    // Keyboard focus goes to widgets of the active window, and the checks below run when a box
    // loses focus.
    QApplication::setActiveWindow(&s);
    settle();
    auto box = [&](const char* name) {
        auto* e = s.findChild<ui::DbEdit*>(QString::fromLatin1(name));
        EXPECT_NE(e, nullptr) << name;
        return e;
    };
    // Types text into a box and leaves it by Tab.
    auto type = [&](ui::DbEdit* e, const char* text) {
        e->setFocus(Qt::TabFocusReason);
        settle();
        e->selectAll();
        QTest::keyClicks(e, QString::fromLatin1(text));
        QTest::keyClick(e, Qt::Key_Tab);
        settle();
    };

    type(box("EditID"), "94-1234567");
    EXPECT_EQ(box("EditID")->text(), "941234567") << "the dash is taken out, not shifted into the id";

    s.TabSetup->setActivePage(s.tsMicr);
    settle();
    // The message comes up while type() is leaving the box, so it has to be announced beforehand.
    // With the routing weights 3, 7, 1 the number 021000022 sums to 14 + 1 + 14 + 2 = 31, not a
    // multiple of ten; 021000021 sums to 30 and passes.
    qvtest::prompts().expectMessage(K::Error, "Bank MICR ABA#: the check digit");
    type(box("EditTR_BKIDM"), "021000022");
    EXPECT_EQ(box("EditTR_BKIDM")->text(), "021000022") << "the typed number stays to be mended";
    EXPECT_TRUE(box("EditTR_BKIDM")->hasFocus());
    type(box("EditTR_BKIDM"), "021000021");
    qvtest::prompts().expectMessage(K::Error, "Bank Code:");
    // A letter is refused in the bank code, while the dash in "12-" is accepted and stored, unlike
    // the dash in the tax id.
    type(box("EditTR_BKCODE"), "1A");
    EXPECT_EQ(box("EditTR_BKCODE")->text(), "1A");
    type(box("EditTR_BKCODE"), "12-");
    // The box of a three-character field is as wide as three characters, and says so when full.
    EXPECT_EQ(box("EditTR_BKCODE")->maxLength(), 3);
    EXPECT_LT(box("EditTR_BKCODE")->maximumWidth(), box("EditTR_BKNAME")->width());
    close();

    EXPECT_EQ(folder.company("ID"), "941234567");
    xbase::Table bank(core::FileInFolder(folder.path(), "BANKTRST.DBF"));
    bank.open(xbase::OpenMode::ReadOnly);
    // Without this flag the test would pass when no row holds the number, as the check inside the
    // loop would then never run.
    bool found = false;
    for (bank.first(); !bank.eof(); bank.next())
        if (bank.asString("TR_BKIDM") == "021000021") {
            found = true;
            EXPECT_EQ(bank.asString("TR_BKCODE"), "12-");
        }
    EXPECT_TRUE(found);
}

TEST_F(SetupWindow, APickListOffersItsTextsAndItsChoiceGivesTheFirstCharacter)
{
    // Five blanks put the D at position 6, which is Edit[5].
    folder.setCompany({{"DEF_PPP2", "     D"}});
    TFrmSetup& s = open();
    s.show();
    QApplication::setActiveWindow(&s);
    s.TabSetup->setActivePage(s.tsAdvanced);
    settle();

    s.Edit[5]->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_TRUE(s.cbxShow->isVisible());
    EXPECT_EQ(s.cbxShow->count(), 6);
    EXPECT_EQ(s.cbxShow->currentText(), "D for MS WorD 6.0 and 95");
    // The one combo box serves several edit boxes, so it must move to the row of the box that got
    // the focus. The box's position is mapped to window coordinates for the comparison.
    EXPECT_EQ(s.cbxShow->y(), s.Edit[5]->mapTo(&s, QPoint(0, 0)).y());
    s.cbxShow->hidePopup();
    s.cbxShow->setCurrentIndex(0);  // " blank for Word Perfect 5.1"
    // Moving the focus away from the list is what writes the choice into Edit[5] and hides the
    // list.
    s.Edit[0]->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_FALSE(s.cbxShow->isVisible());
    EXPECT_EQ(s.Edit[5]->text(), " ");

    // A box without a pick list offers none.
    s.Edit[4]->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_FALSE(s.cbxShow->isVisible());

    s.Edit[28]->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_TRUE(s.cbxShow->isVisible());
    s.cbxShow->hidePopup();
    s.cbxShow->setCurrentIndex(1);  // "L for Inventory Module"
    // The exit handler is called directly here, in place of a focus change.
    s.cbxShowExit();
    EXPECT_EQ(s.Edit[28]->text(), "L");
    close();
    // The D at position 6 was replaced by a blank, so the L at position 29 is the only character
    // left.
    EXPECT_EQ(rawColumn("COMPANY.DBF", "DEF_PPP2")[0], Blanks(28) + "L");
}

TEST_F(SetupWindow, OpeningMakesTheServicingAccountRowOnceAndTheMicrPageShowsIt)
{
    folder.addRow("BANKTRST", {{"TRUST_NAME", "IMPOUND"}, {"TR_BKNAME", "Other Bank"}});
    TFrmSetup& s = open();
    EXPECT_EQ(folder.column("BANKTRST", "TRUST_NAME"), (std::vector<std::string>{"IMPOUND", "SERVACCT"}));
    // The cursor is put on IMPOUND on purpose: activating the MICR page must bring it back to
    // SERVACCT by itself.
    data->tblBankTrust.first();
    s.TabSetup->setActivePage(s.tsMicr);
    EXPECT_EQ(data->tblBankTrust.asString("TRUST_NAME"), "SERVACCT");
    // The window has not been shown, so isVisible() would be false in any case; isVisibleTo()
    // tells whether the navigator would show along with the window.
    EXPECT_FALSE(s.navLookups->isVisibleTo(&s));
    s.TabSetup->setActivePage(s.tsLookups);
    EXPECT_TRUE(s.navLookups->isVisibleTo(&s));
    close();
    // A second opening finds the SERVACCT row already there and must not add another.
    open();
    close();
    EXPECT_EQ(folder.column("BANKTRST", "TRUST_NAME"), (std::vector<std::string>{"IMPOUND", "SERVACCT"}));
}

TEST_F(SetupWindow, TheAchTypeReadsWithItsMeaningAndAChoiceShowsAndStoresItsCode)
{
    folder.setCompany({{"ACH_TYPE", "PPD"}});
    TFrmSetup& s = open();
    auto* ach = s.findChild<ui::DbComboBox*>(QStringLiteral("EditACH_TYPE"));
    ASSERT_NE(ach, nullptr);
    EXPECT_EQ(ach->currentText(), "PPD = Prearranged Payment and Deposit");
    // The box shows the code with its meaning, but value() gives the bare code that belongs in the
    // field.
    EXPECT_EQ(ach->value(), "PPD");
    // The first choice starts the company row's edit, which re-reads it: the box keeps the choice.
    ach->setCurrentIndex(ach->findData(QStringLiteral("CCD")));
    EXPECT_EQ(ach->currentText(), "CCD = Corporate Credit or Debit");
    close();
    EXPECT_EQ(folder.column("COMPANY", "ACH_TYPE").at(0), "CCD");
}

TEST_F(SetupWindow, TheUsersGridAddsNoUserAndEditsOnlyThroughItsNavigator)
{
    folder.addUser("ANN", 5, "ABC");
    folder.addUser("BOB", 1, "");
    TFrmSetup& s = open();
    s.show();
    QApplication::setActiveWindow(&s);
    s.TabSetup->setActivePage(s.tsUsers);
    settle();
    ui::DbGrid* grid = s.DBGrid1;
    ASSERT_EQ(grid->rows(), 2);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Level");
    // Before Edit is clicked on the navigator, the cells must not open for editing.
    EXPECT_FALSE(grid->datasetModel()->flags(grid->datasetModel()->index(0, 0)) & Qt::ItemIsEditable);
    grid->setFocus();
    // Down and Insert are pressed on the last row, where a data grid could start a new record. The
    // row count and the Browse state show that none was begun.
    grid->setCurrentIndex(grid->datasetModel()->index(1, 0));
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Insert);
    settle();
    EXPECT_EQ(grid->rows(), 2);
    EXPECT_EQ(data->tblUsers.state(), xbase::State::Browse);

    // Editing a name: the rule for new names holds; an unchanged old name is kept as it was.
    data->tblUsers.first();
    s.navUsers->click(ui::NavButton::Edit);
    auto* model = grid->datasetModel();
    // The name is turned into capitals before it is checked, so the message shows J.DOE. The dot
    // is refused and the underscore in ann_2 is allowed; the row stays in edit after the refusal,
    // so the second setData can succeed.
    qvtest::prompts().expectMessage(K::Warning, "User Name J.DOE Is Not Allowed!");
    EXPECT_FALSE(model->setData(model->index(0, 0), QStringLiteral("j.doe"), Qt::EditRole));
    EXPECT_TRUE(model->setData(model->index(0, 0), QStringLiteral("ann_2"), Qt::EditRole));
    s.navUsers->click(ui::NavButton::Post);
    settle();

    // Letters typed into the grid become capitals.
    data->tblUsers.last();
    s.navUsers->click(ui::NavButton::Edit);
    settle();
    grid->setFocus();
    grid->setCurrentIndex(model->index(1, 0));
    // The first key opens the cell's editor and is also its first letter; the other two go to the
    // editor, which now has the focus, giving ZED.
    QTest::keyClick(grid, Qt::Key_Z);
    ASSERT_NE(QApplication::focusWidget(), grid);  // the cell's editor
    QTest::keyClicks(QApplication::focusWidget(), "ed");
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "ZED");
    QTest::keyClick(editor, Qt::Key_Return);
    settle();  // the grid stores the cell's text once the key has been handled
    s.navUsers->click(ui::NavButton::Post);
    close();
    EXPECT_EQ(folder.column("USERS", "NAME"), (std::vector<std::string>{"ANN_2", "ZED"}));
    // Changing and posting the names must leave the stored passwords as they were.
    EXPECT_EQ(folder.column("USERS", "PW"), (std::vector<std::string>{"ABC", ""}));
}

TEST_F(SetupWindow, PasswordsShowOnlyAMarkAndAWindowLeftAloneChangesNoByte)
{
    const std::string checkHash = core::PasswordHash("CHECKS");
    folder.setCompany({{"DEF_ACCT", "MASTER"}, {"CK_PASS", checkHash}});
    folder.addUser("ANN", 5, "PLAIN");
    folder.addUser("BOB", 3, "");
    {
        // BOB gets his hash straight in the file. The block closes the exclusively opened table
        // before the window needs it, and CID is added afterwards because last() must still find
        // BOB.
        xbase::Table users(core::FileInFolder(folder.path(), "USERS.DBF"));
        users.open(xbase::OpenMode::Exclusive);
        users.last();
        users.edit();
        core::SetPasswordField(users, "PW", "BOBS");
        users.post();
    }
    folder.addUser("CID", 2, "");
    const auto master = rawColumn("COMPANY.DBF", "DEF_ACCT"), check = rawColumn("COMPANY.DBF", "CK_PASS");
    const std::string usersFile = fileBytes("USERS.DBF");

    TFrmSetup& s = open();
    settle();
    EXPECT_EQ(s.EditDEF_ACCT->text(), "********");
    EXPECT_EQ(s.EditCK_PASS->text(), "********");
    ASSERT_EQ(s.DBGrid1->rows(), 3);
    // ANN's password is plain text and BOB's is a hash, yet both show the same eight stars, so
    // neither kind nor length can be told. CID has no password and shows an empty cell.
    EXPECT_EQ(s.DBGrid1->cellText(0, 2), "********");
    EXPECT_EQ(s.DBGrid1->cellText(1, 2), "********");
    EXPECT_EQ(s.DBGrid1->cellText(2, 2), "");
    for (const std::string& t : shownTexts()) {
        EXPECT_EQ(t.find("MASTER"), std::string::npos) << t;
        EXPECT_EQ(t.find("PLAIN"), std::string::npos) << t;
        EXPECT_EQ(t.find("$argon2"), std::string::npos) << t;
    }
    close();
    EXPECT_EQ(rawColumn("COMPANY.DBF", "DEF_ACCT"), master);
    EXPECT_EQ(rawColumn("COMPANY.DBF", "CK_PASS"), check);
    // Byte equality also shows that merely opening and closing does not turn ANN's plain password
    // into a hash.
    EXPECT_EQ(fileBytes("USERS.DBF"), usersFile);
}

TEST_F(SetupWindow, ATypedPasswordIsStoredAsItsHashAndAnEmptiedBoxRemovesIt)
{
    folder.setCompany({{"DEF_ACCT", "OLD"}, {"CK_PASS", "CHK"}});
    folder.addUser("ANN", 5, "");
    folder.addUser("BOB", 3, "OLD");
    folder.addUser("CID", 3, "OLD");
    TFrmSetup& s = open();
    s.show();
    QApplication::setActiveWindow(&s);
    settle();
    // Typed after the mark, the new password is what was typed.
    s.EditDEF_ACCT->setFocus();
    // The cursor is set behind the stars, so the keys follow the mark. The mark must vanish and
    // not become part of the password.
    s.EditDEF_ACCT->end(false);
    QTest::keyClicks(s.EditDEF_ACCT, "new1");
    EXPECT_EQ(s.EditDEF_ACCT->text(), "NEW1");
    s.EditCK_PASS->setFocus();
    s.EditCK_PASS->selectAll();
    QTest::keyClick(s.EditCK_PASS, Qt::Key_Delete);

    // The users grid: a typed password replaces the stored one; the cell still shows the mark.
    s.TabSetup->setActivePage(s.tsUsers);
    settle();
    data->tblUsers.first();
    s.navUsers->click(ui::NavButton::Edit);
    auto* model = s.DBGrid1->datasetModel();
    EXPECT_TRUE(model->setData(model->index(0, 2), QStringLiteral("secret"), Qt::EditRole));
    s.navUsers->click(ui::NavButton::Post);
    settle();
    EXPECT_EQ(s.DBGrid1->cellText(0, 2), "********");

    // Typed into the cell: a key that takes a star away empties it; a letter starts a new one.
    for (const auto& [row, keys] : {std::pair<int, const char*>{1, ""}, std::pair<int, const char*>{2, "x9"}}) {
        // The navigator edits the table's current record, so the table is walked to the same row
        // as the grid cell used below.
        data->tblUsers.first();
        for (int i = 0; i < row; ++i)
            data->tblUsers.next();
        s.navUsers->click(ui::NavButton::Edit);
        settle();
        s.DBGrid1->setFocus();
        s.DBGrid1->setCurrentIndex(model->index(row, 2));
        QTest::keyClick(s.DBGrid1, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        // The editor opens with the mark, not with the stored password.
        EXPECT_EQ(editor->text(), "********");
        editor->end(false);
        if (*keys)
            QTest::keyClicks(editor, keys);
        else
            QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        s.navUsers->click(ui::NavButton::Post);
        settle();
    }
    close();
    const auto pws = folder.column("USERS", "PW");
    EXPECT_EQ(pws[1], "");
    // Typed passwords are hashed in capitals, so x9 matches as X9.
    EXPECT_TRUE(core::PasswordMatches(pws[2], "X9"));

    const std::string master = folder.company("DEF_ACCT");
    EXPECT_TRUE(core::IsPasswordHash(master));
    EXPECT_TRUE(core::PasswordMatches(master, "NEW1"));
    EXPECT_EQ(folder.company("CK_PASS"), "");
    const std::string pw = folder.column("USERS", "PW")[0];
    EXPECT_TRUE(core::IsPasswordHash(pw));
    EXPECT_TRUE(core::PasswordMatches(pw, "SECRET"));

    // The master password dialog takes the new one; the check password is asked no longer.
    qvtest::typeMasterPassword(modals, "new1");
    EXPECT_TRUE(AskMasterPassword());
    // No password is scripted for this call: with CK_PASS empty it must succeed without asking.
    EXPECT_TRUE(AskCheckPrintingPassword());
}

TEST_F(SetupWindow, AnOldLayoutRefusesATypedPasswordAndKeepsItsValue)
{
    // A field of 8 characters can hold the plain text OLD but not a hash.
    oldCompanyLayout("OLD");
    TFrmSetup& s = open();
    EXPECT_EQ(s.EditDEF_ACCT->text(), "********");
    s.EditDEF_ACCT->clear();
    QTest::keyClicks(s.EditDEF_ACCT, "newer");
    // Typing raises no message; the refusal comes when the window stores its boxes, so it is
    // announced just before close().
    qvtest::prompts().expectMessage(K::Warning, "Run Utilities > Update Database first");
    close();
    EXPECT_EQ(folder.company("DEF_ACCT"), "OLD");

    // Emptying still removes it.
    TFrmSetup& again = open();
    again.EditDEF_ACCT->setFocus();
    again.EditDEF_ACCT->end(false);
    // Removing a password stores an empty value, which fits the old width, so no message is
    // expected this time.
    QTest::keyClick(again.EditDEF_ACCT, Qt::Key_Backspace);  // one star less: the box is empty
    EXPECT_EQ(again.EditDEF_ACCT->text(), "");
    close();
    EXPECT_EQ(folder.company("DEF_ACCT"), "");
}

TEST_F(SetupWindow, TheImageFolderIsChosenAndAFolderTooLongForItsFieldRefused)
{
    TFrmSetup& s = open();
    // "/srv/" has 5 characters, so with 55 more the path is exactly 60 long and just fits. The "x"
    // added below makes it 61.
    const std::string fits = "/srv/" + std::string(55, 'i');
    qvtest::prompts().answerText(K::Folder, fits, "Change Directory");
    s.setfolderClick();
    qvtest::prompts().answerText(K::Folder, fits + "x", "Change Directory");
    qvtest::prompts().expectMessage(K::Warning, "holds at most 60");
    s.setfolderClick();
    close();
    // The refused second choice must leave the first one in place.
    EXPECT_EQ(folder.company("IMG_DIR"), fits);
}

TEST_F(SetupWindow, TheHelpButtonShowsTheSampleCheckBesideStreetAddressAndAClickElsewhereHidesIt)
{
    std::string error;
    const QImage picture = core::SampleCheckImage(&error);
    ASSERT_FALSE(picture.isNull()) << error;
    EXPECT_EQ(picture.size(), QSize(620, 280));

    TFrmSetup& s = open();
    s.show();
    QApplication::setActiveWindow(&s);
    s.TabSetup->setActivePage(s.tsMicr);
    settle();
    ASSERT_TRUE(s.frmCheckPicture);
    EXPECT_FALSE(s.frmCheckPicture->isVisible());
    EXPECT_EQ(s.frmCheckPicture->lblRouting->text(), "Bank Routing No.");
    EXPECT_EQ(s.frmCheckPicture->lblAccount->text(), "Bank Account No.");
    EXPECT_EQ(s.frmCheckPicture->lblCheck->text(), "Check No.");
    EXPECT_FALSE(s.frmCheckPicture->Image1->pixmap().isNull());

    s.SpeedButton1->click();
    settle();
    ASSERT_TRUE(s.frmCheckPicture->isVisible());
    // The picture appears 25 pixels right of and below the label's top left corner, in screen
    // coordinates because it is a window of its own.
    EXPECT_EQ(s.frmCheckPicture->pos(), s.mapToGlobal(s.lblStreetAddress->mapTo(&s, QPoint(0, 0)) + QPoint(25, 25)));
    // The picture is made active first, because it hides when it loses activation; activating the
    // Setup window then stands for the click elsewhere.
    QApplication::setActiveWindow(s.frmCheckPicture);
    settle();
    QApplication::setActiveWindow(&s);
    settle();
    EXPECT_FALSE(s.frmCheckPicture->isVisible());
    close();
}

TEST_F(SetupWindow, TheDebugButtonMakesTheSwitchFileOrSaysItCannot)
{
    TFrmSetup& s = open();
    s.debug_button->click();
    EXPECT_TRUE(folder.exists("debug.txt"));
    EXPECT_TRUE(data->DebugMode());
    s.debug_button->click();  // there already: nothing to do
    close();

    // A switch file that cannot be written: its name leads into a folder that does not exist.
    folder.removeFile("debug.txt");
    // A link with a missing target looks like an absent file when its existence is tested, so the
    // button tries to create it and fails. This does not depend on file permissions.
    std::filesystem::create_symlink(folder.path() + "/no-such-folder/debug.txt", folder.file("debug.txt"));
    TFrmSetup& again = open();
    qvtest::prompts().expectMessage(K::Error, "Unexpected error have occured during file creation");
    again.debug_button->click();
    close();
}

TEST_F(SetupWindow, UtilitiesSetupOpensTheWindowNotAPlaceholder)
{
    EXPECT_FALSE(core::IsPlaceholderClass("TFrmSetup"));
    // The window gets no parent, so the test owns it and must destroy it.
    std::unique_ptr<QWidget> created(core::CreateWindowOf("TFrmSetup", nullptr, true, {}, nullptr));
    EXPECT_NE(qobject_cast<TFrmSetup*>(created.get()), nullptr);
    EXPECT_EQ(created->windowTitle(), "Company Setup");
    created.reset();
    // The window was destroyed without being closed through done(), and the company table must be
    // released in that case too.
    EXPECT_EQ(data->UseCount(data->tblCompany), 0);
}

} // namespace
