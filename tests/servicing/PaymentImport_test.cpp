// The payment import: a lockbox file read into the work table, the batch check with each of its
// refusals, the posting worked by hand, a run stopped part-way by a loan held elsewhere, and the
// whole road from the menu to the retired file.
#include "servicing/ACHImport.h"
#include "servicing/Breakdown.h"
#include "servicing/PaymentRows.h"
#include "servicing/PaymentDistribution.h"
#include "core/SwitchFiles.h"
#include "servicing/PaymentImport.h"
#include "servicing/PaymentPosting.h"

#include "ServicingFixture.h"
#include "core/BackupForm.h"
#include "documents/CalyxIn.h"
#include "documents/Windows.h"
#include "support/OtherProgram.h"
#include "ui/DbGrid.h"
#include "xbase/Table.h"

#include "core/DataMod.h"
#include "core/ReportRunner.h"
#include "core/UserNames.h"
#include "report/Render.h"
#include "report/Report.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

#include <map>

namespace {

using servtest::K;
using qvtest::FieldValues;

// The first name in the header line is the lockbox type, so it also chooses the layout. This
// layout brings only the received amount, and the posting has to work out interest and principal
// from the loan itself.
const char* kPlainHeader = "LOCKBOX,ACCOUNT,AMT_REC,CHK_NUM,DATE_REC,COMMENTS\r\n";
// Here the file brings its own payment number, part number and distribution buckets. Seventeen
// columns are named, so a data row needs sixteen commas even where most of its values are blank.
const char* kExtHeader = "EXT1,ACCOUNT,AMT_REC,CHK_NUM,DATE_REC,COMMENTS,PMT_NUM,PMT_NUM_2,INT_PAID_2,PAST_BAL,"
                         "INTEREST,PRINCIPAL,LATE_FEES,OTHER_B,OTHER_I,IMPOUND,PAST_DUE\r\n";

class PaymentImportTest : public servtest::ServicingTest {
protected:
    void SetUp() override
    {
        ServicingTest::SetUp();
        startFolder = QDir::currentPath();
        // The tests let the boxes come up and look at them afterwards through saw() and records().
        // Each clear() below is followed by this call again, except in the test that expects the
        // run to raise no box at all.
        qvtest::prompts().tolerateMessages();
        // IMP_VENDOR has to name the vendor row added next, because an impound is booked for that
        // vendor.
        folder.setCompany({{"IMP_VENDOR", "IMPV"}, {"IMP_ACCT", "IMPOUNDS"}, {"DEF_GRACE", "10"}});
        folder.addRow("VENDOR", {{"VEND_NUM", "IMPV"}, {"VEND_NAME", "County Tax"}});
        // These four loans are alike, and only 1001 gets investors here. A test that wants entries
        // in CHK_FILE for another account must add its own SHARE rows.
        for (const char* account : {"1001", "1002", "1003", "1004"})
            addLoan(account, {});
        // The two shares cover the whole loan: 60,000 and 40,000 make 100,000, and 0.6 and 0.4
        // make 1. They also carry a service fee of 1 %, so a test can tell a payment split without
        // the fee from one split with it.
        for (auto [inv, amount, fraction] : {std::tuple{"A1", "60000", "0.6"}, std::tuple{"B2", "40000", "0.4"}})
            folder.addRow("SHARE", {{"ACCOUNT", "1001"}, {"INV_NUM", inv}, {"AMT_INVEST", amount},
                                    {"PRCT_SHARE", fraction}, {"SRVC_D_P", "%"}, {"SRVC_FEE", "1"},
                                    {"DATE_IN", "20231201"}});
        // A modal dialog would wait for a user, so each one is answered with OK at once. Tests
        // that must act inside a dialog put their own runner in place of this one.
        core::setModalRunner([](QDialog&) { return int(ui::mrOk); });
    }

    void TearDown() override
    {
        ServicingTest::TearDown();
        // The window makes the data folder current on closing; it goes away with the fixture.
        QDir::setCurrent(startFolder);
    }
    QString startFolder;

    // A monthly amortized loan: 100,000.00 at 12 %, payment 1,028.61, first payment 02/01/2024.
    void addLoan(const std::string& account, const FieldValues& extra)
    {
        // The account is part of the last name, so that a borrower such as "Ann Lee1001" can be
        // found on a printed page without being taken for another.
        folder.addRow("BORROWER", {{"ACCOUNT", account}, {"F_NAME", "Ann"}, {"L_NAME", "Lee" + account}});
        // Most figures worked by hand below rest on these values. One month's interest is
        // 100,000.00 x 12 % / 12 = 1,000.00, so the payment of 1,028.61 leaves 28.61 for
        // principal. Changing a default here changes the expected results across the tests.
        FieldValues loan = {{"ACCOUNT", account},       {"LOANAMT", "100000"},    {"REM_BAL", "100000"},
                            {"RATE", "12"},             {"PAYMENT", "1028.61"},   {"TYPE_LOAN", "A"},
                            {"PER_PERIOD", "Monthly"},  {"DATE_FUND", "20231201"}, {"DATE_PMT_1", "20240201"},
                            {"LOAN_STAT", "C"},         {"PIPESTAT", "S"}};
        // A field named in extra replaces the default of the same name, and any other field is
        // appended, so no default appears twice in the row. For example, TYPE_LOAN "D" overwrites
        // "A", while DRE_IMP_MO is added at the end.
        for (const auto& e : extra) {
            bool replaced = false;
            for (auto& f : loan)
                if (f.first == e.first) {
                    f.second = e.second;
                    replaced = true;
                }
            if (!replaced)
                loan.push_back(e);
        }
        folder.addRow("LOAN", loan);
    }

    // The file goes into the data folder and an earlier one of the same name is overwritten. Tests
    // that open several files in turn under the default name depend on that.
    std::string writeCsv(const std::string& text, const std::string& name = "lockbox.csv")
    {
        folder.writeFile(name, text);
        return folder.file(name);
    }

    std::unique_ptr<TfrmACHIMPORT> open(const std::string& csv)
    {
        auto w = std::make_unique<TfrmACHIMPORT>();
        // The window reads the file while it is being shown, so the name must be set before
        // show(). When open() returns, the work table is filled or the refusal has been raised.
        w->ImportFileName = writeCsv(csv);
        w->show();
        settle();
        return w;
    }

