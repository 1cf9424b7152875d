// The loan window's distribution among investors: the work table of shares, its grid and
// navigator, the calculation and the write-back into SHARE.
#include "records/InpuBorr.h"
#include "records/InpuBorrKit.h"

using namespace records::inpuborr;

// An investor's share is edited in a work table and reaches SHARE only when PostLoanDist runs.
// CreateTempShare makes the table, and loadTempShare then fills it and keeps the account's SHARE
// keys in loadedShares_. Navigator and detail window edits set DistributionChanged and end in
// DoTheCalc, which recalculates all rows together and leaves its totals in ServicingFeeTotal,
// ShareFractionTotal and two labels. PostLoanDist reads those labels and totals, compares the keys
// with SHARE, writes back and empties the work table.
void TfrmInpuBorr::CreateTempShare()
{
    Data->ForgetTable(tblTempShare);
    // Without a work folder of its own (no user logged on) the data folder serves.
    records::CreateTempShareTable(tblTempShare, Data->UserFolder.empty() ? Data->ConnectionPath() : Data->UserFolder);
    Data->onAfterOpen(tblTempShare, "tblTempShare");
    if (srcTempShare && srcTempShare->table() != &tblTempShare)
        srcTempShare->setTable(&tblTempShare);
}

void TfrmInpuBorr::loadTempShare()
{
    TData& d = *Data;
    // Cleared before the checks, so that an early return leaves no keys of an account loaded
    // earlier.
    loadedShares_.clear();
    if (!shows(srcLoans) || !d.tblShare.isOpen() || !tblTempShare.isOpen())
        return;
    const xbase::Table& loans = d.tblLoans;
    // While this is set, tblTempShareBeforePost returns at once, so rows copied from SHARE keep
    // their stored amounts. It has to be cleared on the error path too, or the user's own new rows
    // would go without their calculation.
    loadingShares_ = true;
    try {
        loadedShares_ = records::LoadTempShare(tblTempShare, d.tblShare, d.tblInvestors, d.CurAccount, DistLoanAmount,
                                               loans.asCurrency("PAYMENT"), mayEdit());
    } catch (...) {
        loadingShares_ = false;
        throw;
    }
    loadingShares_ = false;
    tblTempShare.first();
    // The grid and the navigator take the reopened, refilled table afresh.
    if (srcTempShare) {
        srcTempShare->setTable(nullptr);
        srcTempShare->setTable(&tblTempShare);
    }
}

// Takes the defaults from the current COMPANY row; without one the result stays as ShareDefaults
// constructs it.
records::ShareDefaults TfrmInpuBorr::shareDefaults() const
{
    records::ShareDefaults def;
    const xbase::Table& c = Data->tblCompany;
    if (!c.onRowBeforeEnd())
        return def;
    def.defDP = base::trim(c.asString("DEF_D_P"));
    def.defServ = c.asFloat("DEF_SERV");
    def.minServ = c.asCurrency("MIN_SERV");
    // The cast drops a fraction, so 2.7 would count as 2.
    def.getPpp = static_cast<int>(c.asFloat("GET_PPP"));
    def.getLate = static_cast<int>(c.asFloat("GET_LATE"));
    return def;
}

