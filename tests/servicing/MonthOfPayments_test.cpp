// A month of payments on 50 loans, each held by three investors in uneven shares with their own
// servicing fee and part of the late charge, taken through the payment window (added, broken
// down, the fee step, posted and distributed) and paid by one check run: on-time, partial, late,
// extra-principal, unapplied and impound payments. Every part of every payment reaches the
// investors whole, every check entry is its parts, and the borrowers' cash is all accounted for:
// the investors' checks, the broker's check, the credits left unapplied and the impound deposits.
#include "ServicingFixture.h"

#include "core/WorkTables.h"
#include "servicing/CheckRun.h"
#include "servicing/ReviewCheckEntry.h"
#include "servicing/ServPaym.h"
#include "ui/DbControls.h"
#include "xbase/Table.h"
#include "xbase/Transaction.h"

#include <map>
#include <tuple>

namespace {

using base::Currency;
using base::Date;
using servtest::K;

Currency M(const std::string& text)
{
    return text.empty() ? Currency() : Currency::parse(text);
}

enum class Kind { OnTime, Partial, Late, ExtraPrincipal, Unapplied, Impound };

class MonthOfPayments : public servtest::ServicingTest {
protected:
    void SetUp() override
    {
        ServicingTest::SetUp();
        folder.setCompany({{"CHK_NUM", "5001"}, {"DEF_GRACE", "0"}, {"IMP_VENDOR", "IMPV"}, {"IMP_ACCT", "IMPOUNDS"}});
        folder.addRow("BANKTRST", {{"TRUST_NAME", "SERVACCT"}, {"TR_BKNAME", "First Bank"}, {"TR_BKID", "123456780"},
                                   {"TR_BKIDM", "123456780"}, {"TRCKG_ACCT", "0012345"}});
        folder.addRow("BANKTRST", {{"TRUST_NAME", "IMPOUNDS"}, {"POOL_NUM", "IMP"}});
        folder.addRow("VENDOR", {{"VEND_NUM", "IMPV"}, {"VEND_NAME", "County Tax"}});
        for (auto [inv, name] : {std::pair{"A1", "Alan Archer"}, {"B2", "Beth Brook"}, {"C3", "Carl Cole"}})
            folder.addRow("INVESTOR", {{"INV_NUM", inv}, {"INV_NAME", name}});
        core::setModalRunner([](QDialog& d) {
            EXPECT_FALSE(xbase::Transaction::active()) << d.metaObject()->className();
            // The review of the entries, and the unapplied window the post opens over a credit or
            // shortfall it wrote: looked at and closed.
            const std::string name = d.metaObject()->className();
            if (name == "TfrmReviewCheckEntry" || name == "TfrmUnapplied")
                return int(ui::mrOk);
            ADD_FAILURE() << "unexpected window " << d.metaObject()->className();
            return int(ui::mrCancel);
        });
    }

    struct Loan {
        std::string account;
        Kind kind;
        Currency payment, received, lateCharge, impound;
    };

    // Loan i: its amount, rate and shares vary so that the parts split into odd cents.
    Loan addLoan(int i)
    {
        Loan l;
        l.account = std::to_string(2000 + i);
        l.kind = static_cast<Kind>(i % 6);
        // Loan 2002 is held 40/40/20 and each investor gets half the late charge of 33.33: the
        // investors' 16.665 and the servicer's 16.665 are two halves of a cent.
        const bool halves = i == 2;
        const long amount = halves ? 50000 : 40000 + 3917L * i;
        const char* rates[] = {"9", "9.75", "10.5", "11.25"};
        l.payment = Currency::parse(std::to_string(amount / 100) + ".37");
        if (l.kind == Kind::Late)
            l.lateCharge = M(i % 4 == 2 ? "33.33" : "47.15");
        if (l.kind == Kind::Impound)
            l.impound = Currency::parse(std::to_string(150 + i) + ".25");
        folder.addRow("BORROWER", {{"ACCOUNT", l.account}, {"F_NAME", "Pat"}, {"L_NAME", "Borrower" + l.account}});
        folder.addRow("PROPERTY", {{"ACCOUNT", l.account}});
        folder.addRow("LOAN", {{"ACCOUNT", l.account}, {"LOANAMT", std::to_string(amount)},
                               {"REM_BAL", std::to_string(amount)}, {"RATE", rates[i % 4]},
                               {"PAYMENT", l.payment.toString(2)}, {"TYPE_LOAN", "A"}, {"PER_PERIOD", "Monthly"},
                               {"TERM", "360"}, {"DATE_FUND", "20240201"}, {"DATE_PMT_1", "20240301"},
                               {"INT_PAID_2", "20240201"}, {"LOAN_STAT", "C"},
                               {"GRACE_DAYS", l.kind == Kind::Late ? "5" : "15"},
                               {"LATE_CHRG", l.lateCharge.toString(2)}, {"DRE_IMP_MO", l.impound.toString(2)}});
        const long a = amount * (halves ? 40 : 37 + i % 11) / 100, b = amount * (halves ? 40 : 23 + i % 7) / 100,
                   c = amount - a - b;
        const long held[3] = {a, b, c};
        const char* invs[3] = {"A1", "B2", "C3"};
        const char* fees[3] = {"0.5", "0.75", "1"};
        const char* late[3] = {"50", "75", "100"};
        for (int k = 0; k < 3; ++k)
            folder.addRow("SHARE", {{"ACCOUNT", l.account}, {"INV_NUM", invs[k]}, {"AMT_INVEST", std::to_string(held[k])},
                                    {"PRCT_SHARE", std::to_string(static_cast<double>(held[k]) / amount)},
                                    {"SRVC_D_P", "%"}, {"SRVC_FEE", fees[(i + k) % 3]},
                                    {"INV_LATE", halves ? "50" : late[(i + 2 * k) % 3]}, {"DATE_IN", "20240201"}});
        switch (l.kind) {
        case Kind::Partial:
            l.received = l.payment - M("100.37");
            break;
        case Kind::Late:
            l.received = l.payment + l.lateCharge;
            break;
        case Kind::ExtraPrincipal:
            l.received = l.payment + M("250.55");
            break;
        case Kind::Unapplied:
            l.received = l.payment + M("75.25");
            break;
        case Kind::Impound:
            l.received = l.payment + l.impound;
            break;
        default:
            l.received = l.payment;
        }
        return l;
    }