    // Every payment row of an account, field by field.
    std::map<std::string, std::string> payment(const std::string& account, std::size_t index = 0) const
    {
        std::map<std::string, std::string> out;
        for (const char* f : {"AMT_REC", "AMT_DUE", "INTEREST", "PRINCIPAL", "INT_OWED", "PRINC_OWED", "OTHER_OWED",
                              "PAST_DUE", "PAST_CODE", "LOAN_STAT", "NEW_BAL", "OLD_BAL", "OTHER_VAMT", "PMT_NUM",
                              "POSTED", "LAST_REC", "COMMENTS", "DATE_DUE", "NEXT_DUE", "HOLD_DATE", "BANK_NUM"}) {
            const auto v = columnOf("SERVFILE", account, f);
            out[f] = index < v.size() ? v[index] : std::string("<none>");
        }
        return out;
    }
    std::size_t payments(const std::string& account) const { return columnOf("SERVFILE", account, "ACCOUNT").size(); }
    std::vector<std::string> entries(const std::string& account, const char* f) const
    {
        // These are the investors' entries of the account, one value for each entry, so the order
        // and the number of investors are checked together with the values.
        return columnOf("CHK_FILE", account, f);
    }
};

// A blank field counts as zero, so a test need not care whether a zero was written or left empty.
// Comparing doubles exactly works here because "28.61" read from the table and 28.61 in the test
// come from the same decimal text.
double Num(const std::string& s)
{
    return s.empty() ? 0.0 : std::stod(s);
}

std::vector<double> nums(const std::vector<std::string>& v)
{
    std::vector<double> out;
    for (const auto& s : v)
        out.push_back(Num(s));
    return out;
}

// ---- reading ------------------------------------------------------------------------------

TEST_F(PaymentImportTest, TheFirstHeaderChoosesTheLayoutAndAccountsAreUpperCased)
{
    {
        // The account ab1 has no loan. Reading does not look accounts up; that is left to the
        // batch check when the import starts.
        auto w = open(std::string(kExtHeader) + "EXT1,ab1,10,,,,1,0,,,10,0,0,0,0,0,0\r\n");
        EXPECT_EQ(w->LockboxType(), "EXT1");
        EXPECT_EQ(w->TempTable.fields().size(), 18u);
        EXPECT_EQ(w->TempTable.asString("C1"), "AB1");
        EXPECT_EQ(w->lblRecordsCount->text(), "Total Records: 1");
        w->close();
    }
    auto w = open(std::string(kPlainHeader) + "L,ab1,10,77,03/01/2024,hi\r\nL,1002,5,,,\r\n");
    EXPECT_EQ(w->LockboxType(), "LOCKBOX");
    // The work table has more fields than the file has columns: six columns are named, and ten
    // fields are made. A field's C number is the column's place in the header counted from zero,
    // so C1 is ACCOUNT and C3 is CHK_NUM.
    ASSERT_EQ(w->TempTable.fields().size(), 10u);
    EXPECT_EQ(w->TempTable.fields()[0].width, 10);
    EXPECT_EQ(w->TempTable.fields()[1].width, 100);
    EXPECT_EQ(w->TempTable.asString("C1"), "AB1");
    EXPECT_EQ(w->TempTable.asString("C3"), "77");
    EXPECT_EQ(w->lblRecordsCount->text(), "Total Records: 2");
    EXPECT_TRUE(w->btnImport->isEnabled());
    // The grid leaves out the first column, which only holds the lockbox type, so grid column 4
    // shows the header's sixth name. That is also why column 5 is the first one hidden.
    EXPECT_EQ(w->DBGrid1->model()->headerData(4, Qt::Horizontal).toString(), "COMMENTS");
    // The file's columns share the grid's width; columns past the file's fill no grid column.
    EXPECT_FALSE(w->DBGrid1->isColumnHidden(4));
    EXPECT_TRUE(w->DBGrid1->isColumnHidden(5));
    EXPECT_GT(w->DBGrid1->columnWidth(0), 0);
    EXPECT_EQ(w->DBGrid1->columnWidth(0), w->DBGrid1->columnWidth(4));
}

TEST_F(PaymentImportTest, BackupShowsItsButtonsAndTheWorkTableComesBack)
{
    auto w = open(std::string(kPlainHeader) + "L,1001,5,,,\r\n");
    bool buttons = false;
    // The runner holds this test's locals by reference and may only be called while they live. It
    // answers Cancel for every dialog, so the test is about what the window does around the backup
    // and not about a backup being made.
    core::setModalRunner([&](QDialog& d) {
        if (auto* b = qobject_cast<TfrmBackup*>(&d)) {
            // The dialog is never shown here, so isVisible() would be false for both buttons.
            // isHidden() tells whether a button was itself hidden, which is the question.
            buttons = !b->ContinueBtn->isHidden() && !b->CancelBtn->isHidden();
            w->TempTable.close();  // as a backup that closes every table of the folder
        }
        return int(ui::mrCancel);
    });
    w->btnBackupClick();
    EXPECT_TRUE(buttons);
    // The click handler has to reopen the work table after the dialog ends, since the window's
    // rows would otherwise be gone. Reading C1 also shows that the table stands on a row again.
    ASSERT_TRUE(w->TempTable.isOpen());
    EXPECT_EQ(w->TempTable.asString("C1"), "1001");
}

TEST_F(PaymentImportTest, AFileThatGivesNoRowsOrNoColumnsImportsNothing)
{
    {
        // A header without rows is still a valid layout, so this is reported as an empty import,
        // with the count shown and the button off, and not as a bad file.
        auto w = open(kPlainHeader);
        EXPECT_TRUE(qvtest::prompts().saw("No data imported!"));
        EXPECT_FALSE(w->btnImport->isEnabled());
        EXPECT_EQ(w->lblRecordsCount->text(), "Total Records: 0");
        w->close();
    }
    qvtest::prompts().clear();
    qvtest::prompts().tolerateMessages();
    {
        // One column holds only the lockbox type and leaves nothing to import, so the file is
        // refused for its format although it has a data row.
        auto w = open("LOCKBOX\r\nX\r\n");
        EXPECT_TRUE(qvtest::prompts().saw("Incorrect formatted file. File contains no fields to import."));
        w->close();
    }
    qvtest::prompts().clear();
    qvtest::prompts().tolerateMessages();
    // An unclosed quote is refused with its row.
    auto w = open(std::string(kPlainHeader) + "L,1001,\"5,,,\r\n");
    // The reader counts lines of the file, so the header is row 1 and the first payment is row 2.
    // The batch check counts differently: its "Row 1" is the first row of the work table.
    EXPECT_TRUE(qvtest::prompts().saw("row 2"));
    EXPECT_FALSE(w->TempTable.isOpen());
}

// ---- the batch check ----------------------------------------------------------------------

struct Refusal {
    // Only used to name the case in a failure's output.
    const char* what;
    std::string csv;
    // This is compared with the whole text of the box, so a change of wording in the check has to
    // be made here too.
    const char* message;
};

TEST_F(PaymentImportTest, ARefusedBatchNamesItsFirstFailingRowAndWritesNothing)
{
    // Each of these two loans breaks one rule only, so the message shows which rule refused it:
    // 2001 has a type the import does not take, and 2002 has the status that the check reads as
    // paid off.
    addLoan("2001", {{"TYPE_LOAN", "D"}});
    addLoan("2002", {{"PIPESTAT", "P"}});
    // This payment is what the last two cases run into. In their messages the number is written
    // with its part after a dot, so payment 3 part 0 becomes "3.0"; number 3 is refused as present
    // and number 2 as older.
    folder.addRow("SERVFILE", {{"ACCOUNT", "1002"}, {"PMT_NUM", "3"}, {"PMT_NUM_2", "0"}, {"NEW_BAL", "99000"}});
    const std::string ext = kExtHeader;
    // Where a case has several rows, the good ones come first, which shows that the check goes on
    // past them and names the failing one. The unbalanced row has 400 interest, 499 principal and
    // 100 impound, which is 999 against 1,000 received. The two rows with a wrong payment number
    // do balance, so that only the number can refuse them.
    const std::vector<Refusal> cases = {
        {"a column the layout reads is missing", "LOCKBOX,ACCOUNT,AMT_REC,DATE_REC,COMMENTS\r\nL,1001,5,,\r\n",
         "Cannot find field name CHK_NUM in import file!"},
        {"an account not on file", std::string(kPlainHeader) + "L,1001,5,,,\r\nL,9999,5,,,\r\n",
         "Loan # 9999 does not exist. Change the Account Number or Delete from import table."},
        {"a loan type the import does not take", std::string(kPlainHeader) + "L,2001,5,,,\r\n",
         "Cannot import payment for loan #2001. Only amortized and interest only loans are allowed."},
        {"a paid-off loan", std::string(kPlainHeader) + "L,2002,5,,,\r\n",
         "Cannot import payment for loan #2002. The loan is paid off."},
        {"two payments of one account, not adjacent",
         std::string(kPlainHeader) + "L,1001,5,,,\r\nL,1003,5,,,\r\nL,1001,6,,,\r\n",
         "Found multiple payments for account # 1001. Only 1 payment per loan per batch is allowed."},
        {"an amount that is no number", std::string(kPlainHeader) + "L,1001,5,,,\r\nL,1003,12x,,,\r\n",
         "Row 2, column AMT_REC: \"12x\" is not an amount. Correct it or delete the row from the import table."},
        {"a date that is no date", std::string(kPlainHeader) + "L,1001,5,,13/45/2024,\r\n",
         "Row 1, column DATE_REC: \"13/45/2024\" is not a date. Correct it or delete the row from the import "
         "table."},
        {"buckets that miss the amount", ext + "EXT1,1001,1000,,,,1,0,,,400,499,,,,100,\r\n",
         "Payment # 1 part 0 under account # 1001 is not balanced.\r\nReceived amount is not equal to distribution "
         "buckets.\r\nCheck your import file."},
        {"a payment already on file", ext + "EXT1,1002,1000,,,,3,0,,,1000,0,,,,,\r\n",
         "Payment # 3.0 is already added under account # 1002"},
        {"a payment number before the account's newest", ext + "EXT1,1002,1000,,,,2,0,,,1000,0,,,,,\r\n",
         "Payment # 2.0 under account # 1002 is not after the account's last payment # 3.0."},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = open(c.csv);
        // The snapshot is taken after the window has opened, because opening writes the CSV and
        // the work table into the same folder. What differs later can then only come from the
        // import click.
        const auto before = qvtest::FolderFiles(folder.path());
        qvtest::prompts().clear();
        qvtest::prompts().tolerateMessages();
        w->btnImportClick();
        ASSERT_FALSE(qvtest::prompts().records().empty());
        EXPECT_EQ(qvtest::prompts().records().front().text, c.message);
        // One box means that the check stops at its first failure and does not go on to list the
        // others.
        EXPECT_EQ(qvtest::prompts().records().size(), 1u);
        EXPECT_EQ(qvtest::FolderFiles(folder.path()), before);
        // The window must stay open with its rows, since the messages ask the user to correct or
        // delete a row there.
        EXPECT_TRUE(w->isVisible());
        w->close();
    }
}

TEST_F(PaymentImportTest, RowsWithoutAccountAreSkippedAndABalancedExtendedRowPasses)
{
    // The first row has "junk" as its amount and still passes, so a row without an account is
    // skipped before its amount is looked at. The second row balances: 400 interest, 500 principal
    // and 100 impound make the 1,000 received.
    const std::string csv = std::string(kExtHeader) + "EXT1,,junk,,,,,,,,,,,,,,\r\n" +
                            "EXT1,1001,1000,,,,1,0,02/01/2024,,400,500,,,,100,\r\n";
    auto w = open(csv);
    // The check returns the refusal's text, or no value when the batch may be posted, so false is
    // the good answer here.
    EXPECT_FALSE(servicing::CheckPaymentBatch(*data, w->TempTable, w->ImportColumns(), w->LockboxType()));
    // Spaces around the account are ignored in the comparison. A blank account never counts as a
    // repeat, or a second row without an account would refuse the batch.
    EXPECT_TRUE(servicing::AccountAlreadyInBatch({"1001"}, " 1001 "));
    EXPECT_FALSE(servicing::AccountAlreadyInBatch({"1001"}, "  "));
    EXPECT_FALSE(servicing::AccountAlreadyInBatch({"1001"}, "1002"));
}

// A batch naming a good part of the loans reads BORROWER and LOAN once instead of seeking each
// account: it must refuse and accept exactly as the seeking check does. Rows without an account
// (skipped by the check) make the batch large enough for the single read.
TEST_F(PaymentImportTest, ALargeBatchIsCheckedAsASmallOne)
{
    addLoan("2001", {{"TYPE_LOAN", "D"}});
    addLoan("2002", {{"PIPESTAT", "P"}});
    // Account 2003 has a borrower and no loan, and 2004 has a loan and no borrower. Either half
    // missing must refuse the payment, so the single read may not settle for finding the account
    // in one table.
    folder.addRow("BORROWER", {{"ACCOUNT", "2003"}, {"L_NAME", "NoLoan"}});
    folder.addRow("LOAN", {{"ACCOUNT", "2004"}, {"TYPE_LOAN", "A"}});
    // Two loan rows of one account: the first in record order answers, as a key search finds it.
    addLoan("2005", {{"PIPESTAT", "P"}});
    // This second row would pass by itself. The batch is refused only if the paid-off row added
    // before it is the one that answers.
    addLoan("2005", {});
    // The first row of this account is deleted: the live one answers.
    addLoan("2006", {{"TYPE_LOAN", "D"}});
    // Were the deleted row of type D still counted, this account would be refused; it is expected
    // to pass on the strength of this row.
    addLoan("2006", {});
    {
        // The block closes the table again before the checks below open the same file.
        xbase::Table loan(folder.file("LOAN.DBF"));
        loan.open();
        for (loan.first(); !loan.eof(); loan.next())
            if (loan.asString("ACCOUNT") == "2006") {
                loan.deleteRecord();
                // Stopping at the first match matters, because going on would delete the second
                // row as well and leave the account without a loan.
                break;
            }
    }
    struct Case {
        const char* what;
        std::string rows;
        bool refused;
    };
    // The last case has an account that begins with 1001, so a lookup satisfied with a matching
    // beginning would accept it. Both ways of checking must compare the account as a whole.
    const std::vector<Case> cases = {
        {"every account good", "L,1001,5,,,\r\nL,2006,5,,,\r\nL,1002,5,,,\r\n", false},
        {"an account not on file", "L,1001,5,,,\r\nL,9999,5,,,\r\n", true},
        {"a borrower without a loan", "L,2003,5,,,\r\n", true},
        {"a loan without a borrower", "L,2004,5,,,\r\n", true},
        {"a loan type the import does not take", "L,2001,5,,,\r\n", true},
        {"a paid-off loan", "L,2002,5,,,\r\n", true},
        {"the first of two loan rows paid off", "L,2005,5,,,\r\n", true},
        {"one account twice", "L,1001,5,,,\r\nL,1003,5,,,\r\nL,1001,6,,,\r\n", true},
        {"an account longer than the field", "L,10010000000,5,,,\r\n", true},
    };
    const std::string work = folder.file("BATCH.DBF");
    // This goes the way of the window without opening one: the file is read into a work table, and
    // the headers and type found there are handed to the check. Every call rewrites both the CSV
    // and the work table, so the calls are independent of each other.
    auto check = [&](const std::string& rows) {
        const servicing::PaymentFileReading r = servicing::ReadPaymentFile(writeCsv(kPlainHeader + rows), work);
        EXPECT_TRUE(r.read);
        xbase::Table t(work);
        t.open();
        return servicing::CheckPaymentBatch(*data, t, r.header.headers, r.header.lockboxType);
    };
    // The hundred rows stand before the case's own rows and move them down. The texts can still be
    // compared, because the refusals in these cases name an account and not a row number.
    std::string skipped;
    for (int i = 0; i < 100; ++i)
        skipped += "L,,5,,,\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto small = check(c.rows);
        EXPECT_EQ(small.has_value(), c.refused) << small.value_or("");
        // Comparing the texts, and not just whether there was a refusal, shows that both ways also
        // refuse for the same reason.
        EXPECT_EQ(check(skipped + c.rows), small);
    }
}