// Reads all rows into memory, has CalcDistribution work on them as one set, then stores each row
// again. It runs after every kind of edit and once more before the write-back.
void TfrmInpuBorr::DoTheCalc()
{
    if (!tblTempShare.isOpen())
        return;
    TData& d = *Data;
    xbase::Table& loans = d.tblLoans;
    const bool haveLoan = shows(srcLoans);
    records::DistributionLoan loan;
    loan.loanAmount = DistLoanAmount;
    if (haveLoan)
        loan = records::DistributionLoanOf(core::ReadLoanRow(loans), DistLoanAmount);
    // A row still in edit is posted first, so the calculation reads what was just typed and the
    // walk does not start on an unfinished row.
    postPending(tblTempShare);
    const xbase::Bookmark here = tblTempShare.bookmark();
    // The two lists run in parallel: recs[i] is the record number of rows[i]. Writing back by
    // record number does not depend on the index order.
    std::vector<records::ShareRow> rows;
    std::vector<std::uint32_t> recs;
    for (tblTempShare.first(); !tblTempShare.eof(); tblTempShare.next()) {
        rows.push_back(records::ReadShareRow(tblTempShare));
        recs.push_back(tblTempShare.recNo());
    }
    // A blank date on the page means today.
    const base::Date asOf = dtToday->date().isBlank() ? base::Date::today() : dtToday->date();
    const records::DistributionTotals t =
        records::CalcDistribution(rows, loan, shareDefaults(), asOf, FirstDistributionCalc);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        tblTempShare.go(recs[i]);
        tblTempShare.edit();
        // tblTempShareBeforePost acts on inserted rows only, so storing these edited rows does not
        // apply the entry rules again.
        records::WriteShareRow(tblTempShare, rows[i]);
        tblTempShare.post();
    }
    if (here.valid())
        tblTempShare.gotoBookmark(here);
    else
        tblTempShare.first();
    ServicingFeeTotal = t.servicingFeeTotal;
    ShareFractionTotal = t.shareFractionTotal;
    if (t.overHundred)
        ui::prompt().warning("WARNING - Check Distribution. One investor owns over 100% of loan.\r"
                             "             (Disregard if the Loan Amount was Lowered)");
    // SRVC_DOL is touched only when it differs, so a mere recalculation does not put the loan row
    // into edit. The change is not posted here.
    if (haveLoan && mayEdit() && !loans.readOnly() && loans.asCurrency("SRVC_DOL") != ServicingFeeTotal) {
        loans.editRow();
        loans.setCurrency("SRVC_DOL", ServicingFeeTotal);
    }
    FirstDistributionCalc = false;
    // PostLoanDist compares these two texts with "100.00" and "0.00", so their format is part of
    // its rule.
    setLabel("lblPctAssign", t.pctAssignText);
    setLabel("lblUnAssignBal", t.unassignedText);
}

// Works on the work table's current row and gives 0 when there is none.
int TfrmInpuBorr::xDaysDance(base::Date periodStart, base::Date periodEnd)
{
    if (!tblTempShare.isOpen() || !tblTempShare.onRowBeforeEnd())
        return 0;
    return records::ShareDaysInPeriod(records::ReadShareRow(tblTempShare), periodStart, periodEnd);
}

// Completes a newly inserted row from the loan's amount and payment before it is stored; edited
// rows pass unchanged.
void TfrmInpuBorr::tblTempShareBeforePost()
{
    if (loadingShares_ || tblTempShare.state() != xbase::State::Insert || !mayEdit())
        return;
    const xbase::Table& loans = Data->tblLoans;
    records::ShareRow r = records::ReadShareRow(tblTempShare);
    r.payment = tblTempShare.asCurrency("PAYMENT");
    records::ApplyNewShareRow(r, DistLoanAmount, shows(srcLoans) ? loans.asCurrency("PAYMENT") : base::Currency(),
                              TfrmMain::IniSwitch(records::DaysWeightedShareEntrySwitch));
    // Only these three fields go back into the row; anything else the rule changes in r is
    // dropped.
    tblTempShare.setCurrency("AMT_INVEST", r.amtInvest);
    tblTempShare.setFloat("PRCT_SHARE", r.prctShare);
    tblTempShare.setCurrency("PAYMENT", r.payment);
}

