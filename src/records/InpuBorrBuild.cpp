// The loan window's building and wiring: the pages from the field tables, the extras of each
// page, the installation's layout, and the handlers connected to the controls by name.
#include "records/InpuBorr.h"
#include "records/InpuBorrKit.h"
#include "records/FieldControls.h"

using namespace records::inpuborr;

// Builds the loan window in two passes: buildWindow makes the head panel and data sources and
// calls buildPages, which turns the page and field tables into bound controls, and wireHandlers
// connects those controls to the window's methods. The passes are joined by controls_, a map from
// object name to widget, with pageOf_ and captions_ for a widget's page and its label. The order
// is fixed: sources before pages, pages before wireHandlers and applyKestravinLayout, because both
// find their widgets by name. Renaming a control therefore means changing the field table and the
// names used here together.
void TfrmInpuBorr::buildWindow()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    // Head panel.
    auto* head = new QWidget(this);
    head->setObjectName(QStringLiteral("pnlHead"));
    auto* headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(0, 0, 0, 0);
    auto* lblAccount = Label(head, "lblAccount", QStringLiteral("Borrower Account Number"));
    EditACCOUNT = new ui::DbEdit(QStringLiteral("EditACCOUNT"), head);
    EditACCOUNT->setDataReadOnly(true);
    EditACCOUNT->setReadOnly(true);
    // With click focus only, the Tab key passes over the account number, while a user can still
    // click into it to select and copy the text.
    EditACCOUNT->setFocusPolicy(Qt::ClickFocus);
    EditACCOUNT->setMaximumWidth(120);
    lblAccount->setBuddy(EditACCOUNT);
    auto* lblRequired = Label(head, "lblRequired", QStringLiteral("Red fields are required"));
    QPalette red = lblRequired->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblRequired->setPalette(red);
    CloseBtn = records::MakeWindowButton(head, "CloseBtn", QStringLiteral("&Close"));
    SelectBtn = records::MakeWindowButton(head, "SelectBtn", QStringLiteral("&Select"));
    DBNavigator1 = new ui::DbNavigator(QStringLiteral("DBNavigator1"), head);
    DBNavigator1->setVisibleButtons({ui::NavButton::Post});
    DBNavigator1->setToolTip(QStringLiteral("Save changes (Close and Select also save)"));
    headLayout->addWidget(lblAccount);
    headLayout->addWidget(EditACCOUNT);
    headLayout->addWidget(lblRequired);
    headLayout->addStretch(1);
    headLayout->addWidget(DBNavigator1);
    headLayout->addWidget(SelectBtn);
    headLayout->addWidget(CloseBtn);
    layout->addWidget(head);
    // The head controls are registered by hand because buildPages records only the widgets it
    // makes itself. They get no entry in pageOf_, since they belong to no page and stay in view
    // whichever page is current.
    controls_["EditACCOUNT"] = EditACCOUNT;
    controls_["CloseBtn"] = CloseBtn;
    controls_["SelectBtn"] = SelectBtn;
    controls_["DBNavigator1"] = DBNavigator1;

    pcBorrowerInfo = new ui::PageControl(QStringLiteral("pcBorrowerInfo"), this);
    // The stretch factor of 1 gives the pages all spare height, so the head panel keeps its own
    // height when the window is enlarged.
    layout->addWidget(pcBorrowerInfo, 1);

    // Data sources, named as the data module names its own.
    auto source = [this](xbase::Table& t, const char* name) {
        // Each source made here gets an object name and a place in sources_, so code that must
        // treat every source alike can walk the list. The lookup sources made in buildPages join
        // the same list.
        ui::DataSource* s = records::MakeDataSource(t, this);
        s->setObjectName(QString::fromLatin1(name));
        sources_.push_back(s);
        return s;
    };
    srcCompany = source(Data->tblCompany, "srcCompany");
    srcBorrowers = source(Data->tblBorrowers, "srcBorrowers");
    srcLoans = source(Data->tblLoans, "srcLoans");
    srcProperties = source(Data->tblProperties, "srcProperties");
    srcCommerce = source(Data->tblCommerce, "srcCommerce");
    srcEncum = source(Data->tblEncum, "srcEncum");
    srcCrossP = source(Data->tblCrossP, "srcCrossP");
    srcCrossE = source(Data->tblCrossE, "srcCrossE");
    srcNotes = source(Data->tblNotes, "srcNotes");
    // Unlike the sources above it, this one reads a table that is a member of the window and not
    // of the data module. The distribution grid and its navigator therefore work on the work
    // table, not on the account's SHARE rows.
    srcTempShare = source(tblTempShare, "srcTempShare");
    EditACCOUNT->setDataSource(srcBorrowers);
    EditACCOUNT->setDataField("ACCOUNT");
    // The Save button is bound to the loan row alone. Saving while only another row of the account
    // is in edit needs the extra handling set up in wireHandlers.
    DBNavigator1->setDataSource(srcLoans);

    buildPages();
}