// ---- posting --------------------------------------------------------------------------------

TEST_F(PaymentImportTest, PlainPaymentsWorkedByHand)
{
    // With the balloon date on the first due date, the first payment owes 1,000 interest and the
    // whole 100,000, which is why 101,000 is paid below. Loan 3002 differs from it only in having
    // no balloon date.
    addLoan("3001", {{"TYPE_LOAN", "I"}, {"PAYMENT", "1000"}, {"BALLON_DAY", "20240201"}});
    addLoan("3002", {{"TYPE_LOAN", "I"}, {"PAYMENT", "1000"}});
    // Each row stands for one way a plain payment can turn out: paid in full, short, over the
    // amount due without a receipt date, interest-only at the balloon, and interest-only without
    // one.
    auto w = open(std::string(kPlainHeader) + "L,1001,1028.61,501,03/05/2024,\r\n" +
                  "L,1002,500,502,03/05/2024,note\r\n" + "L,1003,1100,,,\r\n" + "L,3001,101000,,03/05/2024,\r\n" +
                  "L,3002,1000,,03/05/2024,\r\n");
    w->btnImportClick();
    const auto main = payment("1001");
    // The month's interest of 1,000.00 is taken first. The remaining 28.61 of the 1,028.61 goes to
    // principal and brings the balance from 100,000.00 down to 99,971.39.
    EXPECT_EQ(Num(main.at("INTEREST")), 1000.00);
    EXPECT_EQ(Num(main.at("PRINCIPAL")), 28.61);
    EXPECT_EQ(Num(main.at("NEW_BAL")), 99971.39);
    EXPECT_EQ(main.at("PAST_CODE"), "");
    EXPECT_EQ(Num(main.at("PAST_DUE")), 0);
    // This is the status of the payment row, which is separate from the status of the loan. The
    // loan's own field stays "C", as checked further down.
    EXPECT_EQ(main.at("LOAN_STAT"), "I");
    EXPECT_EQ(main.at("PMT_NUM"), "1");
    // Without an earlier payment, the due date is the loan's first payment date, and the next one
    // follows a month later. The receipt date of 03/05/2024 does not move either of them.
    EXPECT_EQ(main.at("DATE_DUE"), "02/01/2024");
    EXPECT_EQ(main.at("NEXT_DUE"), "03/01/2024");
    // Ten days after the receipt on 03/05/2024.
    EXPECT_EQ(main.at("HOLD_DATE"), "03/15/2024");
    // The file's comment was blank, so a fixed word is filled in. A comment that the file does
    // give is kept, as the next loan's "note" shows.
    EXPECT_EQ(main.at("COMMENTS"), "Imported");
    EXPECT_EQ(main.at("BANK_NUM"), "501");
    EXPECT_EQ(main.at("POSTED"), "True");
    EXPECT_EQ(Num(field("LOAN", "1001", "REM_BAL")), 99971.39);
    EXPECT_EQ(field("LOAN", "1001", "NEXT_PMT"), "03/01/2024");
    // The import leaves the loan's status and writes no unapplied or audit row.
    EXPECT_EQ(field("LOAN", "1001", "LOAN_STAT"), "C");
    EXPECT_EQ(field("LOAN", "1002", "LOAN_STAT"), "C");
    EXPECT_TRUE(folder.column("UNAPPLI", "ACCOUNT").empty());
    EXPECT_TRUE(folder.column("TAUD", "ACCOUNT").empty());

    // Only 500 came in and interest is served first, so it takes everything. That leaves 500 of
    // interest and 28.61 of principal owed, together 528.61.
    const auto short_ = payment("1002");
    EXPECT_EQ(Num(short_.at("INTEREST")), 500);
    EXPECT_EQ(Num(short_.at("INT_OWED")), 500);
    EXPECT_EQ(Num(short_.at("PRINCIPAL")), 0);
    EXPECT_EQ(Num(short_.at("PRINC_OWED")), 28.61);
    EXPECT_EQ(short_.at("PAST_CODE"), "INT");
    EXPECT_EQ(short_.at("LOAN_STAT"), "P");
    EXPECT_EQ(Num(short_.at("OTHER_OWED")), 528.61);
    EXPECT_EQ(Num(short_.at("PAST_DUE")), 528.61);
    EXPECT_EQ(short_.at("COMMENTS"), "note");

    EXPECT_EQ(Num(payment("1003").at("PRINCIPAL")), 100.00);  // the excess goes to principal
    EXPECT_EQ(Num(payment("1003").at("PAST_DUE")), 0);
    // Interest-only at its balloon date: the balance is due with the payment.
    EXPECT_EQ(Num(payment("3001").at("PRINCIPAL")), 100000);
    EXPECT_EQ(Num(payment("3001").at("NEW_BAL")), 0);
    // Without a balloon date it never is.
    EXPECT_EQ(Num(payment("3002").at("PRINCIPAL")), 0);
    EXPECT_EQ(payment("3002").at("PAST_CODE"), "");
    EXPECT_EQ(Num(payment("3002").at("NEW_BAL")), 100000);

    // The next imported payment of the short loan owes what it left.
    auto again = open(std::string(kPlainHeader) + "L,1002,1028.61,,04/05/2024,\r\n");
    again->btnImportClick();
    // The new payment owes its own 1,028.61 plus the 528.61 left by the one before, which makes
    // 1,557.22.
    EXPECT_EQ(Num(payment("1002", 1).at("AMT_DUE")), 1557.22);
    // The row before keeps its mark until the payment window's repair.
    EXPECT_EQ(payment("1002", 0).at("LAST_REC"), "True");
    EXPECT_EQ(payment("1002", 1).at("LAST_REC"), "True");
}

