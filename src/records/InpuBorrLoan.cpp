// The loan window's loan terms and APR: the payment, closing costs, the APR and the high-cost
// test, odd days, points, reserves, ratios and yield, fundings, and the field rules.
#include "records/InpuBorr.h"
#include "records/InpuBorrKit.h"

using namespace records::inpuborr;

// ---------------------------------------------------------------- closing-cost flags

void TfrmInpuBorr::SaveLoanPPP()
{
    // Does nothing for a user without edit rights or once the window is released, so the stored
    // flags stay as they were.
    if (!mayEdit() || released_)
        return;
    xbase::Table& loans = Data->tblLoans;
    if (!shows(srcLoans))
        return;
    // Pairs of box position and tick. They are gathered in whatever order findChildren gives, so
    // the position travels with each tick.
    std::vector<std::pair<int, bool>> toBroker, inApr;
    for (QCheckBox* b : findChildren<QCheckBox*>()) {
        const std::string name = ui::fromQ(b->objectName());
        // A position of 0 means the name does not match that prefix, so other check boxes in the
        // window fall through both tests and are ignored.
        if (const int n = records::FeeBoxPosition(name, "ckbx_Def_PPP"))
            inApr.emplace_back(n, b->isChecked());
        else if (const int m = records::FeeBoxPosition(name, "ckbx_PPP"))
            toBroker.emplace_back(m, b->isChecked());
    }
    // PPP_1 takes the paid-to-broker ticks and PPP_3 the in-APR ticks; swapping the two would turn
    // one meaning into the other without any error.
    const std::string first = records::FeeFlagText(toBroker);
    const std::string second = records::FeeFlagText(inApr);
    // Nothing to store when the boxes say what the row holds.
    if (loans.asString("PPP_1") == base::trim(first) && loans.asString("PPP_3") == base::trim(second))
        return;
    // The row is left in edit: this method does not post, so the flags are stored with whatever
    // posts the loan row next.
    loans.editRow();
    loans.setString("PPP_1", first);
    loans.setString("PPP_3", second);
}

// ---------------------------------------------------------------- loan payment

void TfrmInpuBorr::AutoCalcFields()
{
    // Recomputes the payment in three steps: the row's terms go into ComputeLoanPayment, the
    // result is written back to the row, then the figures that depend on it are refreshed. Many
    // handlers below end here after changing a term.
    if (released_)
        return;
    TData& d = *Data;
    // Stays true when no loan row is shown, because the return inside the lambda leaves only the
    // lambda. The two refreshes at the end then still run and can clear figures of an earlier
    // loan.
    bool refresh = true;
    // The bound controls have stored what they hold by the time their exit runs this, so the
    // row holds the terms as typed.
    ui::guarded([&] {
        if (!shows(srcLoans))
            return;
        xbase::Table& loans = d.tblLoans;
        records::LoanPaymentOptions options;
        options.readOnlyUser = d.ReadOnlyUser;
        options.canadianFeatures = d.Options.OptCanadianFeatures() == 'Y';
        const records::LoanPaymentResult result = records::ComputeLoanPayment(records::LoanTermsFromRow(loans), options);
        refresh = result.refreshFigures;
        // The result goes into the row before any message appears. The texts that come back are
        // shown as warnings after the calculation's own messages.
        const std::vector<std::string> unfit = records::ApplyLoanPaymentToRow(result, loans);
        if (result.lblPaymentCaption)
            if (auto* l = qobject_cast<QLabel*>(control("lblPayment")))
                l->setText(Q(*result.lblPaymentCaption));
        records::ShowLoanPaymentMessages(result);
        for (const std::string& m : unfit)
            ui::prompt().warning(m);
    });
    if (!refresh)
        return;
    // Both read the loan row again (LOANAMT, ENC_SENIOR, PAYMENT), so they must come after the
    // result has been applied to it.
    ComputeLTVs();
    ComputePmtWithImpound();
}

// The payment calculation receives this same option, so leaving the box reruns it only where
// Canadian features are switched on.
void TfrmInpuBorr::ckbxCA_DREExit()
{
    if (Data->Options.OptCanadianFeatures() == 'Y')
        AutoCalcFields();
}

// Fills in the balloon day as the user enters the field. The rule is given the read-only flag
// along with the terms, and when it returns no day the row is not touched.
void TfrmInpuBorr::L_Balloon_DayEnter()
{
    if (released_ || !shows(srcLoans))
        return;
    ui::guarded([this] {
        xbase::Table& loans = Data->tblLoans;
        if (const auto day = records::BalloonDayOnEnter(records::LoanTermsFromRow(loans), Data->ReadOnlyUser)) {
            loans.editRow();
            loans.setDate("BALLON_DAY", *day);
        }
    });
}

// ---------------------------------------------------------------- handlers of the rules that
// follow: their rules come with the loan calculations, the distribution, the encumbrances, the
// fundings, the referrals and notes, and the field rules of the window.

// ---------------------------------------------------------------- closing costs and APR

void TfrmInpuBorr::setLabel(const char* name, const std::string& text)
{
    // A name with no label behind it is skipped silently, since qobject_cast gives null for a
    // missing control or one of another class. Callers can therefore set labels without testing
    // for them.
    if (auto* l = qobject_cast<QLabel*>(control(name)))
        l->setText(Q(text));
}

// Turns the tick boxes into two arrays for the closing-cost calculation. Positions count from 1
// and slots from 0, so box 1 lands in slot 0 and box 41 in slot 40; a position with no box stays
// false.
void TfrmInpuBorr::readFeeBoxes(std::array<bool, 41>& inApr, std::array<bool, 41>& toBroker) const
{
    inApr.fill(false);
    toBroker.fill(false);
    for (QCheckBox* b : findChildren<QCheckBox*>()) {
        const std::string name = ui::fromQ(b->objectName());
        // The range test keeps the index inside the 41 slots. It also drops position 0, which
        // stands for a name that does not match.
        if (const int n = records::FeeBoxPosition(name, "ckbx_Def_PPP"); n >= 1 && n <= 41)
            inApr[static_cast<std::size_t>(n - 1)] = b->isChecked();
        else if (const int m = records::FeeBoxPosition(name, "ckbx_PPP"); m >= 1 && m <= 41)
            toBroker[static_cast<std::size_t>(m - 1)] = b->isChecked();
    }
}