void TfrmInpuBorr::buildPages()
{
    // Maps the table tag of a field row to the window's source for it. The src pointers are read
    // here, so they must be set before buildPages runs. The return after the switch serves a value
    // outside the enumeration and falls back to the loan row.
    auto sourceOf = [this](LoanTable t) -> ui::DataSource* {
        switch (t) {
        case LoanTable::Borrower: return srcBorrowers;
        case LoanTable::Loan: return srcLoans;
        case LoanTable::Property: return srcProperties;
        case LoanTable::Commerc: return srcCommerce;
        case LoanTable::Encumber: return srcEncum;
        case LoanTable::CrossP: return srcCrossP;
        }
        return srcLoans;
    };
    // Declared outside the page loop so that lookup fields naming the same component share one
    // source, even when they stand on different pages.
    std::map<std::string, ui::DataSource*> lookupSources;

    for (const records::PageInfo& info : records::LoanWindowPages()) {
        QWidget* pageWidget = pcBorrowerInfo->addPage(QString::fromLatin1(info.name), Q(info.caption));
        auto* pageLayout = new QVBoxLayout(pageWidget);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        // Each page is page widget, scroll area, content widget. Because the scroll area resizes
        // its content, the fields follow the window's width, and scroll bars appear only when the
        // page cannot shrink any further.
        auto* scroll = new QScrollArea(pageWidget);
        scroll->setObjectName(QString::fromLatin1(info.name) + QStringLiteral("Scroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        pageLayout->addWidget(scroll);
        auto* content = new QWidget(scroll);
        content->setObjectName(QString::fromLatin1(info.name) + QStringLiteral("Content"));
        auto* contentLayout = new QVBoxLayout(content);
        scroll->setWidget(content);

        const QString pageName = QString::fromLatin1(info.name);
        QGroupBox* addlInfo = nullptr;   // the box around the additional-information details
        // The maps and the tab chain start afresh for every page, so the same group caption on two
        // pages gives two separate boxes. The integer counts the cells already used in that group.
        std::map<QString, std::pair<QGridLayout*, int>> groups;  // caption -> layout, next cell
        std::vector<QWidget*> tabChain;

        // Returns the grid of a group, making its box at first use, so groups stand on the page in
        // the order in which the field table first mentions them. The result is a reference into a
        // std::map, which stays valid when later groups are added; the caller advances the cell
        // count through it.
        auto groupLayout = [&](const QString& caption) -> std::pair<QGridLayout*, int>& {
            auto it = groups.find(caption);
            if (it != groups.end())
                return it->second;
            QWidget* holder = content;
            QVBoxLayout* holderLayout = contentLayout;
            if (IsAdditionalInfoDetail(caption)) {
                if (!addlInfo) {
                    addlInfo = new QGroupBox(content);
                    addlInfo->setObjectName(QStringLiteral("GrpBoxAddlInfo"));
                    addlInfo->setFlat(true);
                    // A layout constructed with a widget installs itself as that widget's layout,
                    // so no pointer is kept here. The static_cast below relies on it being a
                    // QVBoxLayout; another layout type here would break that cast.
                    new QVBoxLayout(addlInfo);
                    contentLayout->addWidget(addlInfo);
                    controls_["GrpBoxAddlInfo"] = addlInfo;
                }
                holder = addlInfo;
                holderLayout = static_cast<QVBoxLayout*>(addlInfo->layout());
            }
            QWidget* box;
            // Fields without a group caption share one plain frameless widget per page, which is
            // not entered in controls_. A captioned box is registered under the name
            // GroupObjectName gives it, which is how names such as grpIncome_tsBorrowerPage1 can
            // be found later.
            if (caption.isEmpty()) {
                box = new QWidget(holder);
                box->setObjectName(pageName + QStringLiteral("Fields"));
            } else {
                auto* g = new QGroupBox(caption, holder);
                g->setObjectName(GroupObjectName(caption, pageName));
                box = g;
                controls_[ui::fromQ(g->objectName())] = g;
            }
            holderLayout->addWidget(box);
            auto* grid = new QGridLayout(box);
            return groups.emplace(caption, std::make_pair(grid, 0)).first->second;
        };

        // The whole field table is scanned once per page and rows of other pages are skipped. The
        // order of the rows decides both the place in the grid and the tab order, so moving a row
        // moves its control in both.
        for (const PageField& f : records::LoanWindowFields()) {
            if (pageName != QString::fromLatin1(f.page))
                continue;
            // The binding is a reference, so the increment of cell at the end of the loop body is
            // stored in the group itself. With a copy, every field of a group would land in cell
            // 0.
            auto& [grid, cell] = groupLayout(Q(f.group));
            QWidget* box = grid->parentWidget();
            ui::DataSource* src = sourceOf(f.table);
            const QString name = QString::fromLatin1(f.name);
            QWidget* w = nullptr;
            QLabel* caption = nullptr;
            if (f.control == FieldControl::Lookup) {
                auto* c = new ui::LookupCombo(name, box);
                const char* component = records::LookupComponent(f.field);
                // Indexing the map creates a null entry for a component met for the first time.
                // The reference then lets the new source be stored in place, and later fields with
                // the same component find it and make none. If LookupTable yields no table, the
                // entry stays null and the next such field asks again.
                ui::DataSource*& lookup = lookupSources[component];
                if (!lookup) {
                    if (xbase::Table* t = LookupTable(component)) {
                        lookup = records::MakeDataSource(*t, this);
                        // The first three characters of the component name are replaced by "src",
                        // so the name must have at least three characters.
                        lookup->setObjectName(QStringLiteral("src") + QString::fromLatin1(component + 3));
                        sources_.push_back(lookup);
                    }
                }
                // A lookup combo has two bindings that must not be mixed up: the lookup source
                // supplies the rows of the list with their codes and meanings, while the data
                // source and data field name the column of the account's row that holds the chosen
                // code.
                c->setLookupSource(lookup);
                c->setLookupField("VALUE");
                c->setListFields({"VALUE", "MEANING"}, {"Code", "Meaning"});
                c->setMeaningField("MEANING");
                c->setDataSource(src);
                c->setDataField(f.field);
                w = c;
            } else {
                records::FieldControlOptions options;
                if (f.control == FieldControl::Combo)
                    options.comboValues = records::ComboValues(f.field);
                options.format = f.format;
                options.readOnly = f.readOnly;
                w = records::MakeFieldControl(f.control, name, Q(f.caption), box, src, f.field, options);
            }
            if (f.control == FieldControl::DatePicker)
                w->installEventFilter(this);
            // A short text (a title, a state) is a narrow box, so that it does not read as the
            // place for a name.
            if (f.control == FieldControl::Edit && src && src->isActive())
                if (const int width = ShortTextWidth(*src, f.field))
                    w->setMaximumWidth(w->fontMetrics().horizontalAdvance(QString(width + 2, QLatin1Char('W'))));
            if (*f.hint)
                w->setToolTip(Q(f.hint));
            if (f.control != FieldControl::CheckBox && *f.caption) {
                // The label takes the name given in the field table or, failing that, "lbl" and
                // the control's name: EditFICO without a label name gets lblEditFICO. The label is
                // registered both by that name and under its control, so showField can hide the
                // two together.
                caption = records::MakeFieldCaption(Q(f.caption),
                                                    *f.label ? QString::fromLatin1(f.label) : QStringLiteral("lbl") + name,
                                                    w, box);
                captions_[w] = caption;
                controls_[ui::fromQ(caption->objectName())] = caption;
            } else if (f.control != FieldControl::CheckBox && *f.label) {
                // A field with a label name but no caption text gets an empty label. It still
                // takes its place in the grid and in both maps, so a text can be put into it by
                // name.
                caption = new QLabel(box);
                caption->setObjectName(QString::fromLatin1(f.label));
                captions_[w] = caption;
                controls_[f.label] = caption;
            }
            // Two label-and-control pairs to a row; a closing-cost fee carries its two boxes.
            const int row = cell / 2;
            // Each row has two halves of four columns: caption, control and two for the fee boxes.
            // Cell 5, for example, gives row 2 and column 4, so its caption stands in column 4,
            // its control in column 5 and any fee boxes in columns 6 and 7.
            const int column = (cell % 2) * 4;
            // Long captions wrap and a check box (its caption its own) takes both cells of its
            // pair, so that every page fits the window's width.
            if (caption) {
                caption->setWordWrap(true);
                grid->addWidget(caption, row, column);
                grid->addWidget(w, row, column + 1);
            } else if (f.control == FieldControl::CheckBox && pageName != QStringLiteral("tsClosingCost")) {
                grid->addWidget(w, row, column, 1, 2);
            } else {
                // A control without a caption still goes into the second column of its pair and
                // leaves the caption column empty. The custom field titles further down are placed
                // in that empty column.
                grid->addWidget(w, row, column + 1);
            }
            tabChain.push_back(w);
            // The window sees every key before its controls do.
            w->installEventFilter(this);
            if (pageName == QStringLiteral("tsClosingCost")) {
                // A position of 0 means that the field is no fee. Otherwise the position is part
                // of both box names: position 3 gives ckbx_Def_PPP3 for "In APR" and ckbx_PPP3 for
                // "To Broker". Neither box is bound to a table, so its state has to be loaded and
                // read by name.
                if (const int n = FeePosition(f.field)) {
                    auto* inApr = new QCheckBox(QStringLiteral("In APR"), box);
                    inApr->setObjectName(QStringLiteral("ckbx_Def_PPP%1").arg(n));
                    auto* toBroker = new QCheckBox(QStringLiteral("To Broker"), box);
                    toBroker->setObjectName(QStringLiteral("ckbx_PPP%1").arg(n));
                    grid->addWidget(inApr, row, column + 2);
                    grid->addWidget(toBroker, row, column + 3);
                    controls_[ui::fromQ(inApr->objectName())] = inApr;
                    controls_[ui::fromQ(toBroker->objectName())] = toBroker;
                    // The boxes follow their fee in the chain, so Tab goes from the amount to "In
                    // APR", then to "To Broker", and only then to the next fee.
                    tabChain.push_back(inApr);
                    tabChain.push_back(toBroker);
                }
            }
            ++cell;
            controls_[f.name] = w;
            pageOf_[w] = pageWidget;
        }

        // What each page holds besides its bound fields.
        auto* extras = new QWidget(content);
        extras->setObjectName(pageName + QStringLiteral("Extras"));
        auto* extrasLayout = new QGridLayout(extras);
        int extraCell = 0;
        // Places a widget in the next of four columns and registers it under its object name, so
        // the name must be set before the call. Cell 6, for example, is row 1, column 2. Only
        // widgets that take the focus and are not labels join the tab chain and get the key
        // filter; a plain group box does not, so controls inside one must be added to the chain
        // separately.
        auto add = [&](QWidget* w) {
            if (auto* l = qobject_cast<QLabel*>(w))
                l->setWordWrap(true);
            extrasLayout->addWidget(w, extraCell / 4, extraCell % 4);
            ++extraCell;
            controls_[ui::fromQ(w->objectName())] = w;
            pageOf_[w] = pageWidget;
            if (w->focusPolicy() != Qt::NoFocus && !qobject_cast<QLabel*>(w)) {
                tabChain.push_back(w);
                // The window sees every key before its controls do.
                w->installEventFilter(this);
            }
        };
        if (pageName == QStringLiteral("tsBorrowerPage1")) {
            add(records::MakeWindowButton(extras, "btnBorrNotes", QStringLiteral("&Notes"), QStringLiteral("Private notes about this loan")));
            add(records::MakeWindowButton(extras, "btnWebNotes", QStringLiteral("&Web Notes"),
                       QStringLiteral("Appears on Investor Web Statement")));
            add(records::MakeWindowButton(extras, "btnPresentAddressGMapx", QStringLiteral("Map Present Address")));
            add(records::MakeWindowButton(extras, "btnPresentCityGMap", QStringLiteral("Map Property Address")));
            add(records::MakeWindowButton(extras, "EnvelopeBtn", QStringLiteral("&Envelope"),
                       QStringLiteral("Click To Print Envelope for This Borrower")));
            add(Label(extras, "lblFirstRatio", QString()));
            add(Label(extras, "lblSecondRatio", QString()));
        } else if (pageName == QStringLiteral("tsLoanPage1")) {
            ckbxCommercial = new QCheckBox(QStringLiteral("Commercial Loan *"), extras);
            ckbxCommercial->setObjectName(QStringLiteral("ckbxCommercial"));
            add(ckbxCommercial);
            StepRateButton = records::MakeWindowButton(extras, "StepRateButton", QStringLiteral("Details"));
            add(StepRateButton);
            add(records::MakeWindowButton(extras, "IncrementalBtn", QStringLiteral("Increments")));
            add(records::MakeWindowButton(extras, "PPPButton", QStringLiteral("Pre-payment Penalty")));
            add(records::MakeWindowButton(extras, "btnDefRate", QStringLiteral("Default Rate")));
            add(records::MakeWindowButton(extras, "btnBeneCount", QStringLiteral("Count Beneficiaries")));
            add(Label(extras, "lblPmtWithImpound", QString()));
        } else if (pageName == QStringLiteral("tsExistingNotes")) {
            add(records::MakeWindowButton(extras, "BitBtnDo_Yld", QStringLiteral("Yield"),
                       QStringLiteral("Compute Yield to Investor (Lender purchase price / Payments)")));
        } else if (pageName == QStringLiteral("TsProperty")) {
            add(Label(extras, "lblAppraisal_LTV", QString()));
            add(Label(extras, "lblBValue_LTV", QString()));
            auto* legal = new QGroupBox(QStringLiteral("Legal Description"), extras);
            legal->setObjectName(QStringLiteral("grpLegal"));
            auto* legalLayout = new QVBoxLayout(legal);
            auto* editLegal = records::MakeWindowButton(legal, "EditLegalBtn", QStringLiteral("Edit Legal Description"));
            auto* memo = new QPlainTextEdit(legal);
            memo->setObjectName(QStringLiteral("NotesMemo"));
            memo->hide();
            legalLayout->addWidget(editLegal);
            legalLayout->addWidget(memo);
            // The button and the memo sit inside the group box, and add() registers only the box.
            // They are therefore entered in controls_ here and put into the tab chain below, after
            // the call, which keeps them in their visible order.
            controls_["EditLegalBtn"] = editLegal;
            controls_["NotesMemo"] = memo;
            add(legal);
            tabChain.push_back(editLegal);
            tabChain.push_back(memo);
            add(records::MakeWindowButton(extras, "ViewBtn", QStringLiteral("&View Documents")));
            add(records::MakeWindowButton(extras, "FolderButton", QStringLiteral("..."), QStringLiteral("Change Directory Location")));
            add(Label(extras, "lblOpenInZillow", QStringLiteral("Listing")));
            add(records::MakeWindowButton(extras, "btnOpenInZillow", QStringLiteral("Open Listing")));
        } else if (pageName == QStringLiteral("tsAgent")) {
            add(records::MakeWindowButton(extras, "btnInsAgent", QStringLiteral("Insurance Agent"), QStringLiteral("Insurance Agent Lookup")));
            add(records::MakeWindowButton(extras, "btnEscrowAgent", QStringLiteral("Escrow Agent"), QStringLiteral("Escrow Agent Lookup")));
            add(records::MakeWindowButton(extras, "btnTitleAgent", QStringLiteral("Title Agent"), QStringLiteral("Title Agent Lookup")));
            add(records::MakeWindowButton(extras, "btnDmdPayoff", QStringLiteral("Tax Authority"), QStringLiteral("Demand Payoff Lookup Info")));
            add(records::MakeWindowButton(extras, "btnLoanSource", QStringLiteral("Loan Source"), QStringLiteral("Referral Lookup")));
        } else if (pageName == QStringLiteral("tsEncumbrance")) {
            EncumbranceNav = new ui::DbNavigator(QStringLiteral("EncumbranceNav"), extras);
            EncumbranceNav->setDataSource(srcEncum);
            add(EncumbranceNav);
        } else if (pageName == QStringLiteral("tsClosingCost")) {
            add(records::MakeWindowButton(extras, "ComputeBtn", QStringLiteral("Press to Re-compute APR (done automatically when exiting)")));
            add(records::MakeWindowButton(extras, "Oddd_daysBtn", QStringLiteral("Compute total odd days interest due")));
            // The two long buttons share the first row, half of it each.
            extrasLayout->addWidget(control("ComputeBtn"), 0, 0, 1, 2);
            extrasLayout->addWidget(control("Oddd_daysBtn"), 0, 2, 1, 2);
            extraCell = 4;
            add(records::MakeWindowButton(extras, "btnClosingCostCustomEdit", QStringLiteral("Edit Titles"),
                       QStringLiteral("Edit closing cost titles (for all loans) and In APR variable")));
            for (const char* name : {"lblTotalClosing", "lblAPR", "lblPrepFinChg", "lblAmtFin", "lblTotFin",
                                     "lblNetProceeds", "lblPerDiem"})
                add(Label(extras, name, QString()));
            lbl_io = Label(extras, "lbl_io", QStringLiteral("*"));
            // An explicitly hidden widget stays hidden when its parent is shown, so this mark does
            // not appear with the page until some code shows it.
            lbl_io->hide();
            add(lbl_io);
            add(Label(extras, "lblCANote1", QStringLiteral("To Broker items included in 881 part III (except commission)")));
            add(Label(extras, "lblCANote2", QStringLiteral("In APR items are included prepaid finance charge")));
            add(Label(extras, "lblCANote3", QStringLiteral("(1) - included in 882")));
            // The company-wide fee titles, each with its editor (shown to administrators only).
            for (const FeeTitle& t : kFeeTitles) {
                // The editor's name is "edtD" followed by the company field's name without its
                // first character. These editors are bound to the company row, so a title changed
                // here applies to every loan and not just to the one on view.
                auto* e = new ui::DbEdit(QStringLiteral("edtD") + QString::fromLatin1(t.companyField + 1), extras);
                e->setDataSource(srcCompany);
                e->setDataField(t.companyField);
                e->setProperty("tag", 5);
                add(e);
            }
        } else if (pageName == QStringLiteral("tsDistribution")) {
            dtToday = new ui::DatePicker(QStringLiteral("dtToday"), extras);
            add(Label(extras, "lblAsOf", QStringLiteral("As of")));
            add(dtToday);
            LoanDistGrid = new ui::DbGrid(QStringLiteral("LoanDistGrid"), content);
            LoanDistGrid->setDataSource(srcTempShare);
            LoanDistGrid->setReadOnly(true);
            LoanDistGrid->setRowSelect(true);
            LoanDistNav = new ui::DbNavigator(QStringLiteral("LoanDistNav"), extras);
            LoanDistNav->setDataSource(srcTempShare);
            // The grid goes straight into the page's own layout with a stretch factor, above the
            // extras, which are added after it. Since it does not pass through add(), its map
            // entries and its place in the tab chain are made by hand.
            contentLayout->addWidget(LoanDistGrid, 1);
            controls_["LoanDistGrid"] = LoanDistGrid;
            pageOf_[LoanDistGrid] = pageWidget;
            tabChain.push_back(LoanDistGrid);
            add(LoanDistNav);
            // The captions and their values start a row of their own, two pairs to a row.
            extraCell = (extraCell + 3) / 4 * 4;
            const std::pair<const char*, const char*> labels[] = {
                {"lblLoanAmount", "Loan Amount"}, {"lblMonthlyPmt", "Payment"},
                {"lblLoanType", "Amortization Type"}, {"lblPctAssign", "Percent Assigned"},
                {"lblUnAssignBal", "Unassigned Balance"}, {"lblTotSvcFee", "Total Servicing Fee"}};
            for (const auto& [name, text] : labels) {
                // The fixed text carries the value's name with "Caption" added, so the plain name,
                // such as lblPctAssign, belongs to the label that shows the figure. Code that
                // updates the page must use the plain name.
                add(Label(extras, (std::string(name) + "Caption").c_str(), Q(text)));
                add(Label(extras, name, QString()));
            }
        } else if (pageName == QStringLiteral("tsCrossProp")) {
            navCrossP = new ui::DbNavigator(QStringLiteral("navCrossP"), extras);
            navCrossP->setDataSource(srcCrossP);
            add(navCrossP);
            add(records::MakeWindowButton(extras, "BitBtn1", QStringLiteral("Cross Collateral Encumbrances")));
            add(records::MakeWindowButton(extras, "btnUpdatePpty", QStringLiteral("Update First Property"),
                       QStringLiteral("This will copy Property and Encumbrance data for the 851D")));
            // The disclosure's long caption starts a row of its own, so the page keeps its width.
            extraCell = (extraCell + 3) / 4 * 4;
            add(records::MakeWindowButton(extras, "btn851D", QStringLiteral("Generate 851D-S20 Document"),
                       QStringLiteral("Click To Print the 851D-S20 document for This Borrower")));
        } else if (pageName == QStringLiteral("tsSec32")) {
            add(records::MakeWindowButton(extras, "btnLoadDREDflt", QStringLiteral("Load DRE Forms Default Rates"),
                       QStringLiteral("Press to load/reset to DRE forms default rates")));
            add(records::MakeWindowButton(extras, "btnEditDREDflt", QStringLiteral("Edit DRE Forms Default Rates")));
            add(records::MakeWindowButton(extras, "btnEdit_TBill", QStringLiteral("T-Bill Rates")));
            // The high-cost test: the yield and its limit, the APR test, the fees and their
            // limit, the fee test, the exemption and the overall result.
            extraCell = (extraCell + 3) / 4 * 4;
            add(Label(extras, "lbl_tbill_yrs", QStringLiteral("5 Year T-Bill")));
            add(Label(extras, "lbl_tbill_rate", QString()));
            add(Label(extras, "lbl_tb_plus_limit", QString()));
            add(Label(extras, "lbl_tbill_plus", QString()));
            add(Label(extras, "lblAprTestCaption", QStringLiteral("APR")));
            add(Label(extras, "I_over", QString()));
            add(Label(extras, "lblFeesCaption", QStringLiteral("Fees")));
            add(Label(extras, "lbl_fcharges_32", QString()));
            add(Label(extras, "lblAmtFin32Caption", QStringLiteral("= Amount Financed")));
            add(Label(extras, "lbl_amt_fin_32", QString()));
            add(Label(extras, "lblAmtLimit32Caption", QStringLiteral("6% of Loan Amount Limit")));
            add(Label(extras, "lbl_amt_limit_32", QString()));
            add(Label(extras, "lblFeeTestCaption", QStringLiteral("Fees")));
            add(Label(extras, "F_over", QString()));
            add(Label(extras, "lbl_sec32", QString()));
            add(Label(extras, "lbl_Not32", QString()));
        } else if (pageName == QStringLiteral("tsCustomFields")) {
            add(records::MakeWindowButton(extras, "btnCustomEdit", QStringLiteral("Edit Titles"),
                       QStringLiteral("Edit custom field titles (for all loans)")));
            // Each custom value is titled by the company row, with a hidden title editor.
            for (int i = 1; i <= 40; ++i) {
                // Numbers below ten are padded to two digits: 7 gives the company field CUSTOM07D
                // and the control EditCUSTOM07, and 12 gives CUSTOM12D and EditCUSTOM12. The value
                // control was made by the field loop above, and a number without one is skipped.
                const std::string field = (i < 10 ? "CUSTOM0" : "CUSTOM") + std::to_string(i) + "D";
                QWidget* value = control(((i < 10 ? "EditCUSTOM0" : "EditCUSTOM") + std::to_string(i)).c_str());
                if (!value)
                    continue;
                auto* grid = qobject_cast<QGridLayout*>(value->parentWidget()->layout());
                auto* title = new ui::DbLabel(QStringLiteral("lbl") + Q(field), value->parentWidget());
                title->setDataSource(srcCompany);
                title->setDataField(field);
                auto* editor = new ui::DbEdit(QStringLiteral("edt") + Q(field), value->parentWidget());
                editor->setDataSource(srcCompany);
                editor->setDataField(field);
                editor->hide();
                if (grid) {
                    int index = grid->indexOf(value);
                    int row = 0, column = 0, rs = 0, cs = 0;
                    grid->getItemPosition(index, &row, &column, &rs, &cs);
                    // Title and hidden editor are stacked in one cell, so either can be shown in
                    // the same place without moving the grid. The stack goes one column to the
                    // left of the value: a value in column 5 has its title in column 4. A value
                    // already in column 0 keeps 0, as a negative column is not a valid cell.
                    auto* stack = new QWidget(value->parentWidget());
                    auto* v = new QVBoxLayout(stack);
                    v->setContentsMargins(0, 0, 0, 0);
                    v->addWidget(title);
                    v->addWidget(editor);
                    grid->addWidget(stack, row, column - 1 < 0 ? 0 : column - 1);
                }
                // Registering the title as the value's caption makes captionOf and showField treat
                // a custom field like one whose caption comes from the field table.
                captions_[value] = title;
                controls_[ui::fromQ(title->objectName())] = title;
                controls_[ui::fromQ(editor->objectName())] = editor;
            }
        }
        contentLayout->addWidget(extras);
        // The stretch at the end takes up leftover height, so a short page keeps its boxes at the
        // top and does not spread them out.
        contentLayout->addStretch(1);

        for (std::size_t i = 1; i < tabChain.size(); ++i)
            QWidget::setTabOrder(tabChain[i - 1], tabChain[i]);
    }
    // The page "Cross Collateral Enc." of the old layout is never shown: its encumbrances are
    // edited in their own dialog.
}

// An unknown name gives nullptr and no error, so a misspelt name shows up only as something that
// does not happen. Callers have to test the result unless the page that makes the control is
// certain to exist. The name itself must not be null, as it is turned into a std::string.
QWidget* TfrmInpuBorr::control(const char* name) const
{
    auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

QWidget* TfrmInpuBorr::page(const char* name) const
{
    return pcBorrowerInfo->page(QString::fromLatin1(name));
}

QLabel* TfrmInpuBorr::captionOf(const QWidget* c) const
{
    auto it = captions_.find(c);
    return it == captions_.end() ? nullptr : it->second;
}

// Hides or shows a control with its caption, so no lone label is left behind. A name that is
// itself a label, such as lblFirstRatio, works too: it has no caption of its own and is simply
// switched.
void TfrmInpuBorr::showField(const char* name, bool visible)
{
    QWidget* w = control(name);
    if (!w)
        return;
    w->setVisible(visible);
    if (QLabel* l = captionOf(w))
        l->setVisible(visible);
}

void TfrmInpuBorr::setPageVisible(const char* name, bool visible)
{
    if (QWidget* p = page(name))
        pcBorrowerInfo->setPageVisible(p, visible);
}

// Adapts pages that are already built, so it must run after buildPages. It changes only
// visibility, texts and minimum widths: hidden fields stay bound to their tables and can still be
// found by name, so calculations that read them go on working. Every lookup is tested, because a
// name may be absent from the field table.
void TfrmInpuBorr::applyKestravinLayout()
{
    if (auto* b = qobject_cast<QPushButton*>(control("PPPButton")))
        b->setText(QStringLiteral("Kestravin Other"));
    for (const char* name : {"EditMR_MRS", "EditF_NAME", "EditM_NAME", "EditSMR_MRS", "EditSF_NAME", "EditSM_NAME",
                             "EditSL_NAME", "EditFICO", "EditFICO_DATE", "EditCO_SS_NUM", "ckbxSUBORD", "ckbxCORP",
                             "ckbxPO_DEL", "ckbxBANKRUPT", "lblFirstRatio", "lblSecondRatio"})
        showField(name, false);
    for (const char* group : {"grpEmployment_tsBorrowerPage1", "grpIncome_tsBorrowerPage1", "grpExpenses_tsBorrowerPage1",
                              "GrpBoxAddlInfo"})
        if (QWidget* g = control(group))
            g->hide();
    if (QWidget* lastName = control("EditL_NAME"))
        lastName->setMinimumWidth(400);
    // Replaces the text of a control's caption and leaves its data field alone. EditPROP_STRET is
    // thus labelled as an officer's address but still reads and writes the same column as under
    // the standard layout. A control without a caption is left as it is.
    auto retitle = [this](const char* name, const char* text) {
        if (QWidget* w = control(name))
            if (QLabel* l = captionOf(w))
                l->setText(QString::fromLatin1(text));
    };
    retitle("EditPRES_STRET", "Company Address");
    retitle("EditPROP_STRET", "Officer # 1 Address");
    retitle("EditSS_NUM", "TIN");
    retitle("EditCOBORR2", "Officer # 1");
    retitle("EditCOBORR3", "Officer # 2");
    retitle("EditCOBORR4", "Officer # 3");
    retitle("EditCOBORR5", "Officer # 4");
    retitle("EditPROP2A", "Description # 1");
    retitle("EditPROP2D", "Description # 2");
    retitle("EditPROP3A", "Description # 3");
    retitle("EditPROP3D", "Description # 4");
    for (const char* name : {"EditPROP2A", "EditPROP2D", "EditPROP3A", "EditPROP3D"})
        if (QWidget* w = control(name))
            w->setMinimumWidth(350);
    if (auto* g = qobject_cast<QGroupBox*>(control("grpAdditionalBorrowers_tsBorrowerPage1")))
        g->setTitle(QStringLiteral("Officers / Signatories"));
    for (const char* group : {"grpIncome_tsBorrowerPage1", "grpEmployment_tsBorrowerPage1"})
        if (auto* g = qobject_cast<QGroupBox*>(control(group)))
            g->setTitle(QString());
    // The name headings of the names block go with the names.
    if (auto* g = qobject_cast<QGroupBox*>(control("grpBorrower_tsBorrowerPage1")))
        g->setTitle(QString());
}

// Must run once, after the pages are built: a second call would connect each handler again and run
// it twice for one event. Names resolved through the wiring object may be missing, but
// LoanDistGrid, LoanDistNav, dtToday, EncumbranceNav, navCrossP, ckbxCommercial and StepRateButton
// are used directly, so the page table must contain the pages that create them.
void TfrmInpuBorr::wireHandlers()
{
    ui::Wiring wiring(this, [this](const char* name) { return control(name); });

    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    connect(SelectBtn, &QPushButton::clicked, this, [this] { SelectBtnClick(); });
    CloseBtn->installEventFilter(this);
    SelectBtn->installEventFilter(this);
    connect(DBNavigator1, &ui::DbNavigator::clicked, this, [this](ui::NavButton b) { DBNavigator1Click(b); });
    // Ctrl+S saves as the Save button does.
    auto* save = new QShortcut(QKeySequence::Save, this, this, [this] { DBNavigator1->click(ui::NavButton::Post); });
    // Limits the shortcut to the times when the focus is in this window or one of its children.
    // With the default context, it could compete with the same keys in another child window of the
    // main window.
    save->setContext(Qt::WidgetWithChildrenShortcut);
    // Save belongs to the loan row but stores the account's other rows too: it is offered while
    // any of them is being edited, and with the loan row at rest it stores the others alone.
    auto editing = [](const ui::DataSource* src) {
        // A source can be without a table when the account has no such row, so both the source and
        // its table are tested; a missing row counts as not being edited.
        const xbase::Table* t = src ? src->table() : nullptr;
        return t && t->editing();
    };
    // Sets the Save button only while the loan row is at rest; when that row is in edit the button
    // is left to the navigator. With the loan at rest and a borrower row in edit, Save is enabled
    // unless the user is read-only, and with none of the rows in edit it is disabled.
    auto offerSave = [this, editing] {
        if (QToolButton* save = DBNavigator1->button(ui::NavButton::Post))
            if (!editing(srcLoans))
                save->setEnabled(!Data->ReadOnlyUser &&
                                 (editing(srcBorrowers) || editing(srcProperties) || editing(srcCommerce)));
    };
    for (ui::DataSource* src : {srcLoans, srcBorrowers, srcProperties, srcCommerce})
        if (src)
            connect(src, &ui::DataSource::stateChanged, this, offerSave);
    // Decides who carries out a save. For other buttons, or with the loan row in edit, true lets
    // the navigator go on, and DBNavigator1Click follows from its clicked signal. With the loan
    // row at rest the handler is called directly and false ends the navigator's part, so the other
    // rows are stored without a post on a loan row that is not in edit.
    DBNavigator1->beforeAction = [this, editing](ui::NavButton b) {
        if (b != ui::NavButton::Post || editing(srcLoans))
            return true;
        DBNavigator1Click(b);
        DBNavigator1->button(ui::NavButton::Post)->setEnabled(false);
        return false;
    };
    connect(pcBorrowerInfo, &QTabWidget::currentChanged, this, [this] {
        // The signal arrives when the page has already changed, so the page being left is known
        // only from lastPage_. That field is updated before the handlers run, so a handler that
        // switches the page again causes a nested call that starts from the right page. Leaving is
        // handled before arriving.
        QWidget* from = lastPage_;
        lastPage_ = pcBorrowerInfo->currentWidget();
        if (from && from != lastPage_)
            pcBorrowerInfoChanging(from);
        pcBorrowerInfoChange();
    });
    // The pages were added before the signal was connected, so the first page never announced
    // itself. Without this line the first page change would find no page to leave and would skip
    // pcBorrowerInfoChanging.
    lastPage_ = pcBorrowerInfo->currentWidget();

    // Loan payment.
    for (const char* name : {"L_LoanAmt", "L_Rate", "L_Term", "L_Type_Loan", "L_Payment", "L_Ballon_Mos", "L_Late_Prc",
                             "L_Balloon_Day", "edtBorrCollFee", "edtRem_bal", "edtPER_PERIOD", "edtADJ_MARGIN"})
        wiring.onExit(name, [this] { AutoCalcFields(); });
    // A loan has no negative amount, rate or term to compute from.
    for (const char* name : {"L_LoanAmt", "L_Rate", "L_Term"})
        if (auto* e = wiring.control<ui::DbEdit>(name))
            e->setNonNegative(true);
    wiring.onExit("ckbxCA_DRE", [this] { ckbxCA_DREExit(); });
    // This check box shares the handler of ckbxCA_DRE, so a change to that method affects both.
    wiring.onExit("ckbxCONS_LOAN", [this] { ckbxCA_DREExit(); });
    wiring.onEnter("L_Balloon_Day", [this] { L_Balloon_DayEnter(); });
    // Closing costs.
    wiring.onClick("ComputeBtn", [this] { ComputeBtnClick(); });
    // Odd days, points, reserves, ratios, loan-to-value, yield.
    wiring.onExit("L_Date_pmt_1", [this] { L_Date_pmt_1Exit(); });
    wiring.onClick("Oddd_daysBtn", [this] { Oddd_daysBtnClick(); });
    wiring.onExit("EditODD_DAY_N", [this] { EditODD_DAY_NExit(); });
    wiring.onExit("EditPOINTS", [this] { EditPOINTSExit(); });
    // The number of months and the amount call the same handler, so leaving either one brings the
    // reserve up to date. The two other reserves below are wired in the same way.
    wiring.onExit("EditHAZ_R_MO", [this] { EditHAZ_R_AMTExit(); });
    wiring.onExit("EditHAZ_R_AMT", [this] { EditHAZ_R_AMTExit(); });
    wiring.onExit("EditMOR_R_MO", [this] { EditMOR_R_AMTExit(); });
    wiring.onExit("EditMOR_R_AMT", [this] { EditMOR_R_AMTExit(); });
    wiring.onExit("EditPRO_R_MO", [this] { EditPRO_R_AMTExit(); });
    wiring.onExit("EditPRO_R_AMT", [this] { EditPRO_R_AMTExit(); });
    wiring.onExit("EditAPP_VALUE", [this] { ComputeLTVs(); });
    wiring.onExit("EditBKR_VALUE", [this] { ComputeLTVs(); });
    for (const char* name : {"EditDRE_IMP_MO", "edtDRE_IMP_NT", "EditDRE_IMP_LA", "editDRE_IMP_OD"})
        wiring.onExit(name, [this] { ComputePmtWithImpound(); });
    wiring.onClick("BitBtnDo_Yld", [this] { BitBtnDo_YldClick(); });
    // Distribution.
    connect(LoanDistGrid, &ui::DbGrid::dblClick, this, [this] { LoanDistGridDblClick(); });
    // The navigator asks the beforeAction hook first and can be refused there; the clicked handler
    // on the next line runs after the action. Checks that must prevent a change belong in the
    // first, and work that depends on the changed row in the second.
    LoanDistNav->beforeAction = [this](ui::NavButton b) { return LoanDistNavBeforeAction(b); };
    connect(LoanDistNav, &ui::DbNavigator::clicked, this, [this](ui::NavButton b) { LoanDistNavClick(b); });
    connect(dtToday, &ui::DatePicker::changed, this, [this] { dtTodayChange(); });
    // The listener is called for every event of the work table and acts only before a post, which
    // covers posts made by code as well as by the navigator. The table is a member of the window,
    // so the captured pointer remains valid for as long as the table can raise events.
    tblTempShare.addListener([this](xbase::Table&, xbase::TableEvent e, int) {
        if (e == xbase::TableEvent::BeforePost)
            tblTempShareBeforePost();
    });
    wiring.onClick("btnBeneCount", [this] { btnBeneCountClick(); });
    // Encumbrances and cross-collateral.
    EncumbranceNav->beforeAction = [this](ui::NavButton b) { return EncumbranceNavBeforeAction(b); };
    wiring.onExit("ckbxCC", [this] { ckbxCCExit(); });
    navCrossP->beforeAction = [this](ui::NavButton b) { return navCrossPBeforeAction(b); };
    connect(navCrossP, &ui::DbNavigator::clicked, this, [this](ui::NavButton b) { navCrossPClick(b); });
    wiring.onClick("BitBtn1", [this] { BitBtn1Click(); });
    wiring.onClick("btnUpdatePpty", [this] { btnUpdatePptyClick(); });
    // 851D.
    wiring.onClick("btn851D", [this] { btn851DClick(); });
    wiring.onClick("btnLoadDREDflt", [this] { btnLoadDREDfltClick(); });
    wiring.onClick("btnEditDREDflt", [this] { btnEditDREDfltClick(); });
    wiring.onClick("btnEdit_TBill", [this] { btnEdit_TBillClick(); });
    // Fundings.
    wiring.onClick("IncrementalBtn", [this] { IncrementalBtnClick(); });
    wiring.onExit("L_Incr_Loan", [this] { L_Incr_LoanExit(); });
    // Referrals, notes, links.
    for (const char* name : {"btnInsAgent", "btnEscrowAgent", "btnTitleAgent", "btnDmdPayoff", "btnLoanSource"}) {
        // One handler serves all these buttons and receives the button itself to tell them apart.
        // The pointer is captured by value, because the loop variable is gone by the time of the
        // click.
        auto* b = wiring.control<QPushButton>(name);
        if (b)
            connect(b, &QPushButton::clicked, this, [this, b] { btnLoanSourceClick(b); });
    }
    wiring.onExit("L_ExNote", [this] { L_ExNoteExit(); });
    for (const char* name : {"btnBorrNotes", "btnWebNotes"}) {
        auto* b = wiring.control<QPushButton>(name);
        if (b)
            connect(b, &QPushButton::clicked, this, [this, b] { btnBorrNotesClick(b); });
    }
    wiring.onClick("EditLegalBtn", [this] { EditLegalBtnClick(); });
    if (QWidget* memo = wiring.control<QWidget>("NotesMemo"))
        memo->installEventFilter(this);
    wiring.onClick("ViewBtn", [this] { ViewBtnClick(); });
    wiring.onClick("FolderButton", [this] { FolderButtonClick(); });
    wiring.onClick("btnPresentAddressGMapx", [this] { btnPresentAddressGMapxClick(); });
    wiring.onClick("btnPresentCityGMap", [this] { btnPresentCityGMapClick(); });
    wiring.onClick("btnOpenInZillow", [this] { btnOpenInZillowClick(); });
    // Field rules and buttons.
    wiring.onExit("EditPROP_STRET", [this] { b_prop_stretExit(); });
    for (const char* name :
         {"EditB_PMT_1", "EditB_PMT_2", "EditB_PMT_3", "EditB_PMT_4", "EditB_PMT_5", "EditCR_PMT_1", "EditCR_PMT_2",
          "EditCR_PMT_3", "EditCR_PMT_4", "EditCR_PMT_5", "EditPAYMENT", "EditRENT", "EditCHARGE_PMT", "EditMORT_PMT",
          "EditCHILD_PMT", "EditLIFE_I_PMT", "EditVEHIC_PMT", "EditOTHER_PMT"})
        wiring.onExit(name, [this] { CalcTotIncExp(); });
    // The totals are also computed when the focus enters them, so the user finds figures that
    // match the current entries even if no contributing field was left beforehand.
    wiring.onEnter("EditTOT_INC", [this] { CalcTotIncExp(); });
    wiring.onEnter("EditTOT_EXP", [this] { CalcTotIncExp(); });
    for (const char* name : {"ckbxSUBORD", "ckbxCORP", "ckbxPO_DEL", "ckbxBANKRUPT"})
        wiring.onClick(name, [this] { lShowGrpBoxAddl(); });
    for (const char* name : {"CheckBoxINC_Y_N", "ckbxMO_IMP_TXB", "ckbxCH_IMP_TX", "ckbxCH_IMP_FL", "ckbxCH_IMP_HZ",
                             "ckbxCH_IMP_MI", "ckbxCH_IMP_OT"})
        wiring.onClick(name, [this] { CheckBoxINC_Y_NClick(); });
    wiring.onChange("L_Type_Loan", [this] { L_Type_LoanCloseUp(); });
    if (auto* l = wiring.control<ui::LookupCombo>("L_PipeStat")) {
        connect(l, &ui::LookupCombo::changed, this, [this] { CheckIncremental(); });
        // The field loop has already installed this filter. Qt keeps a given filter once per
        // object and only moves it to the front when it is installed again, so a key is not
        // handled twice.
        l->installEventFilter(this);
    }
    if (auto* b = wiring.control<QAbstractButton>("ckbxInactive")) {
        // The clicked signal comes from the mouse and from the space bar, but not when code or a
        // data binding sets the box. Loading another account therefore does not run this rule,
        // which a connection to toggled would do.
        connect(b, &QAbstractButton::clicked, this, [this] { ckbxInactiveMouseUp(); });
        b->installEventFilter(this);
    }
    for (const char* name : {"L_Date_fund", "EditRECIND_DT", "EditGFE_GOODTH", "EditGFE_ESTSTL"})
        wiring.onExit(name, [this] { L_Date_fundExit(); });
    if (auto* l = wiring.control<ui::LookupCombo>("L_Adjustable")) {
        connect(l, &ui::LookupCombo::changed, this, [this] { L_AdjustableChanged(); });
        l->installEventFilter(this);
    }
    // This box is a plain check box without a data field. Code can set it to match the account
    // without calling the handler, because clicked is raised only by an actual click.
    connect(ckbxCommercial, &QCheckBox::clicked, this, [this] { ckbxCommercialClick(); });
    wiring.onExit("EdtCommOthLoan", [this] { EdtCommOthLoanExit(); });
    if (auto* b = wiring.control<QAbstractButton>("ckbxStepRate")) {
        connect(b, &QAbstractButton::clicked, this, [this] { ckbxStepRateMouseUp(); });
        b->installEventFilter(this);
    }
    connect(StepRateButton, &QPushButton::clicked, this, [this] { StepRateButtonClick(); });
    wiring.onClick("PPPButton", [this] { PPPButtonClick(); });
    wiring.onClick("btnDefRate", [this] { btnDefRateClick(); });
    wiring.onClick("btnClosingCostCustomEdit", [this] { btnClosingCostCustomEditClick(); });
    wiring.onClick("btnCustomEdit", [this] { btnCustomEditClick(); });
    wiring.onClick("EnvelopeBtn", [this] { EnvelopeBtnClick(); });
    // Leaving a closing-cost group recomputes the closing costs; the window sees every focus move.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Recorded before the tests below, so lastFocus_ follows the focus through the whole
        // application, other windows and dialogs included. It is a QPointer and turns null if that
        // widget is destroyed.
        lastFocus_ = now;
        // The signal covers the whole application. Moves that do not start inside this window are
        // of no interest here, nor are those without a previous widget, as when the application
        // gets the focus back.
        if (!old || !isAncestorOf(old))
            return;
        // Finds the nearest group box around a widget on the closing-cost page, climbing through
        // the parents and stopping at the window. It gives nullptr for widgets on other pages and
        // for widgets that have no entry in pageOf_.
        auto groupOf = [this](QWidget* w) -> QWidget* {
            for (QWidget* p = w; p && p != this; p = p->parentWidget())
                if (qobject_cast<QGroupBox*>(p) && pageOf_.count(w) && pageOf_[w] == page("tsClosingCost"))
                    return p;
            return nullptr;
        };
        QWidget* left = groupOf(old);
        // Moving between two fields of one group leaves both sides equal and computes nothing.
        // Going to another group, to another page or out of the application makes them differ, and
        // the totals are computed once, not after every field.
        if (left && left != (now ? groupOf(now) : nullptr))
            CalcTotalClosing();
        // Runs the exit step when the focus goes from the pages to the head panel, to another
        // window or out of the application, where now is null. A move from one page control to
        // another stays inside pcBorrowerInfo and does not count as an exit.
        if (!now || !pcBorrowerInfo->isAncestorOf(now))
            if (pcBorrowerInfo->isAncestorOf(old))
                pcBorrowerInfoExit();
    });
}