TEST_F(PaymentImportTest, TheMainRoadPaymentGivesEachInvestorTheWindowsSplitWithoutFee)
{
    auto w = open(std::string(kPlainHeader) + "L,1001,1028.61,,03/05/2024,\r\n");
    w->btnImportClick();
    EXPECT_EQ(entries("1001", "INV_NUM"), (std::vector<std::string>{"A1", "B2"}));
    EXPECT_EQ(nums(entries("1001", "INTEREST")), (std::vector<double>{600, 400}));
    // The 28.61 of principal divides into 17.166 and 11.444, rounded to 17.17 and 11.44. The
    // rounded parts still add up to 28.61, so no cent has to be moved.
    EXPECT_EQ(nums(entries("1001", "PRINCIPAL")), (std::vector<double>{17.17, 11.44}));
    // The shares do carry a fee of 1 %, so the zeros show that the import withholds none. The two
    // totals therefore add up to the full 1,028.61.
    EXPECT_EQ(nums(entries("1001", "SRVC_FEE")), (std::vector<double>{0, 0}));
    EXPECT_EQ(nums(entries("1001", "TOTAL_CHK")), (std::vector<double>{617.17, 411.44}));

    // The window's split of the same payment row: the same interest and principal.
    xbase::Table sf(folder.file("SERVFILE.DBF")), loan(folder.file("LOAN.DBF")), share(folder.file("SHARE.DBF"));
    sf.open();
    loan.open();
    share.open();
    // The import above wrote the only payment in this folder, so the first row is the one wanted.
    sf.first();
    // The empty loop leaves the table standing on the loan for ReadDistLoan. It does not test for
    // the end of the file, so the loan must exist.
    for (loan.first(); loan.asString("ACCOUNT") != "1001"; loan.next()) {
    }
    servicing::DistPayment p = servicing::ReadDistPayment(sf);
    // One year's fee of 1 % on 100,000.00 is 1,000.00, and a month of it is 83.33. Giving it to
    // the window's split makes the comparison meaningful, because interest and principal must
    // agree with the import although only one side takes a fee.
    p.SRVC_FEE = base::Currency::parse("83.33");
    p.SRVC_OWED = p.SRVC_FEE;
    std::vector<servicing::DistShare> shares;
    for (share.first(); !share.eof(); share.next())
        shares.push_back(servicing::ReadDistShare(share));
    servicing::DistContext c;
    c.period = {base::Date::fromYmd(2024, 1, 1), base::Date::fromYmd(2024, 2, 1), 30, 36000};
    const servicing::DistLoan dl = servicing::ReadDistLoan(loan);
    const auto split = servicing::SplitToInvestors(p, dl, shares, servicing::BorrowerFiguresOf(p, dl, c), c);
    ASSERT_EQ(split.entries.size(), 2u);
    EXPECT_EQ(split.entries[0].INTEREST.toString(2), "600.00");
    EXPECT_EQ(split.entries[0].PRINCIPAL.toString(2), "17.17");
    EXPECT_EQ(split.entries[1].PRINCIPAL.toString(2), "11.44");
    EXPECT_FALSE(split.entries[0].SRVC_FEE.isZero());
}

// The newest row of the account gives the carried values and the mark, wherever the mark stood:
// a stray mark on an older row goes, the newest row gets it, and the new payment follows the newest.
TEST_F(PaymentImportTest, TheNewestRowGivesTheCarriedValuesAndTakesTheMarkFromAnOlderRow)
{
    // The rows are set up against each other on purpose: the mark is on payment 1, while payment 2
    // is newer and has none. A row of another account lies between them, so the newest row must be
    // found by account and not by being next to the older one.
    folder.addRow("SERVFILE", {{"ACCOUNT", "1001"}, {"PMT_NUM", "1"}, {"NEW_BAL", "99800"},
                               {"NEXT_DUE", "20240201"}, {"LAST_REC", "T"}});
    folder.addRow("SERVFILE", {{"ACCOUNT", "1002"}, {"PMT_NUM", "7"}, {"NEW_BAL", "50000"}, {"LAST_REC", "T"}});
    folder.addRow("SERVFILE", {{"ACCOUNT", "1001"}, {"PMT_NUM", "2"}, {"NEW_BAL", "99600"},
                               {"NEXT_DUE", "20240301"}, {"LAST_REC", "F"}});
    auto w = open(std::string(kPlainHeader) + "L,1001,1028.61,,03/05/2024,\r\n");
    w->btnImportClick();
    ASSERT_EQ(payments("1001"), 3u);
    EXPECT_EQ(payment("1001", 0).at("LAST_REC"), "False");
    EXPECT_EQ(payment("1001", 1).at("LAST_REC"), "True");
    const auto added = payment("1001", 2);
    // All three values follow from payment 2: the number after it, its balance and its next due
    // date. Had the marked row been used, they would be 2, 99,800 and 02/01/2024.
    EXPECT_EQ(added.at("PMT_NUM"), "3");
    EXPECT_EQ(Num(added.at("OLD_BAL")), 99600);
    EXPECT_EQ(added.at("DATE_DUE"), "03/01/2024");
    EXPECT_EQ(added.at("LAST_REC"), "True");
    EXPECT_EQ(payment("1002").at("LAST_REC"), "True");  // another account's row is left alone
}

