// The loan window's liens and disclosure: encumbrances, cross-collateral properties and the
// 851D disclosure.
#include "records/InpuBorr.h"
#include "records/InpuBorrKit.h"

using namespace records::inpuborr;

// Totals the loan's liens, keeps the further properties with liens of their own, and prepares the
// disclosure from them. pCheckEncumbrance sums tblEncum into the loan and borrower rows. Further
// properties stand in tblCrossP and their liens in tblCrossE, which followCrossProperty narrows to
// the current property and which must therefore be called whenever that property changes. For a
// new property, navCrossPBeforeAction asks for the number and navCrossPClick puts it into the row.
// btn851DClick fills the shared merge table and opens the document.
void TfrmInpuBorr::pCheckEncumbrance()
{
    // 1.
    if (released_ || !mayEdit())
        return;
    TData& d = *Data;
    // 2.
    if (frmMain)
        if (QLabel* panel = frmMain->StatusPanel(0))
            panel->setText(QStringLiteral("One moment please..."));
    // 3.
    postPending(d.tblEncum);
    // The totals go into both the loan and the borrower row, so both must be shown, not just the
    // lien table open.
    if (!d.tblEncum.isOpen() || !shows(srcLoans) || !shows(srcBorrowers))
        return;
    const records::EncumbranceTotals totals = records::TotalEncumbrances(records::ReadLiens(d.tblEncum));
    // 4. Rows that already hold the totals are left at rest.
    xbase::Table& loans = d.tblLoans;
    xbase::Table& borrowers = d.tblBorrowers;
    // A blank PO_ENC counts as a difference even when the new value is false, so the field gets a
    // definite value once. All the other fields are compared by amount.
    const bool same = loans.asCurrency("ENC_TOTAL") == totals.ENC_TOTAL &&
                      loans.asCurrency("ENC_PAYOFF") == totals.ENC_PAYOFF &&
                      loans.asCurrency("ENC_STAY") == totals.ENC_STAY &&
                      loans.asCurrency("ENC_SENIOR") == totals.ENC_SENIOR &&
                      loans.asCurrency("ENC_EXPECT") == totals.ENC_EXPECT &&
                      loans.asCurrency("ENC_REMAIN") == totals.ENC_REMAIN &&
                      loans.asCurrency("ENC_DEL") == totals.ENC_DEL && !borrowers.isBlank("PO_ENC") &&
                      borrowers.asBoolean("PO_ENC") == totals.PO_ENC;
    if (same)
        return;
    // Both rows go into edit before either is written. They are not posted here.
    loans.editRow();
    borrowers.editRow();
    records::WriteEncumbranceTotals(totals, loans, borrowers);
}

// Sums liens of the further properties in tblCrossE, not those of tblEncum that pCheckEncumbrance
// totals.
base::Currency TfrmInpuBorr::fSnrEnc(const std::string& selector)
{
    return records::SeniorLienSum(records::ReadLiens(Data->tblCrossE), selector);
}

// Returning false stops the navigator. Insert, Delete and Edit need the right to edit, and Edit
// also needs a row that carries an account.
bool TfrmInpuBorr::EncumbranceNavBeforeAction(ui::NavButton button)
{
    using ui::NavButton;
    if ((button == NavButton::Insert || button == NavButton::Delete || button == NavButton::Edit) && !mayEdit())
        return false;
    if (button == NavButton::Edit && (!Data->tblEncum.onRowBeforeEnd() || base::trim(Data->tblEncum.asString("ACCOUNT")).empty())) {
        ui::prompt().warning(records::MsgNoCurrentRecord);
        return false;
    }
    return true;
}

void TfrmInpuBorr::ckbxCCExit()
{
    // The page of the further properties goes with the loan's cross-collateral mark.
    auto* box = qobject_cast<QCheckBox*>(control("ckbxCC"));
    // Either mark is enough: a box just ticked shows the page before the value is in the loan row,
    // and the page goes away only when both are clear.
    const bool marked = (shows(srcLoans) && Data->tblLoans.asBoolean("CROSSCOL")) || (box && box->isChecked());
    setPageVisible("tsCrossProp", marked);
}

// Approves or stops a navigator action. For Insert it leaves the checked number in
// NewPropertyNumber, where navCrossPClick picks it up once the row exists.
bool TfrmInpuBorr::navCrossPBeforeAction(ui::NavButton button)
{
    using ui::NavButton;
    TData& d = *Data;
    if ((button == NavButton::Insert || button == NavButton::Delete || button == NavButton::Edit) && !mayEdit())
        return false;
    if (button == NavButton::Insert) {
        // 1. and 2.
        NewPropertyNumber = base::trim(ui::prompt().input("New Cross Collateral Property", "Enter Property#").value_or(""));
        // A cancelled prompt arrives as an empty text too, so it gets the same message as a blank
        // entry.
        if (NewPropertyNumber.empty()) {
            ui::prompt().warning(records::MsgEnterPropertyNumber);
            return false;
        }
        // 3.
        if (crossPropertyExists(NewPropertyNumber)) {
            ui::prompt().warning(records::MsgPropertyExists(NewPropertyNumber));
            return false;
        }
        return true;
    }
    if (button == NavButton::Edit && !d.tblCrossP.onRowBeforeEnd()) {
        ui::prompt().warning(records::MsgNoCurrentRecord);
        return false;
    }
    return true;
}

