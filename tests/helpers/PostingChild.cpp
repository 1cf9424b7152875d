// A program that posts on a data folder as the payment window and the check run do, for the
// tests that kill it in the middle of its writes, hold a lock against it, or run two of it at
// once. The engine counts its writes (xbase/WriteFault.h) once the action begins and, when
// QV_KILL_AT=n is set, ends the program with SIGKILL at the n-th of them: before it, or, with
// QV_TORN=1, after half of its bytes reached the file. QV_BRIEF_MS shortens the wait for a
// header, journal or index lock another program holds. With QV_WAIT_FILE=f it makes f.ready
// once its tables are open and waits for f.go before it acts.
//
//   qv_posting_child post FOLDER ACCOUNT PMT_NUM     posts the payment unless it is posted
//   qv_posting_child undo FOLDER ACCOUNT PMT_NUM     undoes (deletes) the payment if it is there
//   qv_posting_child checkrun FOLDER                 numbers and pays every pending entry
//   qv_posting_child many FOLDER PREFIX COUNT        posts payment 1 of PREFIX0001 .. PREFIXcount
//
// Prints "writes N" and ends with 0 when the action went through, 3 (the error on stderr) when
// it failed; "refused N" counts the payments of many that failed.
#include "base/Clock.h"
#include "core/DataMod.h"
#include "core/WorkTables.h"
#include "records/NewAccount.h"
#include "servicing/CheckRun.h"
#include "servicing/PaymentPosting.h"
#include "servicing/PaymentRows.h"
#include "servicing/PaymentState.h"
#include "servicing/PostingUndo.h"
#include "ui/Prompt.h"
#include "xbase/Lock.h"
#include "xbase/Table.h"
#include "xbase/WriteFault.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

// Nobody answers this program: what it would show goes to stderr, and a question gets No.
class NoUser : public ui::Prompt {
public:
    void information(const std::string& t, const std::string& = {}) override { say(t); }
    void warning(const std::string& t, const std::string& = {}) override { say(t); }
    void error(const std::string& t, const std::string& = {}) override { say(t); }
    ui::Answer yesNo(const std::string& t, ui::Answer, const std::string&) override { return say(t), ui::Answer::No; }
    ui::Answer yesNoCancel(const std::string& t, ui::Answer, const std::string&) override
    {
        return say(t), ui::Answer::Cancel;
    }
    ui::Answer okCancel(const std::string& t, ui::Answer, const std::string&) override
    {
        return say(t), ui::Answer::Cancel;
    }
    std::optional<std::string> input(const std::string&, const std::string& l, const std::string&, bool) override
    {
        return say(l), std::nullopt;
    }
    std::optional<std::string> openFile(const std::string& t, const std::string&, const std::string&) override
    {
        return say(t), std::nullopt;
    }
    std::optional<std::string> saveFile(const std::string& t, const std::string&, const std::string&) override
    {
        return say(t), std::nullopt;
    }
    std::optional<std::string> chooseFolder(const std::string& t, const std::string&) override
    {
        return say(t), std::nullopt;
    }

private:
    static void say(const std::string& t) { std::fprintf(stderr, "prompt: %s\n", t.c_str()); }
};

void openTables(TData& d)
{
    for (xbase::Table* t : {&d.tblCompany, &d.tblBorrowers, &d.tblLoans, &d.tblShare, &d.tblServFile, &d.tblChkFile,
                            &d.tblIFund, &d.tblProperties, &d.tblTrust1, &d.tblVendors, &d.tblUnApplied, &d.tblTaud,
                            &d.tblBankTrust, &d.tblInvestors, &d.tblChkHist})
        d.AcquireTable(*t);
    d.SetIndexName(d.tblBorrowers, "ACCOUNT");
    d.SetIndexName(d.tblLoans, "ACCOUNT");
    d.SetIndexName(d.tblServFile, "ACCOUNT");
    d.SetIndexName(d.tblShare, "ACCOUNT");
    d.SetIndexName(d.tblChkFile, "inv_num");
    d.SetIndexName(d.tblInvestors, "inv_num");
    // The posting's undo record, as the program opens it, settling what a stopped run left.
    const std::string records = d.tblServFile.path().substr(0, d.tblServFile.path().rfind('/') + 1) +
                                std::string(servicing::PostingUndoFileName);
    if (::access(records.c_str(), F_OK) == 0) {
        static xbase::Table undoRecords(records);
        undoRecords.open();
    }
}

// The payment window over the account, standing on the payment: false when there is no such row.
bool standOn(TData& d, const std::string& account, int pmtNum)
{
    const std::string key = records::AccountKey(account);
    d.CurAccount = account;
    if (!d.tblLoans.findKey(key) || !d.tblBorrowers.findKey(key))
        throw std::runtime_error("no loan " + account);
    d.tblShare.setRange(key, key);
    xbase::Table& sf = d.tblServFile;
    sf.setRange(key, key);
    for (sf.first(); !sf.eof(); sf.next())
        if (sf.asInteger("PMT_NUM") == pmtNum && sf.asInteger("PMT_NUM_2") == 0)
            return true;
    return false;
}