// Runs the whole chain, and the order matters: the closing costs set PaidToBroker and
// TotalClosing, the high-cost test reads the first and the Article 7 test the second. CloseAPR
// leaves its answer in ComputedApr, which is then stored and shown.
void TfrmInpuBorr::CalcAll()
{
    if (released_ || !shows(srcLoans))
        return;
    TData& d = *Data;
    xbase::Table& loans = d.tblLoans;
    // 1. The fundings first, so that the figures follow them (a read-only user changes nothing).
    if (mayEdit() && loans.asBoolean("INCR_LOAN") && d.Options.OptIncrementalOnLoanAmount() != 'Y')
        records::RecalcIncrementalFunding(d.CurAccount);
    // 2.
    CalcClosingCost();
    // Takes PaidToBroker from the member that CalcClosingCost has just set, so it cannot move
    // ahead of that call.
    sec32compute();
    CloseAPR();
    // 3. Only a changed figure edits the row, and a row that was at rest is stored again at once,
    // so that a Save or a page change holds no lock on the loan.
    if (mayEdit() && std::fabs(ComputedApr) < 100) {
        // The APR is compared and stored at three decimals: 7.12345 becomes 7.123, so a difference
        // further down does not edit the row. A figure of 100 or more, in either direction, is not
        // stored at all.
        const double apr = vem32::RoundDecimals(ComputedApr, 3);
        if (loans.state() != xbase::State::Browse || loans.asFloat("APR") != apr) {
            // Must be read before editRow, which changes the state. A row the user was already
            // editing is not posted here, so the other changes in it stay open.
            const bool atRest = loans.state() == xbase::State::Browse;
            loans.editRow();
            loans.setFloat("APR", apr);
            if (atRest)
                loans.post();
        }
    }
    // 4.
    Article7Total = records::Article7Cost(TotalClosing, loans.asCurrency("TITLE"), loans.asCurrency("RECORDING"));
    if (records::Article7Exceeded(base::trim(loans.asString("PIPESTAT")), Article7Total))
        ui::prompt().warning(records::MsgArticle7);
    // 5.
    if (loans.asBoolean("STEPRT_YN")) {
        // For a step-rate loan the caption replaces the percentage and the member is zeroed. This
        // comes after step 3, so the APR field has already been given the computed figure.
        setLabel("lblAPR", "STEP RATE");
        ComputedApr = 0;
    } else {
        setLabel("lblAPR", base::formatFloat("###0.000", ComputedApr) + "%");
    }
}

// Works out the closing-cost totals from the row, the tick boxes and the options, keeps them in
// members for CalcAll and sec32compute, shows them, and stores them if they changed. The step
// numbers follow the calculation's rules, not the order of the code.
void TfrmInpuBorr::CalcClosingCost()
{
    if (released_ || !shows(srcLoans))
        return;
    TData& d = *Data;
    xbase::Table& loans = d.tblLoans;
    // 3. to 5. The totals are kept for a read-only user too: the Article 7 test reads them.
    records::ClosingCostInput in = records::ClosingCostInputFromRow(loans);
    // The ticks come from the boxes on screen and not from PPP_1 and PPP_3, so a tick that
    // SaveLoanPPP has not stored yet already counts.
    readFeeBoxes(in.inApr, in.toBroker);
    in.incrementalOnLoanAmount = d.Options.OptIncrementalOnLoanAmount() == 'Y';
    in.perDiem365 = d.Options.Opt365DayInterest() == '5';
    const records::ClosingCost c = records::ComputeClosingCost(in);
    // These four members are set before the rights test below. PaidToBroker feeds sec32compute and
    // TotalClosing feeds the Article 7 figure in CalcAll, both of which also run for a read-only
    // user.
    PrepaidFinanceCharge = c.prepaidFinanceCharge;
    PaidToBroker = c.toBroker;
    TotalClosing = c.total;
    PaidToOthers = c.toOthers;
    // 1. and 2.
    if (!mayEdit()) {
        // A user without edit rights sees these three labels blanked. The method then ends, so
        // PerDiem, the other labels and the row keep what they had.
        for (const char* name : {"lblAmtFin", "lblTotFin", "lblPrepFinChg"})
            setLabel(name, " ");
        return;
    }
    // 6. and 7.
    PerDiem = c.perDiem;
    setLabel("lblPerDiem", "Days @ " + base::formatCurrency("$###,###,##0.00", PerDiem));
    // Needs the PerDiem set just above. If it changes the odd-days amount it puts the row in edit;
    // the unchanged test below then fails, and the new amount is posted together with the totals.
    CalcODD_DAYS();
    // 8. to 11.
    setLabel("lblTotalClosing", base::formatCurrency("$####,###,##0.00", TotalClosing));
    // This is the APR as stored in the row. When CalcAll is running it replaces this text at its
    // end with the newly computed figure.
    setLabel("lblAPR", base::formatFloat("##0.000", loans.asFloat("APR")) + "%");
    setLabel("lblPrepFinChg", base::formatCurrency("$####,##0.00", PrepaidFinanceCharge));
    setLabel("lblAmtFin", base::formatCurrency("$####,##0.00", c.amountFinanced));
    setLabel("lblTotFin", base::formatCurrency("$####,##0.00", c.financeCharge));
    setLabel("lblNetProceeds", base::formatCurrency("$####,##0.00", c.netProceeds));
    // 12. Unchanged totals leave a row at rest alone.
    const bool unchanged = loans.state() == xbase::State::Browse && loans.asCurrency("TOTFEES") == c.total &&
                           loans.asCurrency("TOT_TO_BKR") == c.toBroker && loans.asCurrency("TOT_TO_OTH") == c.toOthers &&
                           loans.asCurrency("APRFEES") == c.prepaidFinanceCharge &&
                           loans.asCurrency("APRFINCHRG") == c.financeCharge &&
                           loans.asCurrency("APRAMTFIN") == c.amountFinanced &&
                           loans.asCurrency("APRTOTPMTS") == c.totalOfPayments;
    if (unchanged)
        return;
    // The post at the end also closes an edit that was already open, so other pending changes in
    // the loan row are stored along with these totals.
    loans.editRow();
    loans.setCurrency("TOTFEES", c.total);
    loans.setCurrency("TOT_TO_BKR", c.toBroker);
    loans.setCurrency("TOT_TO_OTH", c.toOthers);
    loans.setCurrency("APRFEES", c.prepaidFinanceCharge);
    loans.setCurrency("APRFINCHRG", c.financeCharge);
    loans.setCurrency("APRAMTFIN", c.amountFinanced);
    loans.setCurrency("APRTOTPMTS", c.totalOfPayments);
    loans.post();
}

