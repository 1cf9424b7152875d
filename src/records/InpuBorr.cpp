// The loan window's life cycle: creation, activation over the current account, the pages, the
// record navigator and leaving. The other handler groups stand in InpuBorr*.cpp beside it.
#include "records/InpuBorr.h"
#include "records/InpuBorrKit.h"

using namespace records::inpuborr;

QPointer<TfrmInpuBorr> frmInpuBorr;

// ---------------------------------------------------------------- creation

TfrmInpuBorr::TfrmInpuBorr(QWidget* parent) : ui::MdiChild(parent)
{
    setObjectName(QStringLiteral("frmInpuBorr"));
    setWindowTitle(QStringLiteral("Edit Borrower Information"));
    frmInpuBorr = this;
    FormCreate();
}

TfrmInpuBorr::~TfrmInpuBorr()
{
    // The controls are deleted after this body has run, and moving the focus away from them
    // would otherwise call the handlers of a window that is no longer there.
    QObject::disconnect(qApp, nullptr, this, nullptr);
    if (area_)
        QObject::disconnect(area_, nullptr, this, nullptr);
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    if (!released_) {
        if (Data) {
            try {
                releaseTables();
            } catch (const std::exception&) {
            }
        } else {
            // The data module went first: its tables are gone, so the sources must not reach
            // back into them on their way out.
            for (ui::DataSource* s : sources_)
                s->setParent(nullptr);
        }
    }
    if (frmInpuBorr == this)
        frmInpuBorr = nullptr;
}

bool TfrmInpuBorr::mayEdit() const
{
    return !Data->ReadOnlyUser;
}

bool TfrmInpuBorr::shows(const ui::DataSource* src) const
{
    return src && src->table() && src->table()->onRowBeforeEnd();
}

void TfrmInpuBorr::acquireTables()
{
    for (auto [table, tag] : WindowTables(*Data)) {
        Data->SetIndexName(*table, tag);
        Data->AcquireTable(*table);
    }
}

void TfrmInpuBorr::releaseTables()
{
    if (released_)
        return;
    released_ = true;
    for (auto [table, tag] : WindowTables(*Data))
        Data->ReleaseTable(*table);
    tblTempShare.close();
    Data->ForgetTable(tblTempShare);
    // The controls and sources stop following the tables now; the window is freed later.
    for (ui::DataSource* s : sources_)
        s->setTable(nullptr);
}

void TfrmInpuBorr::FormCreate()
{
    created_ = true;
    ui::BusyCursor busy;
    // 1. The open flag and the tables.
    setOpenFlag(&Data->BorrowerEditorOpen);
    acquireTables();
    buildWindow();
    wireHandlers();

    const core::OptionStrings& opt = Data->Options;
    // 2. Canadian installations.
    if (opt.OptCanadianFeatures() == 'Y') {
        showField("ckbxCA_DRE", true);
        if (auto* b = qobject_cast<QCheckBox*>(control("ckbxNO_P1098")))
            b->setText(QStringLiteral("Exclude from Printed T5"));
        if (auto* b = qobject_cast<QCheckBox*>(control("ckbxNO_M1098")))
            b->setText(QStringLiteral("Exclude from Magnetic T5"));
    } else {
        showField("ckbxCA_DRE", false);
    }
    // 3. California installations.
    const bool california = opt.OptCaliforniaFeatures() == 'Y';
    setPageVisible("tsSec32", california);
    for (const char* note : {"lblCANote1", "lblCANote2", "lblCANote3"})
        if (QWidget* w = control(note))
            w->setVisible(california);
    // 4. The fee boxes lose their captions; the per-loan APR boxes and the company-wide fee
    // titles are for administrators only.
    for (QCheckBox* b : findChildren<QCheckBox*>()) {
        const std::string name = base::cp1252::upper(ui::fromQ(b->objectName()));
        if (name.find("CKBX_PPP") != std::string::npos || name.find("CKBX_DEF_PPP") != std::string::npos) {
            b->setText(QString());
            b->setFixedWidth(17);
        }
        if (name.find("CKBX_DEF_PPP") != std::string::npos)
            b->setEnabled(false);
    }
    for (ui::DbEdit* e : findChildren<ui::DbEdit*>()) {
        const std::string name = base::cp1252::upper(ui::fromQ(e->objectName()));
        if (name.find("EDTD") != std::string::npos && e->property("tag").toInt() == 5)
            e->hide();
    }
    // 5. The business-borrower layout of one customer.
    if (core::IsInstallation(Data->CompanyAccount, "KESTRAVIN"))
        applyKestravinLayout();
    // 6. Step-rate details only for a step-rate loan.
    if (auto* box = qobject_cast<QCheckBox*>(control("ckbxStepRate")))
        StepRateButton->setEnabled(box->isChecked());
    // The fields the leave warnings ask for stand out as the head panel says.
    for (const char* name : {"L_Date_fund", "L_Date_pmt_1"})
        if (QWidget* c = control(name))
            if (QLabel* l = captionOf(c)) {
                QPalette red = l->palette();
                red.setColor(QPalette::WindowText, Qt::red);
                l->setPalette(red);
            }
    // 7. Start on the borrower page, dated today.
    if (auto* scroll = page("tsBorrowerPage1")->findChild<QScrollArea*>())
        scroll->verticalScrollBar()->setValue(0);
    dtToday->setDate(base::Date::today());
    FirstDistributionCalc = true;
}

