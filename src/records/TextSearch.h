#pragma once
// "Borrower Text Search": borrowers found by a piece of text anywhere in their names,
// addresses, telephone numbers, e-mail address, co-borrowers or custom fields. The borrower
// picker shows it modally; a chosen row's account becomes the current account.
#include "ui/Window.h"
#include "xbase/Query.h"

#include <string>
#include <vector>

class QComboBox;
class QPushButton;

namespace core {
class UpperEdit;
}
namespace ui {
class DataSource;
class DbGrid;
struct GridColumn;
} // namespace ui

namespace records {

// The parameter every comparison of a text search binds.
inline constexpr const char* SearchPatternParam = ":pattern";

// "(UPPER(c1) LIKE :pattern OR UPPER(c2) LIKE :pattern ...)" over the columns given: the typed
// text is only ever the bound value, never part of the statement.
std::string UpperLikeAny(const std::vector<std::string>& columns, const char* param = SearchPatternParam);
// The value a search binds: the trimmed text within "%" (its own "%" and "_" act as wildcards).
std::string ContainsPattern(const std::string& text);

// The search window's grid columns, in order (field, title).
const std::vector<ui::GridColumn>& TextSearchColumns();
// The statement of the borrower text search: at most maxItems rows of the grid's columns,
// every shown column and all forty custom fields compared with the pattern SearchPatternParam.
std::string TextSearchStatement(int maxItems);

} // namespace records

class TfrmTextSearch : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmTextSearch(QWidget* parent = nullptr);
    ~TfrmTextSearch() override;

    void FormCreate();
    void FormActivate();
    void FormClose();
    void btnTextSearchClick();
    void SearchGridDblClick();

    core::UpperEdit* SearchText = nullptr;
    QPushButton* btnTextSearch = nullptr;
    QComboBox* ComboBoxMaxItems = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    ui::DbGrid* SearchGrid = nullptr;
    xbase::Query qryBorrower;
    ui::DataSource* srcBorrower = nullptr;

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool closed_ = false;
};