// Computes the APR from the loan row and leaves it in ComputedApr. It writes nothing to the table;
// CalcAll does the storing.
void TfrmInpuBorr::CloseAPR()
{
    // Cleared before the tests, so that an early return cannot leave the APR of an earlier loan in
    // the member.
    ComputedApr = 0;
    if (released_ || !shows(srcLoans))
        return;
    TData& d = *Data;
    const records::LoanApr apr =
        records::ComputeLoanApr(records::LoanAprInputFromRow(d.tblLoans, d.Options.OptIncrementalOnLoanAmount() == 'Y'));
    if (apr.warning)
        ui::prompt().warning(records::MsgAprErrors);
    // The marker stays once shown while the window is open.
    if (apr.solved && lbl_io)
        lbl_io->show();
    // Taken over whether or not a warning was shown, so the caller sees the figure that belongs to
    // the message.
    ComputedApr = apr.apr;
}

void TfrmInpuBorr::ComputeBtnClick()
{
    if (released_)
        return;
    ui::guarded([this] {
        CalcAll();
        // CalcAll has its own test for a loan row, but that return ends only CalcAll; without this
        // one the balloon check would read a row that is not there.
        if (!shows(srcLoans))
            return;
        const xbase::Table& loans = Data->tblLoans;
        // The message appears when the balloon is below 90 percent of a payment. With a payment of
        // 1,000.00 the limit is 900.00: a balloon of 850.00 brings the message and one of 950.00
        // does not.
        if (Currency::fromReal(loans.asCurrency("PAYMENT").real() * 0.9L) > loans.asCurrency("BALLON_AMT"))
            ui::prompt().information(records::MsgBalloonIncludesLast);
    });
}

// Tells a caller whether it may go on. Status, loan type and payment decide together, and having
// no loan row counts as no payment. The warning is given here, so a caller need not add its own.
bool TfrmInpuBorr::fLoanPmtOk()
{
    const bool have = shows(srcLoans);
    const xbase::Table& loans = Data->tblLoans;
    if (have && records::LoanPaymentEntered(base::trim(loans.asString("PIPESTAT")), base::trim(loans.asString("TYPE_LOAN")),
                                            loans.asCurrency("PAYMENT")))
        return true;
    ui::prompt().warning(records::MsgEnterPaymentFirst);
    return false;
}

// Runs the high-cost test on the loan row, the property's occupancy, the broker fees and the table
// of T-bill rows. The figures are shown to every user, but the overall verdict and the SEC32 field
// change only for one who may edit.
void TfrmInpuBorr::sec32compute()
{
    if (released_ || !shows(srcLoans))
        return;
    TData& d = *Data;
    xbase::Table& loans = d.tblLoans;
    records::HighCostInput in = records::HighCostInputOf(core::ReadLoanRow(loans));
    // Without a property row the loan is tested as not owner-occupied; the shows test also keeps
    // the field from being read off some other row.
    in.OWNER_OCC = shows(srcProperties) && d.tblProperties.asBoolean("OWNER_OCC");
    in.brokerFees = PaidToBroker;
    const records::HighCost h = records::ComputeHighCost(in, records::ReadTBillRows(d.tblTBill));
    // 1. to 9.
    setLabel("lbl_tbill_yrs", h.yearsText);
    setLabel("lbl_tb_plus_limit", h.limitCaption);
    setLabel("lbl_tbill_rate", h.yieldText);
    setLabel("lbl_tbill_plus", h.limitText);
    setResultLabel("I_over", h.aprTest);
    setResultLabel("F_over", h.feeTest);
    setLabel("lbl_fcharges_32", h.feesText);
    setLabel("lbl_amt_fin_32", h.amountFinancedText);
    setLabel("lbl_amt_limit_32", h.feeLimitText);
    setLabel("lbl_Not32", h.exemption);
    // 10.
    if (!mayEdit())
        return;
    // 11. and 12.
    if (h.exemption.empty()) {
        // An empty exemption text means the test applies, so the verdict label is set and shown.
        // Otherwise the label is hidden, and lbl_Not32 above carries the reason.
        if (h.overall)
            setResultLabel("lbl_sec32", *h.overall);
        if (QWidget* l = control("lbl_sec32"))
            l->show();
    } else if (QWidget* l = control("lbl_sec32")) {
        l->hide();
    }
    // No verdict leaves the field alone. A blank field is tested separately from false, so that a
    // first answer of false is still written instead of being taken for unchanged.
    if (h.sec32 && (loans.isBlank("SEC32") || loans.asBoolean("SEC32") != *h.sec32)) {
        loans.editRow();
        loans.setBoolean("SEC32", *h.sec32);
    }
}

