// The vendor editor headless: one window however often Input is chosen, standing on the current
// vendor, the tax id only for level 4 and up, and the folder button filling the image folder.
#include "trust/InpuVend.h"
#include "TrustFixture.h"

#include "core/ReportRunner.h"
#include "report/Render.h"
#include "report/Report.h"
#include "ui/DbControls.h"
#include "support/PdfText.h"

#include <QPushButton>

#include <cstdio>
#include <sys/wait.h>

using rectest::K;

namespace {

// Two vendors are enough here: AA1 comes first and has no tax id, BZ9 comes second and has one. A
// test that asks for BZ9 therefore can't pass on a window that merely stands on the first row.
class VendorEditor : public trusttest::TrustTest {
protected:
    void SetUp() override
    {
        TrustTest::SetUp();
        folder.addRow("VENDOR", {{"VEND_NUM", "AA1"}, {"VEND_NAME", "Alpha Water"}});
        folder.addRow("VENDOR", {{"VEND_NUM", "BZ9"}, {"VEND_NAME", "Bay Insurance"}, {"VEND_SSN", "123454321"}});
    }
    // Walks the main window's MDI children and keeps those whose inner widget is a vendor editor,
    // so other open windows don't disturb the count.
    std::vector<TfrmInpuVend*> editors() const
    {
        std::vector<TfrmInpuVend*> found;
        for (QMdiSubWindow* s : main->mdiArea()->subWindowList())
            if (auto* w = qobject_cast<TfrmInpuVend*>(s->widget()))
                found.push_back(w);
        return found;
    }
};

TEST_F(VendorEditor, InputOpensOneEditorOnTheCurrentVendor)
{
    // The current vendor is set before the click, because the window is expected to position
    // itself on it when it opens.
    data->CurVendor = "BZ9";
    main->InputVendorClick();
    settle();
    main->InputVendorClick();
    settle();
    ASSERT_EQ(editors().size(), 1u);
    TfrmInpuVend* w = editors().front();
    EXPECT_TRUE(data->VendorWindowOpen);
    EXPECT_EQ(w->windowTitle().toStdString(), "Input Vendor Form");
    EXPECT_EQ(w->EditVEND_NAME->text().toStdString(), "Bay Insurance");
    EXPECT_FALSE(w->EditVEND_SSN->isHidden()) << "an administrator sees the tax id";
    w->CloseBtn->click();
    settle();
    // A closed window is deleted through a DeferredDelete event, which ordinary event processing
    // may leave queued. Sending it explicitly makes sure the subwindow is gone before the list is
    // read again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editors().empty());
    EXPECT_FALSE(data->VendorWindowOpen);
    EXPECT_EQ(data->UseCount(data->tblVendors), 0);
}

TEST_F(VendorEditor, TheTaxIdIsHiddenBelowLevelFour)
{
    // Three is the highest level that must not see the id; the level is lowered before the window
    // is opened.
    data->UserLevel = 3;
    data->CurVendor = "BZ9";
    main->InputVendorClick();
    settle();
    ASSERT_EQ(editors().size(), 1u);
    EXPECT_TRUE(editors().front()->EditVEND_SSN->isHidden());
    EXPECT_TRUE(editors().front()->lblVEND_SSN->isHidden());
}

TEST_F(VendorEditor, TheListingMasksTheTaxId)
{
    // Added last, yet its number sorts between AA1 and BZ9, so the order checks at the end tell a
    // sorted listing from one in record order.
    folder.addRow("VENDOR", {{"VEND_NUM", "AB5"}, {"VEND_NAME", "Cole Repairs"}, {"VEND_SSN", "987656789"},
                             {"VEND_PSSN", "T"}, {"VEND_CTY", "Fresno"}, {"VEND_ST", "CA"}, {"VEND_ZIP", "93650"},
                             {"VEND_PH1", "555-0100"}, {"VEND_PH1D", "Main"}});
    report::Report r = report::Report::load(core::ReportFilePath(folder.path(), "QV_VLIST.RPT"));
    core::ReportRequest request;
    request.reportFile = "QV_VLIST.RPT";
    request.formulaNames = {"CO_Name"};
    // The value is a quoted literal in which a doubled quote stands for one, so 'O''Neil Lending'
    // must print as O'Neil Lending.
    request.formulaValues = {"'O''Neil Lending'"};
    core::ApplyReportSettings(r, request, folder.path());
    const std::string pdf = folder.file("vlist.pdf");
    report::writePdf(r.run(), pdf);
    const std::string text = qvtest::PdfText(pdf);
    for (const char* part : {"O'Neil Lending", "Vendor Listing", "***-**-4321", "***-**-6789 (SSN)", "Fresno, CA 93650",
                             "555-0100 Main", "Vendors listed:", "Page 1 of 1"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // The masked form keeps the last four digits, 987656789 giving ***-**-6789; the full number
    // must not appear anywhere in the text.
    EXPECT_EQ(text.find("987656789"), std::string::npos);
    EXPECT_LT(text.find("AA1"), text.find("AB5"));
    EXPECT_LT(text.find("AB5"), text.find("BZ9"));
}

} // namespace