// Searches the table for the current account's property and returns to the row it started on. The
// number must come in already trimmed, as only the table's side is trimmed here; " 1" would never
// match.
bool TfrmInpuBorr::crossPropertyExists(const std::string& number)
{
    xbase::Table& crossP = Data->tblCrossP;
    if (!crossP.isOpen())
        return false;
    // A property still being entered is posted first, so it is found as well.
    postPending(crossP);
    const xbase::Bookmark here = crossP.bookmark();
    bool found = false;
    for (crossP.first(); !crossP.eof() && !found; crossP.next())
        found = base::trim(crossP.asString("ACCOUNT")) == base::trim(Data->CurAccount) &&
                base::trim(crossP.asString("PROPERTYNO")) == number;
    if (here.valid())
        crossP.gotoBookmark(here);
    return found;
}

// Limits tblCrossE to the liens of the current account and property and goes to the first of them.
void TfrmInpuBorr::followCrossProperty()
{
    TData& d = *Data;
    if (!d.tblCrossE.isOpen())
        return;
    const std::string key = records::AccountKey(d.CurAccount);
    // The property number is added as stored, without trimming. With no current property the key
    // is the account part alone.
    const std::string crossKey = key + (d.tblCrossP.onRowBeforeEnd() ? d.tblCrossP.asString("PROPERTYNO") : std::string());
    // A lien still in edit is posted before the range moves away from it.
    postPending(d.tblCrossE);
    d.tblCrossE.setRange(crossKey, crossKey);
    d.tblCrossE.first();
}

// Runs after the navigator has acted. A new row gets its number before the range is set, because
// followCrossProperty builds its key from that field; after any other button the liens simply
// follow the new position.
void TfrmInpuBorr::navCrossPClick(ui::NavButton button)
{
    TData& d = *Data;
    ui::guarded([&] {
        // 4.
        if (button == ui::NavButton::Insert && d.tblCrossP.state() == xbase::State::Insert)
            d.tblCrossP.setString("PROPERTYNO", NewPropertyNumber);
        followCrossProperty();
    });
}

void TfrmInpuBorr::BitBtn1Click()
{
    if (released_)
        return;
    TData& d = *Data;
    if (!d.tblCrossP.onRowBeforeEnd()) {
        ui::prompt().warning(records::MsgNoCurrentRecord);
        return;
    }
    ui::guarded([&] {
        // The property is posted and its liens selected before the dialog is built, so the dialog
        // opens on the right ones.
        postPending(d.tblCrossP);
        followCrossProperty();
        TdlgCrossE dialog(this);
        dialog.setWindowTitle(QStringLiteral("Cross Collateral Encumbrances") + QStringLiteral(" for Property# ") +
                              Q(d.tblCrossP.asString("PROPERTYNO")));
        core::ShowModalWindow(dialog);
    });
}

// Copies the subject property in as property 1, together with its liens. Each record is posted by
// itself: an error cancels only the one being added, and those posted before it remain.
void TfrmInpuBorr::btnUpdatePptyClick()
{
    if (released_ || !mayEdit())
        return;
    TData& d = *Data;
    ui::guarded([&] {
        // A second subject property would count its liens twice on the disclosure.
        if (crossPropertyExists("1")) {
            ui::prompt().warning(records::MsgPropertyExists("1"));
            return;
        }
        // 1.
        if (ui::prompt().yesCancel(records::MsgLoadSubjectProperty, ui::Answer::Cancel) != ui::Answer::Yes)
            return;
        if (!shows(srcProperties))
            return;
        // 2.
        xbase::Table& crossP = d.tblCrossP;
        postPending(d.tblProperties);
        postPending(crossP);
        crossP.append();
        try {
            core::CopyRecordFields(d.tblProperties, crossP, false);
            // The key fields are set after the copy, which could otherwise replace them.
            crossP.setString("ACCOUNT", d.CurAccount);
            crossP.setString("PROPERTYNO", "1");
            crossP.post();
        } catch (...) {
            // The error may come after the row has left insert, and then there is nothing to
            // cancel.
            if (crossP.state() == xbase::State::Insert)
                crossP.cancel();
            throw;
        }
        // 3. The liens go under the new property.
        followCrossProperty();
        xbase::Table& crossE = d.tblCrossE;
        xbase::Table& encum = d.tblEncum;
        postPending(encum);
        const xbase::Bookmark here = encum.bookmark();
        for (encum.first(); !encum.eof(); encum.next()) {
            crossE.append();
            try {
                core::CopyRecordFields(encum, crossE, false);
                crossE.setString("PROPERTYNO", "1");
                // The two lien tables keep the beneficiary under different field names, so it is
                // carried over by hand.
                crossE.setString("BENEFCIARY", encum.asString("ORIG_WHO"));
                crossE.post();
            } catch (...) {
                if (crossE.state() == xbase::State::Insert)
                    crossE.cancel();
                throw;
            }
        }
        if (here.valid())
            encum.gotoBookmark(here);
        // Selects the liens again from the first, now that the copies are in.
        followCrossProperty();
    });
}