void TfrmInpuBorr::setResultLabel(const char* name, records::HighCostResult result)
{
    auto* l = qobject_cast<QLabel*>(control(name));
    if (!l)
        return;
    l->setText(QString::fromLatin1(records::HighCostText(result)));
    QPalette p = l->palette();
    // There is no default case, so a new result value needs its own colour here; without one the
    // label would keep the colour of the previous result.
    switch (result) {
    case records::HighCostResult::Pass: p.setColor(QPalette::Window, QColor(0, 255, 0)); break;
    case records::HighCostResult::Fail: p.setColor(QPalette::Window, QColor(255, 0, 0)); break;
    case records::HighCostResult::Incomplete: p.setColor(QPalette::Window, QColor(255, 255, 0)); break;
    }
    // A QLabel does not paint its own background by default, so without this the colour set for
    // the Window role would not show.
    l->setAutoFillBackground(true);
    l->setPalette(p);
}

// Suggests the odd days once both the funding date and the first payment date are in. Unlike the
// odd-days button it sets only the day count and respects an amount already entered.
void TfrmInpuBorr::L_Date_pmt_1Exit()
{
    if (released_)
        return;
    ui::guarded([this] {
        if (!shows(srcLoans))
            return;
        xbase::Table& loans = Data->tblLoans;
        const base::Date fund = loans.asDate("DATE_FUND");
        const base::Date first = loans.asDate("DATE_PMT_1");
        // Leaves only the lambda, so pCheckLoanEntries at the end still runs when a date is blank.
        if (fund.isBlank() || first.isBlank())
            return;
        const records::OddDaysCount count =
            records::CountOddDays(loans.asString("TYPE_LOAN"), loans.asString("PIPESTAT"),
                                  loans.asString("PER_PERIOD"), fund, first, false);
        if (count.engineType) {
            engineTypeOddDays();
            return;
        }
        // The cast drops the cents, so an amount of 0.75 still counts as none. From 1.00 upwards
        // the amount is taken as entered, and the day count is not overwritten.
        const bool noAmount = static_cast<long long>(loans.asFloat("ODD_DAYS")) == 0;
        if (records::OddDaysStorable(count.days) && noAmount) {
            if (mayEdit()) {
                loans.editRow();
                loans.setInteger("ODD_DAY_N", count.days);
                ui::prompt().information("Payment Zero Odd Days = " + std::to_string(count.days));
            }
        } else if (Data->DebugMode()) {
            // Reached when the count cannot be stored or an amount is already there. The row stays
            // as it is, and only debug mode reports the count.
            ui::prompt().information("Payment Zero Odd Days (not overwritten) = " + std::to_string(count.days));
        }
    });
    pCheckLoanEntries();
}

// Shared by the first-payment date, the odd-days button and the funding date. It does not test for
// a loan row itself; each of those callers has done so.
void TfrmInpuBorr::engineTypeOddDays()
{
    // The engine's own schedule carries the first period's interest: no odd days.
    if (mayEdit()) {
        Data->tblLoans.editRow();
        Data->tblLoans.setInteger("ODD_DAY_N", 0);
    }
    // Runs for a read-only user too, and has to follow the reset so that the payment is worked out
    // with zero odd days in the row.
    AutoCalcFields();
}

// The button replaces both the day count and the amount, whatever was entered before, and posts
// them at once.
void TfrmInpuBorr::Oddd_daysBtnClick()
{
    if (released_ || !shows(srcLoans))
        return;
    ui::guarded([this] {
        xbase::Table& loans = Data->tblLoans;
        const records::OddDaysCount count =
            records::CountOddDays(loans.asString("TYPE_LOAN"), loans.asString("PIPESTAT"), loans.asString("PER_PERIOD"),
                                  loans.asDate("DATE_FUND"), loans.asDate("DATE_PMT_1"), true);
        if (count.engineType) {
            engineTypeOddDays();
            return;
        }
        if (!records::OddDaysStorable(count.days) || !mayEdit())
            return;
        loans.editRow();
        loans.setInteger("ODD_DAY_N", count.days);
        // PerDiem is the figure from the last CalcClosingCost run with edit rights; this method
        // does not work it out again.
        loans.setCurrency("ODD_DAYS", records::OddDaysInterest(count.days, PerDiem));
        loans.post();
    });
}

void TfrmInpuBorr::CalcODD_DAYS()
{
    if (released_ || !mayEdit() || !shows(srcLoans))
        return;
    xbase::Table& loans = Data->tblLoans;
    const int days = static_cast<int>(loans.asInteger("ODD_DAY_N"));
    // Zero days leaves ODD_DAYS as it is, so an amount entered by hand without a day count
    // survives a recalculation.
    if (days == 0)
        return;
    const Currency amount = records::OddDaysInterest(days, PerDiem);
    // The field keeps cents: an amount that reads the same leaves a row at rest alone.
    if (loans.state() == xbase::State::Browse && loans.asCurrency("ODD_DAYS") == amount.cents())
        return;
    // Left in edit on purpose of the callers' flow: CalcClosingCost posts the row afterwards,
    // while on leaving the day field the edit simply stays open.
    loans.editRow();
    loans.setCurrency("ODD_DAYS", amount);
}

void TfrmInpuBorr::EditODD_DAY_NExit()
{
    if (!released_)
        ui::guarded([this] { CalcODD_DAYS(); });
}

void TfrmInpuBorr::EditPOINTSExit()
{
    if (released_ || !mayEdit() || !shows(srcLoans))
        return;
    ui::guarded([this] {
        xbase::Table& loans = Data->tblLoans;
        // Picks the base for the points. On an incremental loan with a note of 200,000 and a loan
        // amount of 50,000 the flag is true, unless the option puts increments on the loan amount;
        // for any other loan it is false.
        const bool onNote = loans.asBoolean("INCR_LOAN") && Data->Options.OptIncrementalOnLoanAmount() != 'Y';
        const auto amount = records::PointsAmount(loans.asFloat("POINTS"), onNote, loans.asCurrency("NOTEPUR"),
                                                  loans.asCurrency("LOANAMT"));
        // No amount means there is nothing to store, so a total that is already in TOTPOINTS is
        // kept.
        if (!amount)
            return;
        loans.editRow();
        loans.setCurrency("TOTPOINTS", *amount);
    });
}