    // The payment as the clerk enters it: Add Payment, the amount received, the breakdown and
    // the fee step, then Post Payment, answering the window's questions.
    void enterPayment(const Loan& l)
    {
        SCOPED_TRACE("account " + l.account);
        data->CurAccount = l.account;
        auto w = std::make_unique<TfrmServPaym>();
        w->show();
        settle();
        w->AddPmtBtnClick();
        if (l.kind == Kind::Late) {
            // The status chosen (current), the status step finds the payment late.
            qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Late Fees are due.  Charge Fee?");
            w->PymtStatusCloseUp();
        }
        xbase::Table& row = data->tblServFile;
        ASSERT_EQ(row.asDate("DATE_DUE"), Date::fromYmd(2024, 3, 1));
        row.setDate("INT_PAID_2", Date::fromYmd(2024, 3, 1));
        row.setCurrency("AMT_REC", l.received);
        if (l.kind == Kind::ExtraPrincipal || l.kind == Kind::Unapplied)
            qvtest::prompts().answer(K::YesNo, l.kind == Kind::ExtraPrincipal ? ui::Answer::Yes : ui::Answer::No,
                                     "to Principal?");
        w->AMT_REC_Exit_INTEREST_Enter(w->EditAMT_REC);
        w->EditSRVC_FEEEnter();
        qvtest::prompts().answer(K::YesNo, ui::Answer::Yes, "Distribute this Payment to Investors Now ?");
        w->PostBtn->click();
        EXPECT_EQ(qvtest::prompts().pending(), 0u);
        EXPECT_EQ(field("SERVFILE", l.account, "POSTED"), "True");
        w->hide();
    }

    // The day's check run over every pending entry, as Print Checks numbers and pays it.
    void payChecks()
    {
        for (xbase::Table* t : {&data->tblCompany, &data->tblBorrowers, &data->tblLoans, &data->tblShare,
                                &data->tblServFile, &data->tblChkFile, &data->tblIFund, &data->tblProperties,
                                &data->tblTrust1, &data->tblVendors, &data->tblUnApplied, &data->tblTaud,
                                &data->tblBankTrust, &data->tblInvestors, &data->tblChkHist})
            data->AcquireTable(*t);
        data->SetIndexName(data->tblChkFile, "INV_NUM");
        data->SetIndexName(data->tblInvestors, "INV_NUM");
        servicing::CheckRunChoice c;
        c.holdDate = c.checkDate = Date::today();
        data->tblCompany.first();
        long n = static_cast<long>(data->tblCompany.asInteger("CHK_NUM"));
        ASSERT_TRUE(core::CreateTempChk(folder.path()));
        xbase::Table temp(folder.file("TEMPCHK.DBF"));
        temp.open(xbase::OpenMode::Exclusive);
        n = servicing::NumberCheckRun(*data, c, n, servicing::ReadServicingBank(data->tblBankTrust), temp, true);
        temp.close();
        EXPECT_NE(servicing::PayCheckRun(*data, c, n), 0) << "the broker's check of the fees";
    }

