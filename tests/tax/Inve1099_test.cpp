// The investor 1099 dialog: the electronic run's refusals, the filing options dialog, the files
// it leaves, and the listing and forms printed from the payee routine of the file.
#include "core/Placeholders.h"
#include "tax/Filing.h"
#include "tax/Inve1099.h"
#include "tax/TaxFixture.h"
#include "tax/TaxReports.h"
#include "tax/Windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gmock/gmock.h>

using namespace taxtest;
using K = qvtest::ScriptedPrompt::Kind;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Takes the blank padding off both ends of a fixed-width field, so that a name or city line can be
// compared without counting its blanks. For "  AB " the first non-blank is at 2 and the last at 3,
// giving two characters, "AB".
std::string Trimmed(const std::string& s)
{
    const std::size_t b = s.find_first_not_of(' ');
    // A field of blanks only must be caught before substr, which throws when its start is npos.
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Electronic runs go through RunFiling. The tests for the listing and the forms build their own
// dialog, because those open a preview and need no modal answer.
class Inve1099Test : public TaxTest {
protected:
    void SetUp() override
    {
        TaxTest::SetUp();
        SetCompany();
    }
    // Runs "Electronic Filing" for a year; the filing options dialog is answered by `answer`
    // (it returns the modal result), or fails the test when it opens unasked.
    void RunFiling(const QString& year, const std::function<int(TdlgReplacement&)>& answer = {},
                   const QString& type = QStringLiteral("Net Income"))
    {
        // Cleared at the start because a test may run twice, and the second run must not inherit
        // the first one's flag.
        dialogShown = false;
        // The runner has to be in place before the click, as the options dialog opens while
        // OKBtn's handler is still running. Its return value stands for the button the user would
        // press.
        core::setModalRunner([&](QDialog& d) -> int {
            auto* r = qobject_cast<TdlgReplacement*>(&d);
            if (!r || !answer) {
                ADD_FAILURE() << "unexpected modal window";
                // Cancel lets the run unwind after the failure has been recorded.
                return ui::mrCancel;
            }
            dialogShown = true;
            return answer(*r);
        });
        TDlgInve1099 dlg;
        dlg.RptYear->setText(year);
        // Index 2 is the electronic filing; index 1 prints the forms, and the tests that leave the
        // box alone get the listing.
        dlg.cbxSelection->setCurrentIndex(2);
        dlg.cbxReportType->setCurrentText(type);
        dlg.OKBtn->click();
        result = dlg.modalResult();
        settle();
        // The runner holds references to `answer` and to locals of this call, so it must not
        // outlive it.
        core::setModalRunner(nullptr);
    }
    int result = ui::mrNone;  // the dialog's modal result after the last filing run
    std::string filePath(const std::string& name = "IRSTAX.002") const { return data->UserFolder + "/" + name; }
    // Set only when the filing options dialog opened and was answered; it stays false when the run
    // is refused earlier.
    bool dialogShown = false;
};

TEST_F(Inve1099Test, TheElectronicRunWritesTheFileIntoTheUserFolderAndPrintsTheSheet)
{
    RunFiling(QStringLiteral("2024"), [](TdlgReplacement& r) {
        EXPECT_EQ(r.windowTitle(), QStringLiteral("Investor 1099 Dialog"));
        EXPECT_EQ(r.edtFName->text(), QStringLiteral("IRSTAX.002"));
        EXPECT_EQ(r.DBEdit1->text(), QStringLiteral("AB12C"));
        EXPECT_FALSE(r.ckbxPreviousYear->isVisibleTo(&r));  // 2024 is last year on 03/15/2025
        EXPECT_THAT(r.mNote->toPlainText().toStdString(), HasSubstr("March 31"));
        EXPECT_THAT(r.mNote->toPlainText().toStdString(), HasSubstr("XML"));
        return ui::mrOk;
    });
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(result, ui::mrOk);  // a filing run closes the dialog
    const std::string file = ReadAll(filePath());
    // Six records of 750 bytes: T, A, two B, C and F, each 748 characters plus CR LF.
    ASSERT_EQ(file.size(), 4500u);
    // Records count from 1, and positions count from 1 with both ends included. The T record
    // carries the number of payees here.
    EXPECT_EQ(At(Record(file, 1), 296, 303), "00000002");
    // Record 3 is the first payee. Amounts are filed in cents without a point, so $1,607.50
    // becomes 160750, filled with zeros to 12 digits.
    EXPECT_EQ(At(Record(file, 3), 55, 66), "000000160750");
    EXPECT_EQ(P1220Check(filePath()), "");
    // The file belongs in the user folder, not beside the company data.
    EXPECT_FALSE(std::filesystem::exists(folder.file("IRSTAX.002")));
    ASSERT_NE(ShownPreview(), nullptr);
    const std::string sheet = ShownText();
    EXPECT_THAT(sheet, HasSubstr("1099-INT"));
    EXPECT_THAT(sheet, HasSubstr("00000002"));
    EXPECT_THAT(sheet, HasSubstr("IRSTAX.002"));
    EXPECT_THAT(sheet, HasSubstr(data->UserFolder));
    EXPECT_EQ(data->CurInvestor, "INV004");  // the last investor in range examined
}

TEST_F(Inve1099Test, CanadianInvestorsAreFiledAsForeignWithoutASinAndOutsideTheKRecord)
{
    // Turns on combined federal and state filing; without it there would be no K record to leave
    // the Canadians out of.
    folder.setCompany({{"IRS_CFSF", "T"}});
    // Each investor also gets a 2024 check with interest, so that there is an amount to report and
    // a B record is written.
    auto canadian = [this](const char* num, const char* name, const char* tin) {
        folder.addRow("INVESTOR", {{"INV_NUM", num}, {"INV_NAME", name}, {"REF_NAME", name}, {"INV_SSN", tin},
                                   {"INV_STREET", "200 King St W"}, {"INV_CITY", "Toronto"}, {"INV_STATE", "ON"},
                                   {"INV_ZIP", "M5V 3L9"}});
        folder.addRow("CHK_HIST", {{"INV_NUM", num}, {"ACCOUNT", "L100"}, {"CHK_DATE", "20240601"}, {"INTEREST", "250"}});
    };
    canadian("INV006", "Marie Tremblay", "046-454-286");  // a SIN
    // The blank after \xE9 ends the hex escape; a following hex digit would be read as part of it.
    canadian("INV007", "Ren\xE9 Roy", "046454286");       // nine digits: no SSN, EIN or ITIN of its form
    canadian("INV008", "Ann Moss", "123-45-6789");        // a foreign payee with an SSN keeps it
    RunFiling(QStringLiteral("2024"), [](TdlgReplacement&) { return ui::mrOk; });
    const std::string file = ReadAll(filePath());
    // T, A, five B, C, K and F: the fixture's two payees and the three added here.
    ASSERT_EQ(file.size(), 10u * 750);
    EXPECT_EQ(P1220Check(filePath()), "");
    // The TIN column covers the type digit and the nine digits together: "2" and 123456789 for an
    // SSN, ten blanks when no number is filed.
    struct Want {
        const char *account, *tin, *name;
    } want[] = {{"INV006", "          ", "MARIE TREMBLAY"}, {"INV007", "          ", "RENE ROY"},
                {"INV008", "2123456789", "ANN MOSS"}};
    // T and A are records 1 and 2 and the fixture's payees 3 and 4, so the Canadians follow in
    // account order at 5, 6 and 7.
    for (int i = 0; i < 3; ++i) {
        const std::string b = Record(file, 5 + i);
        EXPECT_EQ(At(b, 21, 26), want[i].account);
        EXPECT_EQ(At(b, 11, 20), want[i].tin) << want[i].account;
        EXPECT_EQ(At(b, 287, 287), "1") << want[i].account;
        EXPECT_EQ(Trimmed(At(b, 288, 327)), want[i].name);
        EXPECT_EQ(At(b, 368, 380), "200 KING ST W");
        // A foreign address has city, province, postal code and country in one run, over the
        // positions that hold city, state and ZIP separately for a domestic payee.
        EXPECT_EQ(Trimmed(At(b, 448, 499)), "TORONTO ON M5V 3L9 CANADA") << want[i].account;
        // A blank state code is what keeps a payee out of the K record's count.
        EXPECT_EQ(At(b, 747, 748), "  ") << want[i].account;
    }
    // The K record counts the two Californians only; the C record all five.
    EXPECT_EQ(At(Record(file, 8), 1, 9), "C00000005");
    EXPECT_EQ(At(Record(file, 9), 1, 9), "K00000002");

    // The listing marks them foreign and the SIN as missing.
    CloseShownPreviews();
    {
        TDlgInve1099 dlg;
        dlg.RptYear->setText(QStringLiteral("2024"));
        dlg.OKBtn->click();
        settle();
    }
    const std::string text = ShownText();
    EXPECT_THAT(text, HasSubstr("Foreign"));
    EXPECT_THAT(text, HasSubstr("M5V 3L9 CANADA"));
    EXPECT_THAT(text, HasSubstr("MISSING"));
    EXPECT_THAT(text, Not(HasSubstr("046-454-286")));
}

TEST_F(Inve1099Test, PriorYearDataIsOfferedCheckedAndMarksTheFile)
{
    // Gives the run a check dated in the year being filed.
    folder.addRow("CHK_HIST", {{"INV_NUM", "INV001"}, {"ACCOUNT", "L100"}, {"CHK_DATE", "20220601"}, {"INTEREST", "10"}});
    RunFiling(QStringLiteral("2022"), [](TdlgReplacement& r) {
        // The box is offered for 2022 because it lies before last year; the run for 2024 hides it.
        EXPECT_TRUE(r.ckbxPreviousYear->isVisibleTo(&r));
        EXPECT_TRUE(r.ckbxPreviousYear->isChecked());
        return ui::mrOk;
    });
    const std::string file = ReadAll(filePath());
    // The type, the year and the prior year mark "P" stand side by side at the start of the T
    // record.
    EXPECT_EQ(At(Record(file, 1), 1, 6), "T2022P");
    EXPECT_EQ(P1220Check(filePath()), "");
}

TEST_F(Inve1099Test, CancelDiscardsATypedTccAndWritesNothing)
{
    RunFiling(QStringLiteral("2024"), [](TdlgReplacement& r) {
        r.DBEdit1->setText(QStringLiteral("ZZ99Z"));
        return ui::mrCancel;
    });
    // The typed code reaches the company record only with OK, so the stored one is unchanged.
    EXPECT_EQ(folder.company("TCC"), "AB12C");
    EXPECT_FALSE(std::filesystem::exists(filePath()));

    // OK keeps the typed code and files under it.
    RunFiling(QStringLiteral("2024"), [](TdlgReplacement& r) {
        r.DBEdit1->setText(QStringLiteral("ZZ99Z"));
        return ui::mrOk;
    });
    EXPECT_EQ(folder.company("TCC"), "ZZ99Z");
    EXPECT_EQ(At(Record(ReadAll(filePath()), 1), 16, 20), "ZZ99Z");
}

TEST_F(Inve1099Test, RefusalsComeBeforeAnyDialogOrFile)
{
    struct Case {
        const char* why;
        std::function<void()> arrange;
        QString year;
        const char* message;
    } cases[] = {
        {"two-digit year", [] {}, QStringLiteral("24"), tax::kTaxYearError},
        {"level 3", [this] { data->UserLevel = 3; }, QStringLiteral("2024"), tax::kNotAuthorized},
        {"dash in the ID", [this] { folder.setCompany({{"ID", "95-3456789"}}); }, QStringLiteral("2024"),
         "Please remove dashes in your, Tax ID # in Utilities, Setup"},
        {"short ZIP", [this] { folder.setCompany({{"CO_STATE", "CA 9581"}}); }, QStringLiteral("2024"),
         "5 or 9 digits"},
        {"vendor block blank", [this] { folder.setCompany({{"IRS_VIND", "V"}}); }, QStringLiteral("2024"),
         "IRS_VNAME"},
    };
    for (const Case& c : cases) {
        // Company and level are put back before each case. Otherwise level 3, for instance, would
        // refuse the later cases too and hide what they test.
        SetCompany();
        data->UserLevel = 5;
        c.arrange();
        // Messages are let through during the run and looked up by text afterwards, since the
        // wording differs by case.
        qvtest::prompts().tolerateMessages(true);
        // No answer is passed, so a modal window opening here fails the test by itself.
        RunFiling(c.year);
        qvtest::prompts().tolerateMessages(false);
        EXPECT_TRUE(qvtest::prompts().saw(c.message)) << c.why;
        EXPECT_FALSE(dialogShown) << c.why;
        EXPECT_FALSE(std::filesystem::exists(filePath())) << c.why;
        EXPECT_EQ(ShownPreview(), nullptr) << c.why;
        // Forgets the messages, so that one from this case cannot satisfy the next case's check.
        qvtest::prompts().clear();
    }
}

TEST_F(Inve1099Test, AFileNameWithAFolderIsRefused)
{
    // Expected before the run, because the message appears while the click is being handled.
    qvtest::prompts().expectMessage(K::Error, tax::kFolderInName);
    RunFiling(QStringLiteral("2024"), [](TdlgReplacement& r) {
        // The name would lead to the parent of the user folder, which is where the check below
        // looks.
        r.edtFName->setText(QStringLiteral("../IRSTAX.002"));
        return ui::mrOk;
    });
    EXPECT_FALSE(std::filesystem::exists(data->UserFolder + "/../IRSTAX.002"));
}

TEST_F(Inve1099Test, TheListingShowsTheFileAmountsAndMasksTinsBelowLevel4)
{
    {
        TDlgInve1099 dlg;
        dlg.RptYear->setText(QStringLiteral("2024"));
        dlg.OKBtn->click();
        EXPECT_EQ(dlg.modalResult(), ui::mrNone);  // a report leaves it open
        settle();
    }
    std::string text = ShownText();
    EXPECT_THAT(text, HasSubstr("1,607.50"));
    EXPECT_THAT(text, HasSubstr("0.01"));
    EXPECT_THAT(text, HasSubstr("1,607.51"));  // the file's control total 1
    EXPECT_THAT(text, HasSubstr("123-45-6789"));
    // Carl Dunn is a payee on the gross basis only, where the file shows 50.00 for him.
    EXPECT_THAT(text, Not(HasSubstr("Carl Dunn")));
    EXPECT_THAT(text, Not(HasSubstr("BROKER")));
    EXPECT_THAT(text, HasSubstr("Net"));

    // The net listing's preview has to go before the gross one is read, or its unmasked TIN could
    // still be found. The loop walks a copy of the widget list, so deleting does not change what
    // it iterates over.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<ui::ReportPreview*>(w))
            delete w;
    // Level 3 may still print the listing, with masked TINs, although it is refused the electronic
    // run.
    data->UserLevel = 3;
    // An investor with interest but a blank TIN, so that the listing has something to mark as
    // missing.
    folder.addRow("INVESTOR", {{"INV_NUM", "INV005"}, {"INV_NAME", "No Tin"}, {"INV_SSN", ""}});
    folder.addRow("CHK_HIST", {{"INV_NUM", "INV005"}, {"ACCOUNT", "L100"}, {"CHK_DATE", "20240301"}, {"INTEREST", "7"}});
    {
        TDlgInve1099 dlg;
        dlg.RptYear->setText(QStringLiteral("2024"));
        // Index 1 is the gross report: 1,660.00 for the investor whose net amount is 1,607.50.
        dlg.cbxReportType->setCurrentIndex(1);
        dlg.OKBtn->click();
        settle();
    }
    text = ShownText();
    EXPECT_THAT(text, HasSubstr("***-**-6789"));
    EXPECT_THAT(text, Not(HasSubstr("123-45-6789")));
    EXPECT_THAT(text, HasSubstr("MISSING"));
    EXPECT_THAT(text, HasSubstr("1,660.00"));
    EXPECT_THAT(text, HasSubstr("Gross"));
}

TEST_F(Inve1099Test, TheListingNamesItsRangeAndPrintsLongNamesAndZipsWhole)
{
    folder.addRow("INVESTOR", {{"INV_NUM", "INV009"}, {"INV_NAME", "Maximilian Alexander Montgomery-Worthington III"},
                               {"INV_SSN", "123-45-6780"}, {"INV_STREET", "27 Via Lomas"},
                               {"INV_CITY", "Rancho Santa Margarita"}, {"INV_STATE", "CA"}, {"INV_ZIP", "92688-1234"}});
    folder.addRow("CHK_HIST", {{"INV_NUM", "INV009"}, {"ACCOUNT", "L100"}, {"CHK_DATE", "20240301"}, {"INTEREST", "7"}});
    // Earlier previews are closed first, so the returned text belongs to this range alone.
    auto listing = [this](const QString& from, const QString& to) {
        ClosePreviews();
        TDlgInve1099 dlg;
        dlg.RptYear->setText(QStringLiteral("2024"));
        dlg.StartInv->setCurrentText(from);
        dlg.EndInv->setCurrentText(to);
        dlg.OKBtn->click();
        settle();
        return ShownText();
    };
    // A blank start and "ZZZ" as the end mean the whole range, which the heading words as all
    // investors.
    const std::string all = listing(QString(), QStringLiteral("ZZZ"));
    EXPECT_THAT(all, HasSubstr("All investors"));
    EXPECT_THAT(all, Not(HasSubstr("and up")));
    EXPECT_THAT(all, HasSubstr("92688-1234"));
    // Looked up word by word, so the test does not depend on where a long name is broken into
    // lines.
    for (const char* word : {"Maximilian", "Montgomery-Worthington", "III", "Rancho Santa Margarita, CA"})
        EXPECT_THAT(all, HasSubstr(word)) << word;
    // The name keeps clear of the TIN column.
    EXPECT_THAT(all, ::testing::ContainsRegex("[A-Za-z]   +123-45-6780"));
    EXPECT_THAT(listing(QStringLiteral("INV001"), QStringLiteral("INV002")), HasSubstr("Investors INV001 to INV002"));
    // With a start given, the end "ZZZ" reads as open and is not printed as an investor number.
    EXPECT_THAT(listing(QStringLiteral("INV002"), QStringLiteral("ZZZ")), HasSubstr("Investors INV002 and up"));
}

TEST_F(Inve1099Test, TheFormsAreOneCopyBPerReportedInvestor)
{
    {
        TDlgInve1099 dlg;
        dlg.RptYear->setText(QStringLiteral("2024"));
        dlg.cbxSelection->setCurrentIndex(1);
        dlg.OKBtn->click();
        settle();
    }
    ui::ReportPreview* p = ShownPreview();
    ASSERT_NE(p, nullptr);
    // One page for each of the two investors with a reportable net amount.
    EXPECT_EQ(p->model().pages.size(), 2u);
    const std::string text = ShownText();
    for (const char* s : {"Form 1099-INT", "OMB No. 1545-0112", "Interest Income", "Copy B", "Acme Lending Co",
                          "953456789", "***-**-6789", "***-**-4567", "John Smith", "INV001", "$1,607.50", "$0.01"})
        EXPECT_THAT(text, HasSubstr(s)) << s;
    // The recipient's copy masks the TIN at the same user level at which the listing prints it in
    // full.
    EXPECT_THAT(text, Not(HasSubstr("123-45-6789")));
}

TEST_F(Inve1099Test, TheDialogIsRegisteredAndNoLongerAPlaceholder)
{
    // Registration must come first, as the window is then created by its class name.
    tax::RegisterWindows();
    // Created without a parent, so the unique_ptr is its owner.
    std::unique_ptr<QWidget> w(core::CreateWindowOf("TDlgInve1099", nullptr, true, {}));
    EXPECT_NE(qobject_cast<TDlgInve1099*>(w.get()), nullptr);
}

} // namespace