// Common rule of the three reserve fields. The arguments are field names in a fixed order: months,
// monthly amount, then the field to fill. As all three are plain strings, the compiler will not
// notice if two are swapped.
void TfrmInpuBorr::reserve(const char* months, const char* monthly, const char* reserveField)
{
    if (released_ || !mayEdit() || !shows(srcLoans))
        return;
    ui::guarded([&] {
        xbase::Table& loans = Data->tblLoans;
        const auto amount = records::ReserveAmount(loans.asFloat(months), loans.asCurrency(monthly));
        if (!amount)
            return;
        loans.editRow();
        loans.setCurrency(reserveField, *amount);
    });
}

void TfrmInpuBorr::EditHAZ_R_AMTExit()
{
    reserve("HAZ_R_MO", "HAZ_R_AMT", "HAZ_RESERV");
}

void TfrmInpuBorr::EditMOR_R_AMTExit()
{
    reserve("MOR_R_MO", "MOR_R_AMT", "MOR_RESERV");
}

void TfrmInpuBorr::EditPRO_R_AMTExit()
{
    reserve("PRO_R_MO", "PRO_R_AMT", "PRO_RESERV");
}

void TfrmInpuBorr::PCalcRatios()
{
    // Cleared first, so that a missing borrower row leaves no ratios of an earlier borrower on
    // screen.
    setLabel("lblFirstRatio", "");
    setLabel("lblSecondRatio", "");
    if (released_ || !shows(srcBorrowers))
        return;
    const xbase::Table& b = Data->tblBorrowers;
    const Currency payment = shows(srcLoans) ? Data->tblLoans.asCurrency("PAYMENT") : Currency();
    // Income and expenses are the totals stored in the row, which is why CalcTotIncExp writes them
    // before it calls this method. Without a loan row the payment counts as zero.
    const records::Ratios r = records::BorrowerRatios(payment, b.asCurrency("TOT_INC"), b.asCurrency("TOT_EXP"));
    setLabel("lblFirstRatio", r.first);
    setLabel("lblSecondRatio", r.second);
}

void TfrmInpuBorr::ComputeLTVs()
{
    if (released_)
        return;
    ui::guarded([this] {
        const bool haveLoan = shows(srcLoans);
        const bool haveProperty = shows(srcProperties);
        xbase::Table& properties = Data->tblProperties;
        // Without a loan row both amounts are zero, and LoanToValue decides whether that still
        // gives a ratio.
        const Currency loanAmt = haveLoan ? Data->tblLoans.asCurrency("LOANAMT") : Currency();
        const Currency senior = haveLoan ? Data->tblLoans.asCurrency("ENC_SENIOR") : Currency();
        // The two arrays go together by index: the appraisal value, its stored ratio and its label
        // come first, the broker's second. A change of order in one needs the same change in the
        // other.
        const std::pair<const char*, const char*> values[] = {{"APP_VALUE", "LTV_APP"}, {"BKR_VALUE", "LTV_BKR"}};
        const char* labels[] = {"lblAppraisal_LTV", "lblBValue_LTV"};
        for (int i = 0; i < 2; ++i) {
            auto* label = qobject_cast<QLabel*>(control(labels[i]));
            const auto ltv = haveProperty ? records::LoanToValue(loanAmt, senior, properties.asCurrency(values[i].first))
                                          : std::nullopt;
            // With no ratio the label is hidden and the stored figure is left alone; the loop goes
            // on to the other value.
            if (!ltv) {
                if (label)
                    label->hide();
                continue;
            }
            if (label) {
                label->setText(Q(records::LoanToValueText(*ltv)));
                label->show();
            }
            // The stored figure follows, except for a user who may not change the row.
            if (mayEdit() && !properties.readOnly() && properties.asInteger(values[i].second) != *ltv) {
                // Reached only when the figure differs, so a mere refresh does not put the
                // property row in edit. The row is not posted here.
                properties.editRow();
                properties.setInteger(values[i].second, *ltv);
            }
        }
    });
}

void TfrmInpuBorr::ComputePmtWithImpound()
{
    if (released_)
        return;
    auto* label = qobject_cast<QLabel*>(control("lblPmtWithImpound"));
    if (!label)
        return;
    const xbase::Table& loans = Data->tblLoans;
    const auto text = shows(srcLoans) ? records::PaymentWithImpound(loans.asCurrency("DRE_IMP_MO"),
                                                                    loans.asCurrency("PAYMENT"),
                                                                    loans.asCurrency("BORR_FEE"))
                                      : std::nullopt;
    // No text means no loan row or nothing to show. Hiding the label keeps an old total from
    // standing beside a new payment.
    if (!text) {
        label->hide();
        return;
    }
    label->setText(Q(*text));
    label->show();
}

void TfrmInpuBorr::BitBtnDo_YldClick()
{
    if (released_ || !mayEdit() || !shows(srcLoans))
        return;
    ui::guarded([this] {
        xbase::Table& loans = Data->tblLoans;
        const double yield =
            records::NoteYield(loans.asCurrency("LOANAMT"), loans.asFloat("RATE"), loans.asCurrency("NOTEPUR"));
        loans.editRow();
        loans.setFloat("NOTESEL_Y", yield);
    });
}