    base::clock::FixedClock day{Date::fromYmd(2024, 3, 10)};
};

TEST_F(MonthOfPayments, EveryPartReachesTheInvestorsAndTheCashIsAllAccountedFor)
{
    qvtest::prompts().tolerateMessages();
    std::vector<Loan> loans;
    for (int i = 0; i < 50; ++i)
        loans.push_back(addLoan(i));
    for (const Loan& l : loans)
        enterPayment(l);
    payChecks();
    EXPECT_TRUE(folder.column("CHK_FILE", "ACCOUNT").empty()) << "every entry paid";

    // The payments as posted, by account (one each).
    struct Payment {
        Currency received, interest, principal, late, fee, impound, owed;
        bool printed = false;
    };
    std::map<std::string, Payment> payments;
    {
        const auto acc = folder.column("SERVFILE", "ACCOUNT");
        const auto cols = [&](const char* f) { return folder.column("SERVFILE", f); };
        const auto rec = cols("AMT_REC"), in = cols("INTEREST"), pr = cols("PRINCIPAL"), lf = cols("LATE_FEES"),
                   sf = cols("SRVC_FEE"), im = cols("OTHER_VAMT"), ow = cols("OTHER_OWED"), pt = cols("PRINTED");
        for (std::size_t i = 0; i < acc.size(); ++i)
            payments[acc[i]] = {M(rec[i]), M(in[i]), M(pr[i]), M(lf[i]), M(sf[i]), M(im[i]), M(ow[i]),
                                pt[i] == "True"};
    }
    ASSERT_EQ(payments.size(), loans.size());

    // The history rows: the investors' lines and the broker's check.
    const auto h = [&](const char* f) { return folder.column("CHK_HIST", f); };
    const auto hAcc = h("ACCOUNT"), hInv = h("INV_NUM"), hTot = h("TOTAL_CHK"), hInt = h("INTEREST"),
               hPr = h("PRINCIPAL"), hFee = h("SRVC_FEE"), hDif = h("SVCDIF_FEE"), hLate = h("LATE_FEE"),
               hOther = h("OTHER_FEES"), hPpp = h("INV_PPP"), hAdv = h("ADVANCE");
    struct Sums {
        Currency interest, principal, fee, late, other;
        int lines = 0;
    };
    std::map<std::string, Sums> byLoan;
    Currency investorChecks, brokerCheck, feesKept;
    for (std::size_t i = 0; i < hAcc.size(); ++i) {
        if (hInv[i] == "BROKER") {
            brokerCheck += M(hTot[i]);
            continue;
        }
        SCOPED_TRACE("account " + hAcc[i] + " investor " + hInv[i]);
        const Currency total = M(hTot[i]);
        EXPECT_EQ(total, M(hPr[i]) + M(hInt[i]) + M(hLate[i]) + M(hPpp[i]) + M(hAdv[i]) - M(hFee[i]) - M(hDif[i]));
        Sums& s = byLoan[hAcc[i]];
        s.interest += M(hInt[i]);
        s.principal += M(hPr[i]);
        s.fee += M(hFee[i]) + M(hDif[i]);
        s.late += M(hLate[i]);
        s.other += M(hOther[i]);
        ++s.lines;
        investorChecks += total;
        feesKept += M(hFee[i]) + M(hDif[i]) + M(hOther[i]);
    }
    EXPECT_EQ(brokerCheck, feesKept) << "the broker's check pays what the servicer keeps";

    Currency cash, unapplied, impounds;
    int lateCharges = 0;
    for (const Loan& l : loans) {
        SCOPED_TRACE("account " + l.account);
        const Payment& p = payments.at(l.account);
        const Sums& s = byLoan[l.account];
        EXPECT_EQ(p.received, l.received);
        EXPECT_TRUE(p.printed);
        EXPECT_EQ(s.lines, 3);
        EXPECT_EQ(s.interest, p.interest);
        EXPECT_EQ(s.principal, p.principal);
        EXPECT_EQ(s.fee, p.fee);
        EXPECT_EQ(s.late + s.other, p.late);
        EXPECT_EQ(p.impound, l.impound);
        if (!p.late.isZero())
            ++lateCharges;
        cash += p.received;
        impounds += p.impound;
        // Money left over that stays with the borrower as a credit.
        if (p.owed < Currency())
            unapplied -= p.owed;
        switch (l.kind) {
        case Kind::Partial:
            EXPECT_GT(p.owed, Currency());
            break;
        case Kind::Late:
            EXPECT_EQ(p.late, l.lateCharge);
            break;
        case Kind::ExtraPrincipal:
            EXPECT_TRUE(p.owed.isZero());
            EXPECT_EQ(p.interest + p.principal, l.received);
            break;
        case Kind::Unapplied:
            EXPECT_EQ(-p.owed, M("75.25"));
            break;
        default:
            EXPECT_TRUE(p.owed.isZero());
        }
    }
    EXPECT_EQ(lateCharges, 8);

    // The unapplied entries hold the credits, the impound account the deposits.
    Currency credits;
    for (const std::string& a : folder.column("UNAPPLI", "AMOUNT"))
        if (M(a) < Currency())
            credits -= M(a);
    EXPECT_EQ(credits, unapplied);
    Currency deposits;
    for (const std::string& a : folder.column("TRUST1", "DEP_AMOUNT"))
        deposits += M(a);
    EXPECT_EQ(deposits, impounds);
    EXPECT_FALSE(impounds.isZero());
    EXPECT_FALSE(unapplied.isZero());

    EXPECT_EQ(cash, investorChecks + brokerCheck + unapplied + impounds)
        << "cash " << cash.toString(2) << ", investors " << investorChecks.toString(2) << ", broker "
        << brokerCheck.toString(2) << ", unapplied " << unapplied.toString(2) << ", impounds " << impounds.toString(2);
}

} // namespace