// ---------------------------------------------------------------- activation

void TfrmInpuBorr::showEvent(QShowEvent* e)
{
    ui::MdiChild::showEvent(e);
    hookMdiArea();
}

void TfrmInpuBorr::hookMdiArea()
{
    if (hooked_)
        return;
    QMdiSubWindow* sub = subWindow();
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area)
        return;
    hooked_ = true;
    area_ = area;
    // At the top left of the main window's client area, 800 wide and 80 less high than it.
    sub->setGeometry(0, 0, 800, std::max(200, area->viewport()->height() - 80));
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) { onSubWindowActivated(w); });
    if (area->activeSubWindow() == sub)
        onSubWindowActivated(sub);
}

void TfrmInpuBorr::onSubWindowActivated(QMdiSubWindow* w)
{
    // No window at all is the program handing the focus to a dialog or another program for a
    // while: the window stays the active child and keeps what it shows.
    if (!w || closing_ || released_)
        return;
    if (w == subWindow()) {
        if (!active_) {
            active_ = true;
            FormActivate();
        }
    } else if (active_) {
        active_ = false;
        FormDeactivate();
    }
}

void TfrmInpuBorr::postPending(xbase::Table& t)
{
    if (!t.editing())
        return;
    if (t.modified())
        t.post();
    else
        t.cancel();
}