TEST_F(PaymentImportTest, ACreditSpentThenMoneyLeftOverAddsUpToTheAmountReceived)
{
    // A negative PAST_DUE is money the borrower has to his credit. With the 900 received, 1,100 is
    // available for the 1,028.61 due.
    folder.addRow("SERVFILE", {{"ACCOUNT", "1001"}, {"PMT_NUM", "1"}, {"NEW_BAL", "100000"},
                               {"NEXT_DUE", "20240301"}, {"PAST_DUE", "-200"}, {"LAST_REC", "T"}});
    auto w = open(std::string(kPlainHeader) + "L,1001,900,,03/05/2024,\r\n");
    w->btnImportClick();
    const auto row = payment("1001", 1);
    EXPECT_EQ(row.at("PMT_NUM"), "2");
    EXPECT_EQ(Num(row.at("INTEREST")), 1000);
    EXPECT_EQ(Num(row.at("PRINCIPAL")), 28.61);
    EXPECT_EQ(row.at("PAST_CODE"), "PAY");
    // 200.00 of credit and 900.00 received paid 1,028.61; 71.39 stays a credit.
    EXPECT_EQ(Num(row.at("PAST_DUE")), -71.39);
    // The total is worked back from what the posted row holds: 1,000.00 and 28.61 paid, 71.39 kept
    // as a credit, less the 200.00 that was there before, makes the 900.00 received. If the row
    // lost or counted twice any part of the credit, this would not come out.
    servicing::BreakdownRow b;
    b.INTEREST = base::Currency::parse(row.at("INTEREST"));
    b.PRINCIPAL = base::Currency::parse(row.at("PRINCIPAL"));
    b.OTHER_OWED = base::Currency::parse(row.at("OTHER_OWED"));
    b.PAST_CODE = row.at("PAST_CODE");
    b.LOAN_STAT = row.at("LOAN_STAT");
    EXPECT_EQ(servicing::PaymentTotal(b, base::Currency::parse("-200")).toString(2), "900.00");
}

TEST_F(PaymentImportTest, AnImpoundGoesToTheTrustAccountAndAZeroPaymentIsNotDistributed)
{
    // The monthly impound is due on top of the normal payment: 1,000.00 interest, 28.61 principal
    // and 200.00 impound make the 1,228.61 paid.
    addLoan("4001", {{"DRE_IMP_MO", "200"}});
    data->CompanyAccount = "KESTRAVIN";  // whose window deposits name a cash-back bonus
    auto w = open(std::string(kPlainHeader) + "L,4001,1228.61,,03/05/2024,\r\nL,1001,0,,03/05/2024,\r\n");
    w->btnImportClick();
    EXPECT_EQ(Num(payment("4001").at("OTHER_VAMT")), 200);
    EXPECT_EQ(Num(payment("4001").at("PRINCIPAL")), 28.61);
    // The description has to stay the plain one even with the company account set above, since an
    // imported deposit does not take the wording of the window's deposits.
    EXPECT_EQ(columnOf("TRUST1", "4001", "DESC"), (std::vector<std::string>{"Monthly Impounds"}));
    EXPECT_EQ(Num(field("TRUST1", "4001", "DEP_AMOUNT")), 200);
    // A payment of nothing is still posted as a row, with the whole 1,028.61 past due. There is no
    // money to hand out, so no investor gets an entry although this loan has two.
    const auto zero = payment("1001");
    EXPECT_EQ(zero.at("PAST_CODE"), "DUE");
    EXPECT_EQ(Num(zero.at("PAST_DUE")), 1028.61);
    EXPECT_EQ(zero.at("POSTED"), "True");
    EXPECT_TRUE(entries("1001", "INV_NUM").empty());
    EXPECT_TRUE(qvtest::prompts().saw(servicing::MsgZeroReceived));
}

TEST_F(PaymentImportTest, SharesLeavingAndJoiningInThePeriodEarnTheirDays)
{
    // Fee period 01/01/2024 to 02/01/2024.
    const std::vector<FieldValues> shares = {
        {{"INV_NUM", "A1"}, {"AMT_INVEST", "50000"}, {"DATE_IN", "20231201"}, {"DATE_OUT", "20240116"}},
        {{"INV_NUM", "B2"}, {"AMT_INVEST", "25000"}, {"DATE_IN", "20231201"}, {"DATE_OUT", "20231215"}},
        {{"INV_NUM", "C3"}, {"AMT_INVEST", "50000"}, {"DATE_IN", "20240116"}},
    };
    // Each share is copied, so that the fields common to all three can be appended without
    // touching the table above.
    for (FieldValues s : shares) {
        s.push_back({"ACCOUNT", "1004"});
        s.push_back({"PRCT_SHARE", "0.5"});
        folder.addRow("SHARE", s);
    }
    auto w = open(std::string(kPlainHeader) + "L,1004,1028.61,,03/05/2024,\r\n");
    w->btnImportClick();
    // B2 left on 12/15/2023, before the period began, and earns no days, so it gets no entry at
    // all instead of one with zero amounts.
    EXPECT_EQ(entries("1004", "INV_NUM"), (std::vector<std::string>{"A1", "C3"}));
    // A quarter of the payment each: 15 of 30 days on half the loan.
    EXPECT_EQ(Num(entries("1004", "INTEREST").front()), 250);
    // 7.1525 of principal each, 14.31 together: the odd cent goes to the lower investor number.
    EXPECT_EQ(nums(entries("1004", "PRINCIPAL")), (std::vector<double>{7.16, 7.15}));
    // What no share took lands on the last entry's interest, with the funding warning.
    EXPECT_TRUE(qvtest::prompts().saw("WARNING: Loan may not be fully distributed to investors."));
    // The two shares took 500.00 of interest and 14.31 of principal, together 514.31 of the
    // 1,028.61. The other 514.30 is added to the 250.00 of C3, which ends at 764.30, so the
    // entries always account for the whole payment.
    EXPECT_EQ(Num(entries("1004", "INTEREST").back()), 250 + 1028.61 - 514.31);
}

TEST_F(PaymentImportTest, ExtendedRowsTakeTheirBucketsAndNumbersFromTheFile)
{
    setOptions({{17, 'Y'}});  // fees first
    // The buckets of the first row are 1,000 interest, 20 principal and 50 late fee, which make
    // the 1,070 received. The amount would have covered the full principal of 28.61, but the
    // file's own division is kept.
    auto w = open(std::string(kExtHeader) + "EXT1,1001,1070,,03/05/2024,,1,0,02/01/2024,,1000,20,50,,,,\r\n" +
                  "EXT1,1002,1028.61,,03/05/2024,,1,0,02/01/2024,,1000,28.61,,,,,\r\n");
    w->btnImportClick();
    const auto first = payment("1001");
    EXPECT_EQ(Num(first.at("INTEREST")), 1000);
    EXPECT_EQ(Num(first.at("PRINCIPAL")), 20);
    EXPECT_EQ(Num(first.at("PRINC_OWED")), 8.61);  // the principal the file gave fell short of its due
    EXPECT_EQ(Num(columnOf("SERVFILE", "1001", "LATE_FEES").front()), 50);
    EXPECT_EQ(first.at("PAST_CODE"), "PRN");
    EXPECT_EQ(first.at("LOAN_STAT"), "P");
    // The second row's blank late fee column gives no late fee.
    EXPECT_EQ(Num(columnOf("SERVFILE", "1002", "LATE_FEES").front()), 0);
    EXPECT_EQ(Num(payment("1002").at("PRINCIPAL")), 28.61);
}