void TfrmInpuBorr::IncrementalBtnClick()
{
    if (released_ || !shows(srcLoans))
        return;
    {
        // Either the installation or the INI switch is enough to bring up the window with points.
        const bool withPoints =
            core::IsInstallation(Data->CompanyAccount, "DRO-V") || TfrmMain::IniSwitch("INCRPOINTS=TRUE");
        std::unique_ptr<ui::ModalWindow> window;
        if (withPoints)
            window = std::make_unique<TfrmIncrementalB>(this);
        else
            window = std::make_unique<TfrmIncremental>(this);
        core::ShowModalWindow(*window);
    }
    // The window is destroyed at the end of the block above, before this runs. The payment is
    // recalculated because the loan's amounts may have changed while it was open.
    AutoCalcFields();
}

void TfrmInpuBorr::L_Incr_LoanExit()
{
    if (released_)
        return;
    auto* box = qobject_cast<QCheckBox*>(control("L_Incr_Loan"));
    // The tick on screen goes before the stored field, as the two can differ until the box is
    // stored. The row is asked only when the box is missing.
    const bool incremental = box ? box->isChecked() : shows(srcLoans) && Data->tblLoans.asBoolean("INCR_LOAN");
    if (QWidget* b = control("IncrementalBtn"))
        b->setEnabled(incremental);
    // The balance is locked only for an incremental loan whose increments are not on the loan
    // amount, the same condition under which CalcAll recalculates the fundings.
    if (auto* e = qobject_cast<ui::DbEdit*>(control("edtRem_bal")))
        e->setDataReadOnly(incremental && Data->Options.OptIncrementalOnLoanAmount() != 'Y');
    // The note amount (the most the fundings may reach) goes with incremental loans.
    showField("EditNOTEPUR", incremental);
}

void TfrmInpuBorr::b_prop_stretExit()
{
    // CheckSAME.
    if (released_ || !mayEdit() || !shows(srcBorrowers))
        return;
    xbase::Table& b = Data->tblBorrowers;
    // Pending changes are stored first, so the test and the copy below work on a settled borrower
    // row.
    postPending(b);
    // Only a text that means "same address" triggers the copy; a real street is left as typed,
    // along with its city, state and zip.
    if (!records::MeansSameAddress(b.asString("PROP_STRET")))
        return;
    b.editRow();
    b.setString("PROP_STRET", b.asString("PRES_STRET"));
    b.setString("PROP_CITY", base::trim(b.asString("PRES_CITY")));
    b.setString("PROP_ST", base::trim(b.asString("PRES_ST")));
    b.setString("PROP_ZIP", base::trim(b.asString("PRES_ZIP")));
    b.post();
}

void TfrmInpuBorr::CalcTotIncExp()
{
    if (released_)
        return;
    ui::guarded([this] {
        if (mayEdit() && shows(srcBorrowers)) {
            xbase::Table& b = Data->tblBorrowers;
            const Currency payment = shows(srcLoans) ? Data->tblLoans.asCurrency("PAYMENT") : Currency();
            const records::IncomeExpense t = records::TotalIncomeAndExpenses(b, payment);
            // Both totals are compared before the row is edited, so opening or leaving a field
            // without a change does not start an edit.
            if (b.asCurrency("TOT_INC") != t.TOT_INC || b.asCurrency("TOT_EXP") != t.TOT_EXP) {
                b.editRow();
                b.setCurrency("TOT_INC", t.TOT_INC);
                b.setCurrency("TOT_EXP", t.TOT_EXP);
            }
        }
        // Outside the rights test, so a read-only user also gets ratios, worked out from the
        // totals already stored.
        PCalcRatios();
    });
}

void TfrmInpuBorr::lShowGrpBoxAddl()
{
    // A missing box counts as not ticked, so its group is hidden.
    auto checked = [this](const char* name) {
        auto* b = qobject_cast<QAbstractButton*>(control(name));
        return b && b->isChecked();
    };
    const bool subord = checked("ckbxSUBORD"), corp = checked("ckbxCORP"), del = checked("ckbxPO_DEL"),
               bankrupt = checked("ckbxBANKRUPT");
    // The outer box appears as soon as one of the four is ticked, and each inner group follows its
    // own tick. With only ckbxCORP ticked, the outer box and the business-entity group show and
    // the other three stay hidden.
    if (QWidget* g = control("GrpBoxAddlInfo"))
        g->setVisible(subord || corp || del || bankrupt);
    const std::pair<const char*, bool> details[] = {{"grpSubordinationProvisions_tsBorrowerPage1", subord},
                                                    {"grpBusinessEntity_tsBorrowerPage1", corp},
                                                    {"grpDelinquentEncumbrances_tsBorrowerPage1", del},
                                                    {"grpBankruptcy_tsBorrowerPage1", bankrupt}};
    for (const auto& [name, shown] : details)
        if (QWidget* g = control(name))
            g->setVisible(shown);
}

void TfrmInpuBorr::CheckBoxINC_Y_NClick()
{
    auto* box = qobject_cast<QAbstractButton*>(control("CheckBoxINC_Y_N"));
    if (QWidget* g = control("IncomeBox"))
        g->setVisible(box && box->isChecked());
}

void TfrmInpuBorr::L_Type_LoanCloseUp()
{
    if (released_ || !shows(srcLoans))
        return;
    xbase::Table& loans = Data->tblLoans;
    const std::string type = base::trim(loans.asString("TYPE_LOAN"));
    ui::guarded([&] {
        // Type H forces the loan to be incremental. Changing to another type later does not take
        // the mark away again.
        if (type == "H" && mayEdit() && !loans.asBoolean("INCR_LOAN")) {
            loans.editRow();
            loans.setBoolean("INCR_LOAN", true);
        }
    });
    // Comes after the H rule, because the button, the balance lock and the note amount all depend
    // on the incremental mark.
    L_Incr_LoanExit();
    if (auto* l = qobject_cast<QLabel*>(control("lblLOANAMT")))
        l->setText(type == "O" ? QStringLiteral("Asset Price") : QStringLiteral("Loan Amount"));
    AutoCalcFields();
}