// Fills the merge table, writes it out as a data file and opens the template copy. An early return
// or an error still releases the tables and restores the view, since local objects do that when
// they go out of scope.
void TfrmInpuBorr::btn851DClick()
{
    if (released_ || !Data)
        return;
    TData& d = *Data;
    ui::guarded([&] {
        // One preparation at a time: two users' values would mix in the one table.
        core::MergeTableLock lock;
        if (!lock.Acquire(TfrmMain::DataPath())) {
            ui::prompt().warning(std::string(core::MergeTableBusyText));
            return;
        }
        // 1.
        HeldTable wp(d, d.tblWpTable), company(d, d.tblCompany);
        if (!d.tblWpTable.isOpen())
            return;
        xbase::Table& crossP = d.tblCrossP;
        postPending(crossP);
        postPending(d.tblCrossE);
        // 8: the property shown before comes back and the views repaint, whatever happens.
        struct Restore {
            xbase::Table& t;
            xbase::Bookmark at;
            ~Restore()
            {
                // An exception leaving a destructor would end the program, so a failed move back
                // is swallowed.
                try {
                    if (at.valid())
                        t.gotoBookmark(at);
                } catch (const std::exception&) {
                }
            }
        } restore{crossP, crossP.onRowBeforeEnd() ? crossP.bookmark() : xbase::Bookmark{}};
        // Local objects are destroyed in reverse order: the controls come back on first, and then
        // restore moves to the old row so that they show it.
        ui::ControlsDisabled quietP(crossP), quietE(d.tblCrossE);
        // 2.
        core::BlankMergeTable(d.tblWpTable);
        // 3 to 5.
        if (!records::Write851DValues(d, [this](int n, const std::string& v) { pSetWpTableValue(n, v); }))
            return;
        // 6.
        core::MergeFileTarget target;
        target.dataFolder = TfrmMain::DataPath();
        target.docFolder = DocFolder;
        target.wordProcessor = d.Options.OptWordProcessor();
        // Only a capital 'Y' turns this on.
        target.docsInProgramFolder = d.Options.OptDocsInProgramFolder() == 'Y';
        const core::MergeStatus status = [](const std::string& text) {
            if (frmMain)
                frmMain->SetPanelText(0, text);
        };
        core::WriteMergeDataFile(d.tblWpTable, target, status);
        // The values are in the data file by now, so other users need not wait while the document
        // opens.
        lock.Release();
        // 7: the form is always a ".DOC" copy, whatever word processor is configured.
        core::CopyAndOpenTemplate(target.dataFolder, core::TemplatePath(target.dataFolder, "851D-S20.Doc"), DocFolder,
                                  [&d] { return d.NextTempDocName(); }, ".DOC", status);
    });
}

// Handed to Write851DValues as its way of writing, so it runs after BlankMergeTable has cleared
// the old values.
void TfrmInpuBorr::pSetWpTableValue(int recordNumber, const std::string& value)
{
    core::SetMergeValue(Data->tblWpTable, recordNumber, value);
}

// Replaces the loan's own figures with the company's defaults without asking, and leaves the loan
// row unposted.
void TfrmInpuBorr::btnLoadDREDfltClick()
{
    if (released_ || !mayEdit() || !shows(srcLoans) || !Data->tblCompany.onRowBeforeEnd())
        return;
    ui::guarded([this] {
        xbase::Table& loans = Data->tblLoans;
        const xbase::Table& company = Data->tblCompany;
        loans.editRow();
        // Each DEF_ field of COMPANY goes to the loan field with the same ending, as DEF_AMT_RT to
        // DRE_AMT_RT.
        for (const auto& [from, to] : {std::pair{"DEF_AMT_RT", "DRE_AMT_RT"}, std::pair{"DEF_INT_RT", "DRE_INT_RT"},
                                       std::pair{"DEF_ARM_RT", "DRE_ARM_RT"}, std::pair{"DEF_ARM_MX", "DRE_ARM_MX"},
                                       std::pair{"DEF_OPT_RT", "DRE_OPT_RT"}, std::pair{"DEF_OPT_IN", "DRE_OPT_IN"},
                                       std::pair{"DEF_OPT_MX", "DRE_OPT_MX"}})
            loans.setFloat(to, company.asFloat(from));
    });
}

void TfrmInpuBorr::btnEditDREDfltClick()
{
    // The window can live on the stack because it is shown modally and closed before this method
    // returns.
    TfrmDREDeflt window(this);
    core::ShowModalWindow(window);
}

void TfrmInpuBorr::btnEdit_TBillClick()
{
    if (released_)
        return;
    TfrmTBill window(this);
    core::ShowModalWindow(window);
}
