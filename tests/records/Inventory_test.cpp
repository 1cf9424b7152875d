// The land inventory headless: the table made on first use, the search over every column in
// unit order, adding, the loan list's backspace and the one detail window.
#include "records/Inventory.h"
#include "RecordsFixture.h"

#include "core/UpperEdit.h"
#include "ui/DbGrid.h"
#include "ui/LookupCombo.h"

#include <QPushButton>

namespace {

// Drives the inventory search window and its detail window through clicks and key presses, then
// checks the grid and the INVENTORY file in the test folder. open() builds the window into search,
// and find() works on that member, so open() comes first. The fixture does not hold the detail
// window; it is reached through the static TfrmInventory::detail(), which is why TearDown has to
// delete it separately.
class Inventory : public rectest::RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        // Positions count from zero, so the L is the 29th of 40 characters and the other options
        // stay blank.
        std::string options(40, ' ');
        options[28] = 'L';
        folder.setCompany({{"DEF_PPP2", options}});
    }
    void TearDown() override
    {
        if (TfrmInventoryDetailLand* d = TfrmInventory::detail())
            delete d;
        search.reset();
        RecordsTest::TearDown();
    }
    void units()
    {
        records::EnsureInventoryTable(folder.path());
        // The units are added out of alphabetical order, so a sorted result cannot simply be the
        // order of the records.
        folder.addRow("INVENTORY", {{"UNIT_NUM", "PARCEL 12"}});
        folder.addRow("INVENTORY", {{"UNIT_NUM", "LOT 7"}, {"BUYER", "X12 HOLDINGS"}});
        folder.addRow("INVENTORY", {{"UNIT_NUM", "ACRE 3"}, {"ACCOUNT", "A12"}});
        folder.addRow("INVENTORY", {{"UNIT_NUM", "BLOCK 9"}, {"UNIT_CITY", "12 OAKS"}});  // not a grid column
    }
    TfrmInventory& open()
    {
        search = std::make_unique<TfrmInventory>(main.get());
        // The unique_ptr owns the window; with delete-on-close left on, Qt would free it a second
        // time.
        search->setAttribute(Qt::WA_DeleteOnClose, false);
        search->show();
        settle();
        return *search;
    }
    std::vector<std::string> find(const char* text)
    {
        search->SearchText->setText(QString::fromLatin1(text));
        search->btnTextSearch->click();
        settle();
        std::vector<std::string> shown;
        for (int r = 0; r < search->InventoryGrid->rows(); ++r)
            shown.push_back(search->InventoryGrid->cellText(r, 0));
        return shown;
    }
    std::unique_ptr<TfrmInventory> search;
};

using Units = std::vector<std::string>;

TEST_F(Inventory, TheFirstOpeningMakesTheTableWithItsTwoTags)
{
    // Data and index both go, so the file found below can only come from opening the window.
    folder.removeFile("INVENTORY.DBF");
    folder.removeFile("INVENTORY.CDX");
    TfrmInventory& w = open();
    ASSERT_TRUE(folder.exists("INVENTORY.DBF"));
    EXPECT_EQ(w.InventoryGrid->rows(), 0);
    xbase::Table t(folder.file("INVENTORY.DBF"));
    t.open(xbase::OpenMode::ReadOnly);
    EXPECT_NO_THROW(t.setIndexTag("UNIT_NUM"));
    EXPECT_NO_THROW(t.setIndexTag("ACCOUNT"));
}

TEST_F(Inventory, TheSearchLooksInEveryColumnAndListsInUnitOrder)
{
    folder.removeFile("INVENTORY.DBF");
    folder.removeFile("INVENTORY.CDX");
    units();
    open();
    // Each hit has the 12 in another column: UNIT_NUM, BUYER and ACCOUNT. BLOCK 9 has it only in
    // UNIT_CITY and stays out.
    EXPECT_EQ(find("12"), (Units{"ACRE 3", "LOT 7", "PARCEL 12"}));
    EXPECT_EQ(find(""), (Units{"ACRE 3", "BLOCK 9", "LOT 7", "PARCEL 12"}));
    EXPECT_EQ(find("NOWHERE"), Units{});
}

TEST_F(Inventory, BackspaceInTheLoanListEmptiesTheLoanAtOnce)
{
    folder.removeFile("INVENTORY.DBF");
    folder.removeFile("INVENTORY.CDX");
    units();
    TfrmInventory& w = open();
    ASSERT_EQ(find("A12"), (Units{"ACRE 3"}));
    w.InventoryGridDblClick();
    settle();
    TfrmInventoryDetailLand* d = TfrmInventory::detail();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(data->tblInventory.asString("UNIT_NUM"), "ACRE 3");
    d->ACCOUNT->setFocus();
    QTest::keyClick(d->ACCOUNT, Qt::Key_Backspace);
    // A12 was the only loan number in the file, so four blanks show that the key press alone was
    // written, without leaving the field.
    EXPECT_EQ(folder.column("INVENTORY", "ACCOUNT"), (Units{"", "", "", ""}));
}

TEST_F(Inventory, AddPostsAnEmptyUnitAndAClosedDetailWindowIsMadeAgain)
{
    folder.removeFile("INVENTORY.DBF");
    folder.removeFile("INVENTORY.CDX");
    TfrmInventory& w = open();
    w.AddBtn->click();
    settle();
    TfrmInventoryDetailLand* d = TfrmInventory::detail();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(folder.column("INVENTORY", "UNIT_NUM").size(), 1u);
    d->close();  // the window's own close box
    settle();
    // Qt holds a deferred delete back until control returns to the event loop, so it is sent by
    // hand; before that, detail() could still return the closed window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TfrmInventory::detail(), nullptr);
    w.AddBtn->click();
    settle();
    ASSERT_NE(TfrmInventory::detail(), nullptr);
    EXPECT_TRUE(TfrmInventory::detail()->isVisible());
    EXPECT_EQ(folder.column("INVENTORY", "UNIT_NUM").size(), 2u);
    // Registered before the click, because the message appears while the click is being handled.
    // The new unit has no loan number yet.
    qvtest::prompts().expectMessage(rectest::K::Warning, "You must select a loan number");
    TfrmInventory::detail()->btnLoan->click();
}

} // namespace