void TfrmInpuBorr::CheckIncremental()
{
    if (released_)
        return;
    // 1.
    L_Incr_LoanExit();
    const bool haveLoan = shows(srcLoans);
    xbase::Table& loans = Data->tblLoans;
    const std::string status = haveLoan ? base::trim(loans.asString("PIPESTAT")) : std::string();
    // Remembered for L_PipeStatKeyUp, and set before the question below, so that a key that leaves
    // the status as it is does not ask again.
    checkedPipeStat_ = status;
    // 2.
    if (QWidget* g = control("grpBxOutSvcAgt"))
        g->setVisible(status == "F");
    // 3.
    if (!haveLoan || !mayEdit())
        return;
    ui::guarded([&] {
        // The tests run from left to right, so the question comes up only for status P with a
        // balance that is not zero. Answering No keeps the balance.
        if (status == "P" && !loans.asCurrency("REM_BAL").isZero() &&
            ui::prompt().yesNo(records::MsgZeroRemainingBalance, ui::Answer::Yes) == ui::Answer::Yes) {
            loans.editRow();
            loans.setCurrency("REM_BAL", Currency());
        }
    });
}

void TfrmInpuBorr::L_PipeStatKeyUp()
{
    // A key that chose another status has run the rule already.
    const std::string status = shows(srcLoans) ? base::trim(Data->tblLoans.asString("PIPESTAT")) : std::string();
    // For example, after a No at status P the remembered status is P too, so further keys in the
    // field do not bring the question back until the status changes.
    if (status != checkedPipeStat_)
        CheckIncremental();
}

void TfrmInpuBorr::checkInactive()
{
    if (released_ || !mayEdit())
        return;
    auto* box = qobject_cast<QAbstractButton*>(control("ckbxInactive"));
    xbase::Table& loans = Data->tblLoans;
    // Asks only when the box is ticked and a balance remains. Unticking it later does not bring a
    // zeroed balance back.
    if (!box || !box->isChecked() || !loans.isOpen() || !shows(srcLoans) || loans.asCurrency("REM_BAL").isZero())
        return;
    ui::guarded([&] {
        if (ui::prompt().yesNo(records::MsgZeroRemainingBalance, ui::Answer::Yes) == ui::Answer::Yes) {
            loans.editRow();
            loans.setCurrency("REM_BAL", Currency());
        }
    });
}

void TfrmInpuBorr::ckbxInactiveMouseUp()
{
    checkInactive();
}

void TfrmInpuBorr::ckbxInactiveKeyUp()
{
    checkInactive();
}

void TfrmInpuBorr::L_Date_fundExit()
{
    if (released_ || !shows(srcLoans))
        return;
    xbase::Table& loans = Data->tblLoans;
    // The type decides what the funding date does: S sets two dates from it, U, V and W clear the
    // odd days and recalculate, and other types do nothing here.
    const std::string type = base::trim(loans.asString("TYPE_LOAN"));
    const base::Date fund = loans.asDate("DATE_FUND");
    // 1.
    if (!fund.isBlank() && type == "S" && mayEdit())
        ui::guarded([&] {
            // A straight note is due on one day, so the same date goes into both the first payment
            // and the balloon day.
            const base::Date due = records::StraightNoteDue(fund, static_cast<int>(loans.asInteger("TERM")));
            loans.editRow();
            loans.setDate("DATE_PMT_1", due);
            loans.setDate("BALLON_DAY", due);
        });
    // 2.
    if (type == "U" || type == "V" || type == "W")
        ui::guarded([this] { engineTypeOddDays(); });
}

void TfrmInpuBorr::L_AdjustableChanged()
{
    if (released_)
        return;
    // Having no loan row counts as not adjustable, so the two fields then show only if the option
    // keeps them visible.
    const bool adjustable = shows(srcLoans) && base::trim(Data->tblLoans.asString("ADJUSTABLE")) == "A";
    const bool shown = adjustable || Data->Options.OptAlwaysShowAdjustment() == 'Y';
    showField("EditADJ_DATE", shown);
    showField("edtADJ_MARGIN", shown);
}

void TfrmInpuBorr::L_AdjustableKeyUp()
{
    L_AdjustableChanged();
}

// Returns true when the account has a commercial row and srcCommerce has been pointed at it;
// created tells whether this call added the row. A closed table, a refusal or missing rights gives
// false.
bool TfrmInpuBorr::ensureCommercialRow(bool& created)
{
    TData& d = *Data;
    xbase::Table& commerce = d.tblCommerce;
    // Set before the first return, so the caller's flag has a value on every path.
    created = false;
    if (!commerce.isOpen())
        return false;
    if (commerce.findKey(records::AccountKey(d.CurAccount))) {
        follow(srcCommerce, commerce, true);
        return true;
    }
    if (ui::prompt().yesNo(records::MsgCreateCommercial, ui::Answer::Yes) != ui::Answer::Yes)
        return false;
    if (!mayEdit() || commerce.readOnly())
        return false;
    commerce.append();
    // If storing fails while the row is still being inserted, the insert is cancelled so that no
    // half-made row stays open. The error is then passed on to the guarded block of the caller.
    try {
        commerce.setString("ACCOUNT", d.CurAccount);
        commerce.post();
    } catch (...) {
        if (commerce.state() == xbase::State::Insert)
            commerce.cancel();
        throw;
    }
    created = true;
    // The new row is looked up again by its key, so the result says whether it can really be
    // found, and the data source follows that answer.
    const bool found = commerce.findKey(records::AccountKey(d.CurAccount));
    follow(srcCommerce, commerce, found);
    return found;
}