// Turns the current row into a marked one instead of deleting it, after a question that defaults
// to No.
void TfrmInpuBorr::tblTempShareBeforeDelete()
{
    if (!mayEdit() || !tblTempShare.onRowBeforeEnd())
        return;
    if (ui::prompt().yesNo("If an Investor is cashing out, add a negative entry.\r             Do not Remove it here.\r"
                           "Are you sure you still want to Delete this Investor?",
                           ui::Answer::No) == ui::Answer::Yes) {
        tblTempShare.editRow();
        tblTempShare.setString("INV_NUM", "DELETED");
        tblTempShare.setBoolean("REMOVE", true);
        // With its amounts at zero the marked row, which DoTheCalc still reads, adds nothing to
        // the sums.
        for (const char* f : {"AMT_INVEST", "PRCT_SHARE", "PAYMENT", "SRVC_FEE", "SRVC_DIFF", "SRVC_MIN", "INV_PPP",
                              "INV_LATE", "DAYS_IN"})
            tblTempShare.setFloat(f, 0);
        tblTempShare.setString("SRVC_D_P", "");
        for (const char* f : {"DATE_IN", "DATE_OUT"})
            tblTempShare.clearField(f);
        tblTempShare.setString("NOTE", "");
        tblTempShare.post();
        DistributionChanged = true;
    }
    DoTheCalc();
}

// False keeps the navigator from acting itself, either because editing is not allowed or because
// the work was done here. The other buttons pass.
bool TfrmInpuBorr::LoanDistNavBeforeAction(ui::NavButton button)
{
    using ui::NavButton;
    const bool changes = button == NavButton::Insert || button == NavButton::Delete || button == NavButton::Edit;
    if (changes && !mayEdit())
        return false;
    if (button == NavButton::Delete) {
        // The row is only marked; the write-back removes it from SHARE.
        ui::guarded([this] { tblTempShareBeforeDelete(); });
        return false;
    }
    if (button == NavButton::Insert || button == NavButton::Edit) {
        // The detail window makes the row itself; the navigator only asks for it.
        ui::guarded([this, button] { LoanDistNavClick(button); });
        return false;
    }
    return true;
}

void TfrmInpuBorr::LoanDistNavClick(ui::NavButton button)
{
    using ui::NavButton;
    if (!fLoanPmtOk())
        return;
    // Set before the window opens, so PostLoanDist recalculates and writes back even if the window
    // is closed without a change.
    DistributionChanged = true;
    if (button == NavButton::Insert || button == NavButton::Edit) {
        if (button == NavButton::Edit && !tblTempShare.onRowBeforeEnd())
            return;
        auto window = std::make_unique<TfrmLoanDist>(this, tblTempShare);
        // A delete inside the detail window goes through the same marking as one on the navigator.
        window->deleteRow = [this] { tblTempShareBeforeDelete(); };
        if (button == NavButton::Insert)
            window->DistDetailNavClick(NavButton::Insert);
        // If the insert did not leave the table in edit, there is no row to show and the window
        // stays closed.
        if (button == NavButton::Edit || tblTempShare.editing())
            core::ShowModalWindow(*window);
        // The window is gone before DoTheCalc walks the table it worked on.
        window.reset();
    }
    DoTheCalc();
    const xbase::Table& loans = Data->tblLoans;
    setLabel("lblTotSvcFee", base::formatCurrency("###,###,##0.00",
                                                  shows(srcLoans) ? loans.asCurrency("SRVC_DOL") : base::Currency()));
}

void TfrmInpuBorr::LoanDistGridDblClick()
{
    if (!mayEdit() || !tblTempShare.onRowBeforeEnd() || base::trim(tblTempShare.asString("INV_NUM")).empty())
        return;
    ui::guarded([this] { LoanDistNavClick(ui::NavButton::Edit); });
}

void TfrmInpuBorr::dtTodayChange()
{
    if (!released_)
        ui::guarded([this] { DoTheCalc(); });
}

// Opens the table exclusively to empty it, then shared again; the index tag is set anew after the
// reopening.
void TfrmInpuBorr::emptyTempShare()
{
    if (tblTempShare.path().empty())
        return;
    tblTempShare.close();
    tblTempShare.open(xbase::OpenMode::Exclusive);
    tblTempShare.emptyTable();
    tblTempShare.close();
    tblTempShare.open(xbase::OpenMode::Shared);
    tblTempShare.setIndexTag("INV_NUM");
}

