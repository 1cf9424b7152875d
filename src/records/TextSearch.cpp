#include "records/TextSearch.h"

#include "core/DataMod.h"
#include "core/Main.h"
#include "core/UpperEdit.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/Prompt.h"
#include "ui/Text.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <exception>

namespace records {

std::string UpperLikeAny(const std::vector<std::string>& columns, const char* param)
{
    std::string where;
    for (const std::string& c : columns)
        where += (where.empty() ? "" : " OR ") + ("UPPER(" + c + ") LIKE " + param);
    return "(" + where + ")";
}

std::string ContainsPattern(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "%%";
    const auto last = text.find_last_not_of(" \t\r\n");
    return "%" + text.substr(first, last - first + 1) + "%";
}

const std::vector<ui::GridColumn>& TextSearchColumns()
{
    static const std::vector<ui::GridColumn> columns = [] {
        std::vector<ui::GridColumn> c = {
            {"ACCOUNT", ""},          {"F_NAME", "FIRST NAME"},    {"L_NAME", "LAST NAME"},
            {"SF_NAME", "COBORROWER"}, {"SL_NAME", "CO LAST NAME"}, {"PRES_STRET", "PRES STREET"},
            {"PRES_CITY", "PRESENT CITY"}, {"PRES_ZIP", "PRES ZIP"}, {"PROP_STRET", "PROP STREET"},
            {"PROP_CITY", "PROPERTY CITY"}, {"PROP_ZIP", "PROP ZIP"}, {"WORK_NO", "WORK NO"},
            {"HOME_NO", "HOME NO"},   {"CELL_NO", "CELL NO"},      {"EMAIL", ""}};
        for (int i = 2; i <= 5; ++i)
            c.push_back({"COBORR" + std::to_string(i), "COBORROWER " + std::to_string(i)});
        for (int i = 1; i <= 5; ++i) {
            char f[16];
            std::snprintf(f, sizeof f, "CUSTOM%02d", i);
            c.push_back({f, "CUSTOM " + std::to_string(i)});
        }
        return c;
    }();
    return columns;
}

namespace {

std::string Qualified(const std::string& field)
{
    return (field.size() > 6 && field.compare(0, 6, "CUSTOM") == 0 ? "COMMERC." : "BORROWER.") + field;
}

} // namespace

std::string TextSearchStatement(int maxItems)
{
    std::string list;
    std::vector<std::string> searched;
    for (const ui::GridColumn& c : TextSearchColumns()) {
        list += (list.empty() ? "" : ", ") + Qualified(c.field);
        searched.push_back(Qualified(c.field));
    }
    for (int i = 6; i <= 40; ++i) {
        char f[16];
        std::snprintf(f, sizeof f, "CUSTOM%02d", i);
        searched.push_back(Qualified(f));
    }
    return "SELECT TOP " + std::to_string(maxItems) + " " + list +
           " FROM BORROWER LEFT OUTER JOIN COMMERC ON BORROWER.ACCOUNT = COMMERC.ACCOUNT WHERE " +
           UpperLikeAny(searched);
}

} // namespace records

TfrmTextSearch::TfrmTextSearch(QWidget* parent) : ui::ModalWindow(parent), qryBorrower(Data->AdsConnection)
{
    setObjectName(QStringLiteral("frmTextSearch"));
    setWindowTitle(QStringLiteral("Borrower Text Search"));

    auto* upper = new QGridLayout;
    auto* lblFind = new QLabel(QStringLiteral("Type Text to Find"), this);
    auto* lblHint = new QLabel(QStringLiteral("Search for text stings in the fields listed below"), this);
    SearchText = new core::UpperEdit(QStringLiteral("SearchText"), this);
    lblFind->setBuddy(SearchText);
    btnTextSearch = new QPushButton(QStringLiteral("  &Search"), this);
    btnTextSearch->setObjectName(QStringLiteral("btnTextSearch"));
    upper->addWidget(lblFind, 0, 0);
    upper->addWidget(lblHint, 0, 1);
    upper->addWidget(SearchText, 1, 0, 1, 2);
    upper->addWidget(btnTextSearch, 1, 2);

    srcBorrower = new ui::DataSource(qryBorrower, this);
    SearchGrid = new ui::DbGrid(QStringLiteral("SearchGrid"), this);
    SearchGrid->setDataSource(srcBorrower);
    SearchGrid->setReadOnly(true);
    SearchGrid->setRowSelect(true);
    SearchGrid->setColumns(records::TextSearchColumns());

    auto* lower = new QHBoxLayout;
    auto* lblMax = new QLabel(QStringLiteral("Max Returned Items"), this);
    ComboBoxMaxItems = new QComboBox(this);
    ComboBoxMaxItems->setObjectName(QStringLiteral("ComboBoxMaxItems"));
    ComboBoxMaxItems->addItems({"10", "50", "100", "200", "500"});
    ComboBoxMaxItems->setCurrentIndex(0);
    lblMax->setBuddy(ComboBoxMaxItems);
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setAutoDefault(false);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    lower->addWidget(lblMax);
    lower->addWidget(ComboBoxMaxItems);
    lower->addStretch(1);
    lower->addWidget(OKBtn);
    lower->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(upper);
    layout->addWidget(SearchGrid, 1);
    layout->addLayout(lower);
    setDefaultButton(btnTextSearch);
    setCancelButton(CancelBtn);
    connect(btnTextSearch, &QPushButton::clicked, this, [this] { btnTextSearchClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { SearchGridDblClick(); });
    connect(SearchGrid, &ui::DbGrid::dblClick, this, [this] { SearchGridDblClick(); });
    FormCreate();
}

TfrmTextSearch::~TfrmTextSearch()
{
    FormClose();
    // The source listens to the query, which goes before the window's children do.
    SearchGrid->setDataSource(nullptr);
    delete srcBorrower;
    srcBorrower = nullptr;
}

void TfrmTextSearch::FormCreate()
{
    ComboBoxMaxItems->setCurrentIndex(0);
}

void TfrmTextSearch::showEvent(QShowEvent* e)
{
    ui::ModalWindow::showEvent(e);
    FormActivate();
}

void TfrmTextSearch::FormActivate()
{
    if (!frmMain)
        return;
    const int w = frmMain->contentsRect().width() - 100;
    setGeometry((frmMain->width() - w) / 2, 300, w, 400);
}

void TfrmTextSearch::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    qryBorrower.close();
}

void TfrmTextSearch::done(int r)
{
    ui::ModalWindow::done(r);
    if (modalResult() != ui::mrNone)
        FormClose();
}

void TfrmTextSearch::btnTextSearchClick()
{
    const std::string text = SearchText->value();
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        ui::prompt().information("Please enter the text to search!");
        SearchText->setFocus(Qt::OtherFocusReason);
        return;
    }
    ui::BusyCursor busy;
    try {
        closed_ = false;
        qryBorrower.close();
        qryBorrower.setSql(records::TextSearchStatement(ComboBoxMaxItems->currentText().toInt()));
        qryBorrower.setParam(records::SearchPatternParam, records::ContainsPattern(text));
        qryBorrower.open();
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmTextSearch::SearchGridDblClick()
{
    if (!qryBorrower.isOpen() || qryBorrower.isEmpty())
        return;
    Data->CurAccount = qryBorrower.asString("ACCOUNT");
    setModalResult(ui::mrOk);
}
