#pragma once
// "Review Entries Form (Double Click To Select)": the register rows of the current trust
// account in a grid, with a filter on top of the account's view and the entry window opened on
// a row.
// Qt first: moc cannot parse <compare>, which base/ pulls in, before QObject.
#include "ui/Window.h"
#include "trust/Register.h"

#include <optional>

class QPushButton;

namespace ui {
class DbGrid;
class DbNavigator;
enum class NavButton;
} // namespace ui

class TfrmReview : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmReview(QWidget* parent = nullptr);
    ~TfrmReview() override;

    // ---- handlers
    void FormCreate();
    void FormClose();
    void DBGrid1DblClick();
    void SelectBtnClick();
    void FilterBtnClick();
    void ResetBtnClick();
    bool DBNavigator1BeforeAction(ui::NavButton button);
    void DBNavigator1Click(ui::NavButton button);

    // The filter values the next "&Filter" starts with.
    const trust::RegisterFilter& FilterValues() const { return filterValues_; }
    // The account the window shows (nothing when none was chosen).
    const std::optional<trust::TrustAccountRow>& Account() const { return account_; }

    // ---- controls
    ui::DbGrid* DBGrid1 = nullptr;
    ui::DbNavigator* DBNavigator1 = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* SelectBtn = nullptr;
    QPushButton* FilterBtn = nullptr;
    QPushButton* ResetBtn = nullptr;

    void done(int r) override;

private:
    // Opens the entry window on the current row (or the row being inserted); fromSelect picks the
    // message when there is none.
    bool openEntry(bool fromSelect);
    void toNewest();
    std::optional<trust::TrustAccountRow> account_;
    trust::RegisterFilter filterValues_;
    bool created_ = false;
    bool closed_ = false;
};