struct PeriodCase {
    const char* pipeStat;
    const char* perPeriod;
    int pmtNum;
    // The paid-to date is what the rule is given; the start and end are what it should return.
    base::Date paidTo, start, end;
};

TEST(PaymentImportRules, TheFeePeriodEndsAtTheInterestPaidToDate)
{
    using base::Date;
    const Date fund = Date::fromYmd(2023, 12, 1);
    // A quarter back from 05/31/2024 would be 02/31, so the start falls on the last day of
    // February, the 29th in 2024. "Bi Monthly" gives a period that starts and ends on the same
    // day. Payment number 0 is the odd-days payment and is the only case that uses the funding
    // date.
    const std::vector<PeriodCase> cases = {
        {"S", "Monthly", 1, Date::fromYmd(2024, 2, 1), Date::fromYmd(2024, 1, 1), Date::fromYmd(2024, 2, 1)},
        {"S", "Quarterly", 1, Date::fromYmd(2024, 5, 31), Date::fromYmd(2024, 2, 29), Date::fromYmd(2024, 5, 31)},
        {"S", "Bi Monthly", 1, Date::fromYmd(2024, 2, 1), Date::fromYmd(2024, 2, 1), Date::fromYmd(2024, 2, 1)},
        // Paid in advance: the period starts at the paid-to date; the odd-days payment runs from funding.
        {"D", "Monthly", 2, Date::fromYmd(2024, 1, 15), Date::fromYmd(2024, 1, 15), Date::fromYmd(2024, 2, 15)},
        {"D", "Monthly", 0, Date::fromYmd(2024, 2, 1), fund, Date::fromYmd(2024, 2, 1)},
    };
    for (const PeriodCase& c : cases) {
        const servicing::FeePeriod p = servicing::ImportFeePeriod(c.pipeStat, c.perPeriod, c.pmtNum, c.paidTo, fund);
        EXPECT_EQ(p.start, c.start) << c.pipeStat << " " << c.perPeriod << " " << c.pmtNum;
        EXPECT_EQ(p.end, c.end) << c.pipeStat << " " << c.perPeriod << " " << c.pmtNum;
    }
}

TEST(PaymentImportRules, OnlyAnInterestOnlyLoanAtItsBalloonOwesItsBalance)
{
    using base::Currency;
    using base::Date;
    const Currency pay = Currency::parse("1000"), bal = Currency::parse("100000");
    const Date paid = Date::fromYmd(2024, 2, 1);
    // The balloon date is given before the paid-to date. The balance is owed when the balloon
    // falls on or before the paid-to date: 1,000 becomes 101,000 on the day itself and when the
    // balloon was a day earlier, and stays 1,000 when it is a day later. A missing date never
    // counts as reached.
    EXPECT_EQ(servicing::ImportPaymentDue("I", pay, bal, paid, paid), pay + bal);
    EXPECT_EQ(servicing::ImportPaymentDue("I", pay, bal, paid.addDays(-1), paid), pay + bal);
    EXPECT_EQ(servicing::ImportPaymentDue("I", pay, bal, paid.addDays(1), paid), pay);
    EXPECT_EQ(servicing::ImportPaymentDue("I", pay, bal, Date(), paid), pay);
    EXPECT_EQ(servicing::ImportPaymentDue("A", pay, bal, paid, paid), pay);
}

// The posting step of the import breaks a payment down as the payment window does, whatever the
// loan's type: the interest of the types that count days (D) or the days between receipts (T)
// runs from the funding for the first payment and from the row before for the next, not from
// this payment's own due date or from no date at all. (The batch check admits only I, A and M;
// the others reach this step only from callers that post directly, as the demo folder does.)
// Each loan: 100,000.00 at 12 %, payment 1,100.00, funded 12/01/2023, first due 01/01/2024.
TEST_F(PaymentImportTest, ThePostingStepBreaksDownEveryLoanTypeAsTheWindowDoes)
{
    using base::Currency;
    using base::Date;
    struct Case {
        const char* account;
        const char* type;
        // The figures differ between the types because the funding was on 12/01/2023 and the first
        // due date is 01/01/2024. A day-counting loan that started from any other date would miss
        // its figure.
        const char* interest1;  // the first payment's interest, by hand
    } cases[] = {
        {"6001", "A", "1000.00"},
        {"6002", "I", "1000.00"},
        {"6003", "5", "1013.89"},  // the month at 365/360
        {"6004", "D", "1033.33"},  // 31 days of December at 1,000.00 / 30
        {"6005", "T", "1000.00"},  // 30 days (30/360) from funding to the receipt on 01/01/2024
    };
    for (const Case& c : cases)
        addLoan(c.account, {{"TYPE_LOAN", c.type}, {"PAYMENT", "1100"}, {"DATE_PMT_1", "20240101"}});
    // The posting step works on the shared tables and no import window is open here to get them
    // ready, so the test acquires them itself. The order matters: a table has to be acquired
    // before its index is chosen below.
    for (xbase::Table* t : {&data->tblCompany, &data->tblBorrowers, &data->tblLoans, &data->tblShare,
                            &data->tblServFile, &data->tblChkFile, &data->tblTrust1, &data->tblVendors,
                            &data->tblInvestors, &data->tblBankTrust, &data->tblIFund, &data->tblUnApplied,
                            &data->tblTaud, &data->tblProperties})
        data->AcquireTable(*t);
    for (auto [t, tag] : {std::pair{&data->tblBorrowers, "ACCOUNT"}, {&data->tblLoans, "ACCOUNT"},
                          {&data->tblServFile, "ACCOUNT"}, {&data->tblShare, "ACCOUNT"},
                          {&data->tblChkFile, "INV_NUM"}})
        data->SetIndexName(*t, tag);
    const Date received[2] = {Date::fromYmd(2024, 1, 1), Date::fromYmd(2024, 2, 1)};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("type ") + c.type);
        // What the window's breakdown gives for the same row, in the window's state.
        servicing::PaymentWindowState window;
        window.AddingPayment = true;
        // Before the first payment there is no earlier row, so both dates start at the funding.
        // The type that counts from due dates and the one that counts from receipts both find
        // their beginning here.
        window.PreviousDueDate = window.PreviousReceiptDate = Date::fromYmd(2023, 12, 1);
        window.NewDueDate = Date::fromYmd(2024, 1, 1);
        window.PriorBalance = Currency::parse("100000");
        for (int month = 0; month < 2; ++month) {
            servicing::ImportRow row;
            row.ACCOUNT = c.account;
            row.AMT_REC = Currency::parse("1100");
            row.DATE_REC = received[month];
            servicing::PostImportedPayment(*data, row, false);
            // The tables are opened anew after each posting, so that the comparison uses what was
            // really written and not a copy from before.
            xbase::Table sf(folder.file("SERVFILE.DBF")), loan(folder.file("LOAN.DBF"));
            sf.open(xbase::OpenMode::ReadOnly);
            loan.open(xbase::OpenMode::ReadOnly);
            // Rows are added at the end, so the last one met for the account is the payment just
            // posted. At least one must exist, or the table would be sent to record 0.
            std::uint32_t newest = 0;
            for (sf.first(); !sf.eof(); sf.next())
                if (sf.asString("ACCOUNT") == c.account)
                    newest = sf.recNo();
            sf.go(newest);
            for (loan.first(); loan.asString("ACCOUNT") != c.account; loan.next()) {
            }
            servicing::BreakdownRow asTyped = servicing::ReadBreakdownRow(sf);
            // The stored row already carries the status that the posting gave it. It is set back
            // to the loan's own "C", so the window's breakdown starts from a row as it stands
            // before any breakdown.
            asTyped.LOAN_STAT = "C";
            const servicing::BreakdownResult w =
                servicing::BreakDownPayment(asTyped, window, servicing::ReadBreakdownLoan(loan), {},
                                            [](Currency) { return true; }, {});
            EXPECT_EQ(sf.asCurrency("INTEREST"), w.row.INTEREST) << "payment " << month + 1;
            EXPECT_EQ(sf.asCurrency("PRINCIPAL"), w.row.PRINCIPAL) << "payment " << month + 1;
            // With no fees or impound on these loans, interest and principal must use up the 1,100
            // exactly. This catches a wrong split even if the posting and the window were wrong in
            // the same way.
            EXPECT_EQ(sf.asCurrency("INTEREST") + sf.asCurrency("PRINCIPAL"), row.AMT_REC) << "payment " << month + 1;
            // Only the first payment has a figure worked by hand. The second depends on the first
            // one's row and is compared with the window's breakdown alone.
            if (month == 0) {
                EXPECT_EQ(sf.asCurrency("INTEREST").toString(2), c.interest1);
            }
            // The window's next payment starts from this row.
            window.PriorRow = servicing::ReadPriorRow(sf);
            // The state is moved on only after the comparison, and from the row as posted. In the
            // second month the interest therefore runs from 01/01/2024, and no longer from the
            // funding date.
            window.PriorBalance = sf.asCurrency("NEW_BAL");
            window.PreviousReceiptDate = sf.asDate("DATE_REC");
            window.PreviousDueDate = sf.asDate("DATE_DUE");
            window.NewDueDate = sf.asDate("NEXT_DUE");
        }
    }
}