void TfrmInpuBorr::ckbxCommercialClick()
{
    if (released_ || !shows(srcLoans))
        return;
    ui::guarded([this] {
        xbase::Table& loans = Data->tblLoans;
        bool exists = false;
        // Ticking finds or creates the row. Unticking skips this, so the mark is cleared and the
        // page hidden, but the commercial row is not deleted and a later tick finds it again.
        if (ckbxCommercial->isChecked()) {
            bool created = false;
            exists = ensureCommercialRow(created);
        }
        if (mayEdit()) {
            const std::string mark = exists ? "C" : "";
            if (base::trim(loans.asString("COMM_OTHLN")) != mark) {
                loans.editRow();
                loans.setString("COMM_OTHLN", mark);
            }
        }
        // Puts the tick back to what really exists: if the user declines to create the row, the
        // box is unticked again.
        ckbxCommercial->setChecked(exists);
        setPageVisible("tsCommerce", exists);
    });
}

void TfrmInpuBorr::EdtCommOthLoanExit()
{
    if (released_ || !shows(srcLoans))
        return;
    ui::guarded([this] {
        xbase::Table& loans = Data->tblLoans;
        bool exists = false;
        // The same rule from the side of the typed code: C asks for the commercial row, and any
        // other text just hides the page and stays as typed.
        if (base::trim(loans.asString("COMM_OTHLN")) == "C") {
            bool created = false;
            exists = ensureCommercialRow(created);
            // A C without a commercial row behind it is taken out again, so that the mark and the
            // row agree.
            if (!exists && mayEdit()) {
                loans.editRow();
                loans.setString("COMM_OTHLN", "");
            }
        }
        ckbxCommercial->setChecked(exists);
        setPageVisible("tsCommerce", exists);
    });
}

void TfrmInpuBorr::CheckStepRate()
{
    // Without the box the button keeps its present state.
    if (auto* box = qobject_cast<QAbstractButton*>(control("ckbxStepRate")))
        StepRateButton->setEnabled(box->isChecked());
}

void TfrmInpuBorr::ckbxStepRateMouseUp()
{
    CheckStepRate();
}

void TfrmInpuBorr::ckbxStepRateKeyUp()
{
    CheckStepRate();
}

void TfrmInpuBorr::StepRateButtonClick()
{
    if (released_ || !shows(srcLoans))
        return;
    {
        TfrmStepRate window(this);
        core::ShowModalWindow(window);
    }
    // One installation's step-rate loans are adjustable loans.
    if (core::IsInstallation(Data->CompanyAccount, "DROV") && mayEdit()) {
        ui::guarded([this] {
            Data->tblLoans.editRow();
            Data->tblLoans.setString("ADJUSTABLE", "A");
        });
        // The change to adjustable is in the row by now, so the payment is worked out with it.
        // Other installations do not recalculate here.
        AutoCalcFields();
    }
}

void TfrmInpuBorr::PPPButtonClick()
{
    if (released_ || !shows(srcLoans))
        return;
    if (core::IsInstallation(Data->CompanyAccount, "KESTRAVIN")) {
        TfrmInpuKestravin window(this);
        core::ShowModalWindow(window);
    } else {
        TfrmInpuPPP window(this);
        core::ShowModalWindow(window);
    }
}

void TfrmInpuBorr::btnDefRateClick()
{
    if (released_ || !shows(srcLoans))
        return;
    TfrmInpuDefRate window(this);
    core::ShowModalWindow(window);
}

void TfrmInpuBorr::btnClosingCostCustomEditClick()
{
    // Only level 5 exactly may unlock the boxes and titles.
    if (Data->UserLevel != 5) {
        ui::prompt().warning(records::MsgNotEnoughRights);
        return;
    }
    // Each press flips the state, so a second press locks the in-APR boxes again. The ckbx_PPP
    // boxes are not affected.
    for (QCheckBox* b : findChildren<QCheckBox*>())
        if (records::FeeBoxPosition(ui::fromQ(b->objectName()), "ckbx_Def_PPP"))
            b->setEnabled(!b->isEnabled());
    // Only title fields whose tag is 5 are flipped. isHidden gives the widget's own setting,
    // whereas isVisible would also be false when merely its page is in the background.
    for (const char* field : kFeeTitleFields)
        if (QWidget* e = control((std::string("edt") + field).c_str()))
            if (e->property("tag").toInt() == 5)
                e->setVisible(e->isHidden());
}

void TfrmInpuBorr::UpdateClosingCostTabCustomLabels()
{
    const xbase::Table& company = Data->tblCompany;
    // Without a company row the labels keep the captions they were built with, as they do below
    // for a title that is empty.
    if (!company.onRowBeforeEnd())
        return;
    for (const char* field : kFeeTitleFields) {
        const std::string title = base::trim(company.asString(field));
        if (title.empty())
            continue;
        if (auto* l = qobject_cast<QLabel*>(control((std::string("lbl") + field).c_str())))
            l->setText(Q(title));
    }
}

void TfrmInpuBorr::btnCustomEditClick()
{
    if (Data->UserLevel < 5) {
        ui::prompt().warning(records::MsgNotEnoughRights);
        return;
    }
    bool shown = false;
    // Flips the forty title fields edtCUSTOM01D to edtCUSTOM40D. Each name takes 12 characters and
    // the closing null, which fits the buffer of 16; numbers that have no control are passed over.
    for (int i = 1; i <= 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "edtCUSTOM%02dD", i);
        if (QWidget* e = control(name)) {
            e->setVisible(e->isHidden());
            // isVisibleTo the parent gives the new setting even when the page itself is not on
            // screen. The last field found decides where the focus goes.
            shown = e->isVisibleTo(e->parentWidget());
        }
    }
    // After opening, the focus goes to the first title field; after closing, to the first value
    // field, since the title fields can no longer take it.
    if (QWidget* first = control(shown ? "edtCUSTOM01D" : "EditCUSTOM01"))
        first->setFocus(Qt::OtherFocusReason);
}

// Refreshes the closing costs alone; the APR and the high-cost test wait for the next CalcAll.
void TfrmInpuBorr::CalcTotalClosing()
{
    if (!released_)
        ui::guarded([this] { CalcClosingCost(); });
}