// Returns false without a loan and true once the page is dealt with. If the user declines to
// leave, SilentAbort is thrown before the distribution is written.
bool TfrmInpuBorr::PostLoanDist()
{
    if (!shows(srcLoans))
        return false;
    TData& d = *Data;
    xbase::Table& loans = d.tblLoans;
    const bool edit = mayEdit() && !loans.readOnly();
    // 2.
    b_prop_stretExit();
    if (edit && loans.asBoolean("EXNOTE") && loans.asFloat("NOTESEL_Y") == 0) {
        loans.editRow();
        loans.setFloat("NOTESEL_Y", loans.asFloat("RATE"));
    }
    // 3.
    auto label = [this](const char* name) {
        auto* l = qobject_cast<QLabel*>(control(name));
        return l ? l->text() : QString();
    };
    // A loan without any participation yet (nothing on the page) is not asked about.
    const bool haveRows = tblTempShare.isOpen() && !tblTempShare.isEmpty();
    // Either label being off is enough: "99.99" assigned asks even with "0.00" left. A label that
    // is not found gives an empty text and so asks too. Status "I" and a zero balance are exempt.
    if (haveRows && base::trim(loans.asString("PIPESTAT")) != "I" && loans.asCurrency("REM_BAL") != base::Currency() &&
        (label("lblPctAssign") != QStringLiteral("100.00") || label("lblUnAssignBal") != QStringLiteral("0.00")) &&
        ui::prompt().yesCancel("As of today the loan is not fully distributed. Exit Anyway?") != ui::Answer::Yes)
        throw records::SilentAbort{};
    // 4.
    if (DistributionChanged && edit && tblTempShare.isOpen()) {
        // The stored figures are those of today, whatever date was being tried on the page.
        dtToday->setDate(base::Date::today());
        DoTheCalc();
        const std::string account = d.CurAccount;
        if (records::AccountShareKeys(d.tblShare, account) != loadedShares_) {
            // Another workstation wrote this account's distribution since it was loaded here.
            ui::prompt().warning(records::MsgDistributionChangedElsewhere);
            // The edits made here are given up in favour of SHARE's rows. The return skips
            // emptyTempShare, so the reloaded rows stay on the page.
            DistributionChanged = false;
            CreateTempShare();
            loadTempShare();
            DoTheCalc();
            return true;
        }
        const std::string lastName = d.tblBorrowers.onRowBeforeEnd() ? d.tblBorrowers.asString("L_NAME") : std::string();
        records::WriteBackShares(tblTempShare, d.tblShare, account, lastName, [&account] {
            TfrmMain::WriteAuditLog(account, "DEL", "DELELED DISTRIBUTION RECORD");
        });
        loans.editRow();
        loans.setCurrency("SRVC_DOL", ServicingFeeTotal);
        // A total of 100 is stored as 1.
        loans.setCurrency("PRC_DIST", ShareFractionTotal / 100);
        postPending(loans);
        DistributionChanged = false;
        // Taken again after the write, or the next call would see this window's own rows as
        // another workstation's.
        loadedShares_ = records::AccountShareKeys(d.tblShare, account);
    }
    // 5.
    emptyTempShare();
    return true;
}

// Counts the investors as of today into the loan's BENE_NUM, leaving the loan row unposted.
void TfrmInpuBorr::btnBeneCountClick()
{
    if (!tblTempShare.isOpen() || !shows(srcLoans) || !mayEdit())
        return;
    postPending(tblTempShare);
    std::vector<records::ShareRow> rows;
    const xbase::Bookmark here = tblTempShare.bookmark();
    for (tblTempShare.first(); !tblTempShare.eof(); tblTempShare.next())
        rows.push_back(records::ReadShareRow(tblTempShare));
    if (here.valid())
        tblTempShare.gotoBookmark(here);
    xbase::Table& loans = Data->tblLoans;
    loans.editRow();
    loans.setInteger("BENE_NUM", records::CountInvestors(rows, base::Date::today()));
}