void TfrmInpuBorr::FormActivate()
{
    if (!Data->BorrowerEditorOpen || released_)
        return;
    TData& d = *Data;
    const core::OptionStrings& opt = d.Options;
    const bool edit = mayEdit();
    const std::string account = d.CurAccount;
    const std::string key = records::AccountKey(account);
    // 1.
    ClosedByButton = false;
    DistributionChanged = false;
    if (opt.OptCanadianFeatures() == 'Y') {
        showField("btnOpenInZillow", false);
        showField("lblOpenInZillow", false);
    }
    // 10. Tax ids for level 4 and up, before anything that could stop the activation.
    showField("EditSS_NUM", d.UserLevel >= 4);
    showField("EditCO_SS_NUM", d.UserLevel >= 4);
    // A repair that cannot be stored (a row another workstation holds) is skipped; the other
    // steps still run, and the user is told once.
    std::string repairFailure;
    struct Skipped {};
    std::set<const xbase::Table*> held;  // rows that could not be put into edit mode
    auto tryRepair = [&repairFailure](auto&& step) {
        try {
            step();
        } catch (const Skipped&) {
        } catch (const records::SilentAbort&) {
            throw;
        } catch (const std::exception& e) {
            if (repairFailure.empty())
                repairFailure = e.what();
        }
    };
    // Each further repair of a row found held elsewhere is skipped without waiting again.
    auto editRow = [&held](xbase::Table& t) {
        if (held.count(&t))
            throw Skipped{};
        try {
            t.editRow();
        } catch (...) {
            held.insert(&t);
            throw;
        }
    };
    // A new row that could not be stored is given up.
    auto dropUnstored = [](xbase::Table& t) {
        if (t.isOpen() && t.state() == xbase::State::Insert)
            t.cancel();
    };
    try {
        // 2. The account's rows; a missing loan or property row is made again.
        xbase::Table& borrowers = d.tblBorrowers;
        if (borrowers.indexTag() != "ACCOUNT")
            borrowers.setIndexTag("ACCOUNT");
        if (!borrowers.findKey(key)) {
            // Another workstation may have removed the account: the window shows none of
            // another account's rows and repairs nothing under its number.
            for (ui::DataSource* s : {srcBorrowers, srcLoans, srcProperties, srcCommerce})
                s->setTable(nullptr);
            ui::prompt().warning("Account " + account + " was not found.");
            return;
        }
        follow(srcBorrowers, borrowers, true);
        xbase::Table& loans = d.tblLoans;
        bool haveLoan = loans.findKey(key);
        if (!haveLoan && edit) {
            tryRepair([&] {
                try {
                    loans.append();
                    loans.setString("ACCOUNT", account);
                    loans.post();
                } catch (...) {
                    dropUnstored(loans);
                    throw;
                }
                ui::prompt().information("Missing Loan file corrected. Please verify data.");
            });
            haveLoan = loans.findKey(key);
        }
        // A row that is missing (for a user who may not repair it) shows as empty fields, not as
        // the row the table happens to stand on.
        follow(srcLoans, loans, haveLoan);
        xbase::Table& properties = d.tblProperties;
        bool haveProperty = properties.findKey(key);
        if (!haveProperty && edit) {
            tryRepair([&] {
                try {
                    properties.append();
                    properties.setString("ACCOUNT", account);
                    properties.post();
                } catch (...) {
                    dropUnstored(properties);
                    throw;
                }
                ui::prompt().information("Missing property record corrected. Please verify data.");
            });
            haveProperty = properties.findKey(key);
        }
        follow(srcProperties, properties, haveProperty);
        // 3.
        d.tblEncum.setRange(key, key);
        // 4. The commercial page.
        tryRepair([&] {
            try {
                commercialPageRule();
            } catch (...) {
                dropUnstored(d.tblCommerce);
                throw;
            }
        });
        if (haveLoan && edit) tryRepair([&] {
            // 5. The prepayment penalty terms.
            const records::PenaltyRepair repair =
                records::RepairPrepaymentPenalty(records::PenaltyTermsOf(core::ReadLoanRow(loans)));
            if (repair.any()) {
                editRow(loans);
                if (repair.PPP_EXP)
                    loans.setDate("PPP_EXP", *repair.PPP_EXP);
                if (repair.PPP_MO)
                    loans.setInteger("PPP_MO", *repair.PPP_MO);
                if (repair.PPP_BAL)
                    loans.setFloat("PPP_BAL", *repair.PPP_BAL);
                if (repair.PPP_UNPBAL)
                    loans.setBoolean("PPP_UNPBAL", *repair.PPP_UNPBAL);
            }
        });
        // 6. Cross-collateral properties of the account and the liens of the current one.
        d.tblCrossP.setRange(key, key);
        const std::string crossKey = key + (d.tblCrossP.onRowBeforeEnd() ? d.tblCrossP.asString("PROPERTYNO") : std::string());
        d.tblCrossE.setRange(crossKey, crossKey);
        ckbxCCExit();
        // 7. The note pages.
        const bool exNote = haveLoan && loans.asBoolean("EXNOTE");
        const std::string noteType = haveLoan ? loans.asString("EXNOT_TYPE") : std::string();
        setPageVisible("tsHypotication", exNote && noteType == "H");
        setPageVisible("tsExistingNotes", exNote && noteType == "E");
        // 8.
        setPageVisible("tsCustomFields", opt.OptBorrowerCustomFields() == 'Y');
        // 9. The borrower collection fee.
        const bool collectionFee = opt.OptBorrowerCollectionFee() == 'B';
        showField("edtBorrCollFee", collectionFee);
        if (!collectionFee && haveLoan && edit && loans.asCurrency("BORR_FEE") != base::Currency()) tryRepair([&] {
            editRow(loans);
            loans.setInteger("BORR_FEE", 0);
        });
        // 11. Defaults of the loan.
        if (haveLoan && edit) tryRepair([&] {
            if (base::trim(loans.asString("PPP_3")).empty()) {
                editRow(loans);
                loans.setString("PPP_3", d.AprFeeFlags());
            }
            if (base::trim(loans.asString("PER_PERIOD")).empty()) {
                editRow(loans);
                loans.setString("PER_PERIOD", "Monthly");
            }
        });
        // 12. A logical field that holds nothing reads as unchecked and is stored so.
        if (edit) {
            for (const PageField& f : records::LoanWindowFields()) {
                if (f.control != FieldControl::CheckBox)
                    continue;
                xbase::Table& t = TableOf(f.table);
                if (!t.onRowBeforeEnd() || t.readOnly() || !t.isBlank(f.field))
                    continue;
                if ((&t == &loans && !haveLoan) || (&t == &properties && !haveProperty))
                    continue;
                tryRepair([&] {
                    editRow(t);
                    t.setBoolean(f.field, false);
                });
            }
        }
        loadFeeBoxes();
        // 13. The distribution and the ratios.
        DistLoanAmount = haveLoan ? loans.asCurrency("LOANAMT") : base::Currency();
        if (auto* l = qobject_cast<QLabel*>(control("lblPctAssign")))
            l->setText(QStringLiteral("0.00"));
        if (auto* l = qobject_cast<QLabel*>(control("lblUnAssignBal")))
            l->setText(QStringLiteral("0.00"));
        ui::guarded([this] {
            CreateTempShare();
            loadTempShare();
            DoTheCalc();
        });
        PCalcRatios();
        // 14. The property's document folder.
        if (edit && haveProperty && base::trim(properties.asString("IMAGE_NAME")).empty() && frmMain &&
            !frmMain->ImageFolder.empty()) tryRepair([&] {
            editRow(properties);
            properties.setString("IMAGE_NAME", frmMain->ImageFolder);
        });
        // The repairs are stored at once, so that other windows and workstations see them.
        for (xbase::Table* t : {&loans, &borrowers, &properties})
            tryRepair([&] { postPending(*t); });
        // 15.
        ComputeLTVs();
        ComputePmtWithImpound();
        L_AdjustableChanged();
        if (auto* box = qobject_cast<QCheckBox*>(control("ckbxStepRate")))
            StepRateButton->setEnabled(box->isChecked());
        // The boxes and groups that follow the row's marks.
        ckbxCommercial->setChecked(haveLoan && base::trim(loans.asString("COMM_OTHLN")) == "C");
        lShowGrpBoxAddl();
        CheckBoxINC_Y_NClick();
        if (QWidget* g = control("grpBxOutSvcAgt"))
            g->setVisible(haveLoan && base::trim(loans.asString("PIPESTAT")) == "F");
        // 16.
        pcBorrowerInfo->setActivePage(page("tsBorrowerPage1"));
        if (auto* l = qobject_cast<QLabel*>(control("lblLOANAMT")))
            l->setText(haveLoan && loans.asString("TYPE_LOAN") == "O" ? QStringLiteral("Asset Price")
                                                                       : QStringLiteral("Loan Amount"));
        // The payment's caption names the loan's own frequency.
        if (auto* l = qobject_cast<QLabel*>(control("lblPayment")))
            l->setText(haveLoan && base::trim(loans.asString("PER_PERIOD")) != "Monthly" ? QStringLiteral("Payment")
                                                                                   : QStringLiteral("Monthly Pmt"));
        if (!core::IsInstallation(d.CompanyAccount, "KESTRAVIN"))
            if (QWidget* w = control("EditMR_MRS"))
                w->setFocus(Qt::OtherFocusReason);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    if (!repairFailure.empty())
        ui::prompt().warning(repairFailure);
}

void TfrmInpuBorr::commercialPageRule()
{
    TData& d = *Data;
    const core::OptionStrings& opt = d.Options;
    xbase::Table& loans = d.tblLoans;
    const bool commercial = shows(srcLoans) && loans.asString("COMM_OTHLN") == "C";
    if (!commercial && opt.OptBorrowerCustomFields() != 'Y') {
        setPageVisible("tsCommerce", false);
        follow(srcCommerce, d.tblCommerce, d.tblCommerce.findKey(records::AccountKey(d.CurAccount)));
        return;
    }
    setPageVisible("tsCommerce", commercial);
    xbase::Table& commerce = d.tblCommerce;
    const std::string key = records::AccountKey(d.CurAccount);
    // The commercial row is made for every user; a table that is open read-only cannot take it.
    bool found = commerce.findKey(key);
    if (!found && !commerce.readOnly()) {
        commerce.append();
        commerce.setString("ACCOUNT", d.CurAccount);
        commerce.post();
        found = commerce.findKey(key);
        if (d.DebugMode())
            ui::prompt().information("DEBUG - Missing commercial record corrected.");
    }
    follow(srcCommerce, commerce, found);
}

void TfrmInpuBorr::loadFeeBoxes()
{
    const xbase::Table& loans = Data->tblLoans;
    const bool haveLoan = shows(srcLoans);
    const std::string toBroker = haveLoan ? loans.asString("PPP_1") : std::string();
    const std::string inApr = haveLoan ? loans.asString("PPP_3") : std::string();
    for (QCheckBox* b : findChildren<QCheckBox*>()) {
        const std::string name = ui::fromQ(b->objectName());
        if (const int n = records::FeeBoxPosition(name, "ckbx_Def_PPP"))
            b->setChecked(records::FeeFlag(inApr, n));
        else if (const int m = records::FeeBoxPosition(name, "ckbx_PPP"))
            b->setChecked(records::FeeFlag(toBroker, m));
    }
}

void TfrmInpuBorr::FormDeactivate()
{
    if (ClosedByButton)
        return;
    try {
        PostLoanDist();
    } catch (const records::SilentAbort&) {
        // The user stays with the distribution as it is: only the write-back is skipped.
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

// ---------------------------------------------------------------- pages

void TfrmInpuBorr::pcBorrowerInfoChanging(QWidget* from)
{
    if (from == page("tsEncumbrance"))
        ui::guarded([this] { pCheckEncumbrance(); });
}

void TfrmInpuBorr::pcBorrowerInfoChange()
{
    if (released_)
        return;
    TData& d = *Data;
    xbase::Table& loans = d.tblLoans;
    std::string typeMeaning;
    ui::guarded([&] {
        if (mayEdit()) {
            b_prop_stretExit();
            CheckIncremental();
            CalcAll();
            postPending(d.tblBorrowers);
            postPending(loans);
            DistLoanAmount = shows(srcLoans) ? loans.asCurrency("LOANAMT") : base::Currency();
        }
        if (shows(srcLoans) && d.tblLupAmort.isOpen()) {
            const xbase::Bookmark here = d.tblLupAmort.bookmark();
            if (d.tblLupAmort.findKey(base::cp1252::upper(loans.asString("TYPE_LOAN"))))
                typeMeaning = d.tblLupAmort.asString("MEANING");
            if (here.valid())
                d.tblLupAmort.gotoBookmark(here);
        }
    });
    auto setLabel = [this](const char* name, const std::string& text) {
        if (auto* l = qobject_cast<QLabel*>(control(name)))
            l->setText(Q(text));
    };
    const char* pattern = "###,###,##0.00";
    const bool haveLoan = shows(srcLoans);
    setLabel("lblMonthlyPmt", base::formatCurrency(pattern, haveLoan ? loans.asCurrency("PAYMENT") : base::Currency()));
    setLabel("lblTotSvcFee", base::formatCurrency(pattern, haveLoan ? loans.asCurrency("SRVC_DOL") : base::Currency()));
    setLabel("lblLoanAmount", base::formatCurrency(pattern, DistLoanAmount));
    setLabel("lblLoanType", typeMeaning);
    dtToday->setDate(base::Date::today());
    QWidget* now = pcBorrowerInfo->currentWidget();
    if (now == page("tsDistribution"))
        ui::guarded([this] { DoTheCalc(); });
    else if (now == page("tsClosingCost"))
        ui::guarded([this] { UpdateClosingCostTabCustomLabels(); });
}

void TfrmInpuBorr::pcBorrowerInfoExit()
{
    ui::guarded([this] { SaveLoanPPP(); });
}

void TfrmInpuBorr::DBNavigator1Click(ui::NavButton button)
{
    if (button != ui::NavButton::Post)
        return;
    // "Save changes": the account's other rows are stored with the loan row.
    ui::guarded([this] {
        for (xbase::Table* t : {&Data->tblBorrowers, &Data->tblProperties, &Data->tblCommerce})
            postPending(*t);
        CalcAll();
    });
}

// ---------------------------------------------------------------- leaving

void TfrmInpuBorr::pCheckLoanEntries()
{
    TData& d = *Data;
    xbase::Table& loans = d.tblLoans;
    if (!shows(srcLoans))
        return;
    records::LoanEntryFacts f = records::LoanEntryFactsOf(core::ReadLoanRow(loans));
    f.INACTIVE = shows(srcBorrowers) && d.tblBorrowers.asBoolean("INACTIVE");
    f.companyAccount = base::trim(d.CompanyAccount);
    f.zeroRateLoans = d.Options.OptZeroRateLoans() == 'Y';
    f.mayEdit = mayEdit();
    const records::LoanEntryChecks checks = records::CheckLoanEntries(f);
    if (checks.NEXT_PMT || checks.INT_PAID_2) {
        loans.editRow();
        if (checks.NEXT_PMT)
            loans.setDate("NEXT_PMT", *checks.NEXT_PMT);
        if (checks.INT_PAID_2)
            loans.setDate("INT_PAID_2", *checks.INT_PAID_2);
    }
    for (const std::string& m : checks.messages)
        ui::prompt().warning(m);
}

void TfrmInpuBorr::SelectBtnClick()
{
    TData& d = *Data;
    try {
        pCheckLoanEntries();
        if (!PostLoanDist())
            return;
        for (xbase::Table* t : {&d.tblBorrowers, &d.tblCommerce, &d.tblCrossE, &d.tblCrossP, &d.tblEncum, &d.tblLoans,
                                &d.tblProperties})
            postPending(*t);
    } catch (const records::SilentAbort&) {
        return;
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    const std::string kept = d.CurAccount;
    d.CurAccount.clear();
    bool chosen = false;
    if (frmMain)
        chosen = frmMain->SelectBorrower(true);
    if (!chosen || d.CurAccount.empty())
        d.CurAccount = kept;
    FormActivate();
    if (!core::IsInstallation(d.CompanyAccount, "KESTRAVIN"))
        if (QWidget* w = control("EditMR_MRS"))
            w->setFocus(Qt::OtherFocusReason);
}

void TfrmInpuBorr::CloseBtnClick()
{
    ClosedByButton = true;
    if (mayEdit())
        ui::guarded([this] { pCheckLoanEntries(); });
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

bool TfrmInpuBorr::canClose()
{
    if (released_)
        return true;
    return FormClose();
}

bool TfrmInpuBorr::FormClose()
{
    if (released_)
        return true;
    TData& d = *Data;
    // 1.
    pcBorrowerInfo->setActivePage(page("tsBorrowerPage1"));
    // 2.
    try {
        PostLoanDist();
    } catch (const records::SilentAbort&) {
        return false;
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    closing_ = true;
    // 3.
    if (d.tblEncum.editing())
        ui::guarded([this] { pCheckEncumbrance(); });
    // 4.
    ui::guarded([&] {
        for (xbase::Table* t : {&d.tblShare, &d.tblEncum, &d.tblCrossP, &d.tblCrossE})
            if (t->isOpen())
                t->cancelRange();
    });
    ui::guarded([this] { SaveLoanPPP(); });
    // 5. Each table's pending edit is posted or cancelled as it is given back.
    releaseTables();
    d.BorrowerEditorOpen = false;
    return true;
}

bool TfrmInpuBorr::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (FormKeyDown(ke->key(), ke->modifiers()))
            return true;
        // Enter moves to the next field, as Tab does (a memo keeps its line breaks).
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && !(ke->modifiers() & Qt::ControlModifier) &&
            (qobject_cast<ui::DbEdit*>(watched) || qobject_cast<ui::DatePicker*>(watched) ||
             qobject_cast<ui::DbComboBox*>(watched) || qobject_cast<ui::LookupCombo*>(watched) ||
             qobject_cast<ui::DbCheckBox*>(watched))) {
            focusNextChild();
            return true;
        }
        if (qobject_cast<ui::DatePicker*>(watched) && StuffDate(static_cast<QWidget*>(watched), ke->key()))
            return true;
    } else if (event->type() == QEvent::KeyRelease) {
        if (watched == control("L_PipeStat"))
            L_PipeStatKeyUp();
        else if (watched == control("L_Adjustable"))
            L_AdjustableKeyUp();
        else if (watched == control("ckbxInactive") && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
            ckbxInactiveKeyUp();
        else if (watched == control("ckbxStepRate") && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space)
            ckbxStepRateKeyUp();
    } else if (event->type() == QEvent::FocusIn) {
        // The user moving to Close or Select (not the focus handed on by a page change).
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool byUser = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                            reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
        // The user comes from a field of the window; a field hidden by a page change, or the
        // window taking the focus as it opens or closes, hands it on by itself.
        const bool fromField = lastFocus_ && lastFocus_->isVisible() && isAncestorOf(lastFocus_);
        if ((watched == CloseBtn || watched == SelectBtn) && byUser && fromField)
            CloseBtnEnter();
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == control("NotesMemo"))
            NotesMemoExit();
    }
    return ui::MdiChild::eventFilter(watched, event);
}

void TfrmInpuBorr::CloseBtnEnter()
{
    if (released_ || !shows(srcLoans))
        return;
    const xbase::Table& loans = Data->tblLoans;
    const std::string message = records::ZeroLoanAmountMessage(loans.asCurrency("LOANAMT"), Data->CurAccount,
                                                                loans.asString("PIPESTAT"), loans.asString("TYPE_LOAN"));
    if (message.empty())
        return;
    ui::prompt().warning(message);
    pcBorrowerInfo->setActivePage(page("tsLoanPage1"));
    if (QWidget* w = control("L_LoanAmt"))
        w->setFocus(Qt::OtherFocusReason);
}

bool TfrmInpuBorr::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (released_ || key != Qt::Key_F10 || !(modifiers & Qt::AltModifier))
        return false;
    QWidget* now = pcBorrowerInfo->currentWidget();
    if (now == page("tsClosingCost")) {
        btnClosingCostCustomEditClick();
        return true;
    }
    if (now == page("tsDistribution")) {
        // The interest paid-to date of the distribution is corrected here by hand.
        if (auto* e = qobject_cast<ui::DbEdit*>(control("EditINT_PAID_2_3"))) {
            e->setDataReadOnly(false);
            e->setReadOnly(false);
            e->setFocus(Qt::OtherFocusReason);
        }
        return true;
    }
    return false;
}

bool TfrmInpuBorr::StuffDate(QWidget* picker, int key)
{
    if (key != Qt::Key_F8 || released_)
        return false;
    auto* p = qobject_cast<ui::DatePicker*>(picker);
    if (!p)
        return false;
    static const std::set<std::string> loanDates = {"PIPESTAT_D", "DATE_REC",   "DATE_CANCL", "DATE_FUND",
                                                    "CLOSE_DATE", "DATE_PMT_1", "BALLON_DAY", "DATE_RECOR",
                                                    "ADJ_DATE",   "RECIND_DT",  "GFE_GOODTH", "GFE_ESTSTL",
                                                    "PRELIMDATE"};
    static const std::set<std::string> borrowerDates = {"FICO_DATE", "DOB"};
    const std::string& field = p->dataField();
    ui::DataSource* src = nullptr;
    if (borrowerDates.count(field))
        src = srcBorrowers;
    else if (loanDates.count(field))
        src = srcLoans;
    if (!src || pageOf_.count(picker) == 0)
        return false;
    if (!mayEdit() || !shows(src))
        return true;
    ui::guarded([&] {
        xbase::Table& t = *src->table();
        t.editRow();
        t.setDate(field, base::Date::today());
        p->setDate(base::Date::today());
    });
    return true;
}