// ---- a run stopped part-way -----------------------------------------------------------------

TEST_F(PaymentImportTest, ARunStoppedByAHeldLoanPostsEveryPaymentOnce)
{
    auto w = open(std::string(kPlainHeader) + "L,1001,1028.61,,03/05/2024,\r\nL,1002,1028.61,,03/05/2024,\r\n" +
                  "L,1003,1028.61,,03/05/2024,\r\nL,1004,1028.61,,03/05/2024,\r\n");
    const std::string file = w->ImportFileName;
    {
        // The other program stands on the loan of 1003 and keeps it in edit until the block ends.
        // The first two rows can be posted and the third cannot.
        qvtest::OtherProgram other(folder.file("LOAN.DBF"), "1003");
        other.table().edit();
        w->btnImportClick();
        EXPECT_TRUE(qvtest::prompts().saw("Import stopped at row 3 (account # 1003)"));
        EXPECT_TRUE(qvtest::prompts().saw("2 payments were posted"));
        EXPECT_TRUE(w->isVisible());
        // Posted rows are taken out of the work table as the run goes on, so the two left are 1003
        // and 1004. That is what keeps a second click from posting 1001 and 1002 again.
        EXPECT_EQ(w->lblRecordsCount->text(), "Total Records: 2");
        EXPECT_EQ(w->TempTable.asString("C1"), "1003");
        // The file is retired although the run did not finish. Were it left under its own name,
        // reading it again would bring back the two payments already posted; the rest is carried
        // on from the work table.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
        EXPECT_TRUE(QFile::exists(QString::fromStdString(file + "_DONE")));
        EXPECT_EQ(payments("1003"), 0u);
        EXPECT_EQ(Num(field("LOAN", "1003", "REM_BAL")), 100000);
    }
    qvtest::prompts().clear();
    qvtest::prompts().tolerateMessages();
    w->btnImportClick();
    for (const char* account : {"1001", "1002", "1003", "1004"})
        EXPECT_EQ(payments(account), 1u) << account;
    EXPECT_TRUE(qvtest::prompts().saw("Import complete.  Run Payment Journal to verify entries."));
    EXPECT_FALSE(w->isVisible());
}

// The run posts and shows nothing itself (a box never waits while it holds the tables); the
// rows' messages come back in row order and the window shows them, then why the run stopped.
TEST_F(PaymentImportTest, TheRunAsksNothingAndTheWindowShowsItsMessagesInRowOrderBeforeTheStop)
{
    // With this file in the folder each posting adds a diagnostic message, "Payment for" and the
    // account. That gives every row a message and makes their order visible.
    folder.writeFile("debug.txt", "");
    qvtest::prompts().clear();
    auto w = open(std::string(kPlainHeader) + "L,1001,1028.61,,03/05/2024,\r\nL,1002,0,,03/05/2024,\r\n" +
                  "L,1003,1028.61,,03/05/2024,\r\n");
    std::vector<std::string> texts;
    {
        qvtest::OtherProgram other(folder.file("LOAN.DBF"), "1003");
        other.table().edit();
        // The batch is called directly, without the window, so any box recorded here would have
        // come from the run itself.
        const servicing::ImportRunOutcome out =
            servicing::ImportPaymentBatch(*data, w->TempTable, w->ImportColumns(), w->LockboxType(), nullptr);
        EXPECT_TRUE(qvtest::prompts().records().empty());
        EXPECT_FALSE(out.complete);
        EXPECT_EQ(out.posted, 2);
        // Only the text up to the first carriage return is kept, because what follows holds
        // details of the payment. A text without one is kept whole.
        for (const servicing::Notice& n : out.notices)
            texts.push_back(n.text.substr(0, n.text.find('\r')));
        // Row 1 was paid in full and gives only its diagnostic. Row 2 gives the warning about the
        // zero amount before its own diagnostic, and row 3 gives nothing, since its loan is held.
        EXPECT_EQ(texts, (std::vector<std::string>{"Payment for 1001", servicing::MsgZeroReceived, "Payment for 1002"}));
    }
    auto again = open(std::string(kPlainHeader) + "L,1004,1028.61,,03/05/2024,\r\nL,1003,1028.61,,03/05/2024,\r\n");
    qvtest::prompts().clear();
    qvtest::prompts().tolerateMessages();
    {
        qvtest::OtherProgram other(folder.file("LOAN.DBF"), "1003");
        other.table().edit();
        again->btnImportClick();
    }
    texts.clear();
    for (const auto& r : qvtest::prompts().records())
        texts.push_back(r.text.substr(0, r.text.find('\r')));
    // Joined only to show all the texts when the count is wrong; the checks themselves do not use
    // it.
    std::string shown;
    for (const std::string& t : texts)
        shown += t + " | ";
    // 1004 has no investors: its distribution's warning comes after its own diagnostic box.
    ASSERT_EQ(texts.size(), 3u) << shown;
    EXPECT_EQ(texts[0], "Payment for 1004");
    EXPECT_EQ(texts[1], "WARNING: Loan may not be fully distributed to investors.");
    // Searching backwards from position 0 finds the words only at the very start of the text, so
    // this is a test for how the message begins. The rest of it may vary.
    EXPECT_EQ(texts[2].rfind("Import stopped at row 2 (account # 1003)", 0), 0u) << texts[2];
    std::filesystem::remove(folder.file("debug.txt"));
}

// A run looks for each switch file once: one made or removed during the run counts from the
// next run on, never later.
TEST_F(PaymentImportTest, ASwitchFileMadeOrRemovedDuringARunCountsFromTheNextRun)
{
    const std::string here = folder.path();
    // The order of the two passes matters. The first starts without the files and makes them
    // during the run; the second finds them there and removes them.
    for (const bool made : {true, false}) {
        {
            // This object stands for one run. The answers it gives are held while it lives, and
            // its block must end before the files are looked for again.
            const core::SwitchFilesOnce run(*data);
            // Each switch is asked for once before its file changes, so the later checks show that
            // the first answer is kept. At this point the state is the opposite of made: nothing
            // is there in the pass that makes the files.
            EXPECT_EQ(data->DebugMode(), !made);
            EXPECT_EQ(core::SwitchFileIn(here, "debugx.txt"), !made);
            for (const char* name : {"debug.txt", "debugx.txt"}) {
                if (made)
                    folder.writeFile(name, "");
                else
                    std::filesystem::remove(folder.file(name));
            }
            EXPECT_EQ(data->DebugMode(), !made);
            EXPECT_EQ(core::SwitchFileIn(here, "debugx.txt"), !made);
        }
        EXPECT_EQ(data->DebugMode(), made);
        EXPECT_EQ(core::SwitchFileIn(here, "debugx.txt"), made);
    }
}