// The second press of Post Payment on a row opened for editing whose fee step ran.
void postPayment(TData& d)
{
    servicing::PaymentWindowState state;
    state.PaymentStatus = 'C';
    state.PreviousReceiptDate = d.tblLoans.asDate("DATE_FUND");
    servicing::ComputePaymentFee(d, state);
    servicing::PostPlan plan;
    plan.paymentStatus = 'C';
    plan.userName = d.UserName;
    plan.distribute = true;
    plan.context.period = {state.FeePeriodStart, state.FeePeriodEnd, state.FeePeriodDays, state.DayBasis};
    plan.context.paymentStatus = 'C';
    servicing::PostPayment(d, plan);
}

long g_killAt = 0;
bool g_torn = false;

int run(int argc, char** argv)
{
    const std::string mode = argv[1];
    const std::string folder = argv[2];
    TData d;
    d.Connect(folder);
    d.UserName = "ADMIN";
    d.UserLevel = 5;
    openTables(d);
    // A test that holds a lock against the action takes it once the tables are open.
    if (const char* wait = std::getenv("QV_WAIT_FILE")) {
        std::fclose(std::fopen((std::string(wait) + ".ready").c_str(), "w"));
        for (int i = 0; i < 3000 && ::access((std::string(wait) + ".go").c_str(), F_OK) != 0; ++i)
            ::usleep(10000);
    }
    int refused = 0;
    const auto arm = [] {
        if (g_killAt > 0)
            xbase::writefault::killAtWrite(g_killAt, g_torn);
        else
            xbase::writefault::countWrites();
    };
    arm();
    if (mode == "post" && argc >= 5) {
        if (standOn(d, argv[3], std::atoi(argv[4])) && !d.tblServFile.asBoolean("POSTED"))
            postPayment(d);
    } else if (mode == "undo" && argc >= 5) {
        if (standOn(d, argv[3], std::atoi(argv[4])))
            servicing::UndoPayment(d, false);
    } else if (mode == "checkrun") {
        xbase::Table& chk = d.tblChkFile;
        chk.first();
        if (!chk.eof()) {
            servicing::CheckRunChoice c;
            c.holdDate = c.checkDate = base::Date::today();
            d.tblCompany.first();
            long n = static_cast<long>(d.tblCompany.asInteger("CHK_NUM"));
            // The scratch table of the run is made before the run's writes are counted.
            xbase::writefault::countWrites();
            if (!core::CreateTempChk(folder))
                throw std::runtime_error("no TEMPCHK.DBF");
            xbase::Table temp(folder + "/TEMPCHK.DBF");
            temp.open(xbase::OpenMode::Exclusive);
            arm();
            n = servicing::NumberCheckRun(d, c, n, servicing::ReadServicingBank(d.tblBankTrust), temp, true);
            temp.close();
            servicing::PayCheckRun(d, c, n);
        }
    } else if (mode == "many" && argc >= 5) {
        const std::string prefix = argv[3];
        const int count = std::atoi(argv[4]);
        for (int i = 1; i <= count; ++i) {
            char account[16];
            std::snprintf(account, sizeof account, "%s%04d", prefix.c_str(), i);
            try {
                if (standOn(d, account, 1) && !d.tblServFile.asBoolean("POSTED"))
                    postPayment(d);
            } catch (const std::exception& e) {
                ++refused;
                std::fprintf(stderr, "%s: %s\n", account, e.what());
            }
        }
        std::printf("refused %d\n", refused);
    } else {
        std::fprintf(stderr, "usage: qv_posting_child post|undo|checkrun|many FOLDER ...\n");
        return 2;
    }
    std::printf("writes %ld\n", xbase::writefault::writesSoFar());
    return refused == 0 ? 0 : 3;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    NoUser noUser;
    ui::installPrompt(&noUser);
    if (const char* k = std::getenv("QV_KILL_AT"))
        g_killAt = std::atol(k);
    g_torn = std::getenv("QV_TORN") && std::string(std::getenv("QV_TORN")) == "1";
    if (const char* b = std::getenv("QV_BRIEF_MS"))
        xbase::lockWaits().brief = std::chrono::milliseconds(std::atol(b));
    // The day of the fixtures.
    base::clock::FixedClock day{base::Date::fromYmd(2024, 3, 5)};
    if (argc < 3) {
        std::fprintf(stderr, "usage: qv_posting_child post|undo|checkrun|many FOLDER ...\n");
        return 2;
    }
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::printf("writes %ld\n", xbase::writefault::writesSoFar());
        return 3;
    }
}