TEST_F(PaymentImportTest, ARowWhoseDistributionFailsLeavesNothingAndStaysInTheBatch)
{
    // The impound is what makes this row need the trust register. The second row has none and
    // could be posted, which shows that the run stops at the failure and does not skip over it.
    addLoan("4001", {{"DRE_IMP_MO", "200"}});
    auto w = open(std::string(kPlainHeader) + "L,4001,1228.61,,03/05/2024,\r\nL,1001,1028.61,,03/05/2024,\r\n");
    const std::string balance = field("LOAN", "4001", "REM_BAL");
    {
        // Another program holds the trust register: the impound deposit cannot be written.
        xbase::Table trust(folder.file("TRUST1.DBF"));
        // Exclusive use keeps every other opener out, so the failure comes late in the row, after
        // its payment and loan change were begun. There is then something to take back.
        trust.open(xbase::OpenMode::Exclusive);
        w->btnImportClick();
    }
    EXPECT_TRUE(qvtest::prompts().saw("Import stopped at row 1 (account # 4001)"));
    EXPECT_TRUE(qvtest::prompts().saw("0 payments were posted"));
    // The row's payment, its loan move and its entries went back with the deposit.
    EXPECT_EQ(payments("4001"), 0u);
    EXPECT_EQ(field("LOAN", "4001", "REM_BAL"), balance);
    EXPECT_TRUE(columnOf("CHK_FILE", "4001", "INV_NUM").empty());
    // The undo record of the row went back too, though the run keeps its table open throughout.
    EXPECT_TRUE(columnOf("POSTUNDO", "4001", "FIELD").empty());
    // Both rows are still waiting, the failed one and the one never reached, so the second click
    // below can post the whole batch once the register is free.
    EXPECT_EQ(w->lblRecordsCount->text(), "Total Records: 2");
    qvtest::prompts().clear();
    qvtest::prompts().tolerateMessages();
    w->btnImportClick();
    EXPECT_EQ(payments("4001"), 1u);
    EXPECT_EQ(payments("1001"), 1u);
    // A single deposit shows that the failed attempt left nothing in the register for the second
    // one to double.
    EXPECT_EQ(columnOf("TRUST1", "4001", "DEP_AMOUNT"), (std::vector<std::string>{"200"}));
    // Each posting of the run left its own undo record, the deposit among the rows it added.
    EXPECT_EQ(columnOf("POSTUNDO", "4001", "TBL"), (std::vector<std::string>{"LOAN.DBF", "TRUST1.DBF"}));
    // Loan 1001 has two investors and so has a SHARE row for each beside its loan row. Loan 4001
    // has no investors and lists its deposit instead.
    EXPECT_EQ(columnOf("POSTUNDO", "1001", "TBL"), (std::vector<std::string>{"LOAN.DBF", "SHARE.DBF", "SHARE.DBF"}));
}

// ---- the report of the work rows ------------------------------------------------------------

TEST_F(PaymentImportTest, TheReportMarksWhatWouldKeepARowOut)
{
    addLoan("2001", {{"TYPE_LOAN", "D"}});
    // Six rows, of which four are marked: the unknown account, the loan type, the amount 12x and
    // the second payment of 1003. The first payment of 1003 is not marked, since only the repeat
    // counts as the duplicate.
    auto w = open(std::string(kPlainHeader) + "L,1001,1028.61,501,03/05/2024,hello\r\n" +
                  "L,9999,5,,,\r\nL,2001,5,,,\r\nL,1002,12x,,,\r\nL,1003,5,,,\r\nL,1003,6,,,\r\n");
    // The apostrophe in the company name has to come through the report's settings unharmed, and
    // the page is searched for the name with it. The work table is named after the user, so the
    // request must be given that user's table.
    const core::ReportRequest request = servicing::PaymentImportReportRequest(
        "O'Neil Lending", "LOCKBOX", w->ImportColumns(), core::TempTableName(data->UserName) + ".DBF");
    // The report is looked up in the data folder, so the template is copied there from the sources
    // before it is loaded.
    folder.writeFile("QV_PMTIMPORT.rpt", [] {
        QFile f(QV_SOURCE_DIR "/resources/QV_PMTIMPORT.rpt");
        f.open(QIODevice::ReadOnly);
        return f.readAll().toStdString();
    }());
    report::Report r = report::Report::load(core::ReportFilePath(folder.path(), request.reportFile));
    core::ApplyReportSettings(r, request, folder.path());
    const std::string pdf = folder.file("out.pdf");
    report::writePdf(r.run(), pdf);
    std::string text;
    // The layout option keeps the columns of a printed row on one text line, which the line checks
    // below rely on. Errors of the tool go into the same text, so a missing program shows up in
    // the output of the first assertion.
    if (FILE* p = popen(("pdftotext -layout '" + pdf + "' - 2>&1").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            text.append(buf, n);
        pclose(p);
    }
    // Returns the whole line around the first place where the words occur, or an empty string, in
    // which every later search fails. On the first line of the text no line break is found before
    // it, and adding 1 to npos gives 0, the start of the text.
    auto lineWith = [&](const std::string& words) {
        const auto at = text.find(words);
        if (at == std::string::npos)
            return std::string();
        const auto b = text.rfind('\n', at);
        return text.substr(b + 1, text.find('\n', at) - b - 1);
    };
    ASSERT_NE(text.find("O'Neil Lending"), std::string::npos) << text;
    EXPECT_NE(text.find("Lockbox type: LOCKBOX"), std::string::npos);
    EXPECT_NE(lineWith("CHK_NUM").find("DATE_REC"), std::string::npos);
    EXPECT_NE(lineWith("Ann Lee1001").find("hello"), std::string::npos);
    EXPECT_NE(lineWith("9999").find("not on"), std::string::npos);
    EXPECT_NE(lineWith("2001").find("type D not allowed"), std::string::npos);
    EXPECT_NE(lineWith("12x").find("amount not a number"), std::string::npos);
    EXPECT_NE(lineWith("duplicate").find("1003"), std::string::npos);
    EXPECT_NE(lineWith("Rows").find(" 6 "), std::string::npos);
    EXPECT_NE(lineWith("Rows marked").find("4"), std::string::npos);
    // 1,028.61, three times 5.00 and 6.00 make 1,049.61. The marked rows are counted in the total
    // as well; only 12x is left out.
    EXPECT_NE(text.find("1,049.61"), std::string::npos);  // the amounts that are numbers
}

// ---- from the menu to the retired file ------------------------------------------------------

TEST_F(PaymentImportTest, FromTheMenuToTheRetiredFile)
{
    // The menu can only open windows that have been registered, so this comes first.
    documents::RegisterWindows();
    const std::string file = writeCsv(std::string(kPlainHeader) + "L,1001,1028.61,,03/05/2024,\r\n", "box.csv");
    std::vector<std::string> shown;
    // The runner takes the user's part in both dialogs and notes the class of each, which gives
    // the order in which they came up.
    core::setModalRunner([&](QDialog& d) {
        shown.push_back(d.metaObject()->className());
        if (auto* in = qobject_cast<TfrmCalyxIn*>(&d)) {
            in->ImportType->setCurrentIndex(1);
            // Choosing an entry in code does not move the focus, so the handler for leaving the
            // field is called by hand, before the file name is filled in and OK is pressed.
            in->ImportTypeExit();
            in->edtCalyxFile->setText(QString::fromStdString(file));
            in->btnOkClick();
            return in->modalResult();
        }
        if (auto* imp = qobject_cast<TfrmACHIMPORT*>(&d)) {
            // The import window reads its file on being shown, so it must be shown and its events
            // handled before the import button is clicked.
            imp->show();
            QApplication::processEvents();
            imp->btnImportClick();
            // The window's own result is passed back as a real modal run would do, so the menu
            // code goes on from what the import decided.
            return imp->modalResult();
        }
        return int(ui::mrCancel);
    });
    main->ImportCalyxPointData1Click();
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmCalyxIn", "TfrmACHIMPORT"}));
    EXPECT_TRUE(qvtest::prompts().saw("Import complete.  Run Payment Journal to verify entries.\rImport file renamed to " +
                                      file + "_DONE"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file + "_DONE")));
    EXPECT_EQ(payments("1001"), 1u);
    // The entries wait for the check run, in cents.
    EXPECT_EQ(entries("1001", "CHK_PAID"), (std::vector<std::string>{"False", "False"}));
}

} // namespace
