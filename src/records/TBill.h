#pragma once
// "T-Bill Entries Form": the Treasury yields of the high-cost test, newest publication first,
// with the link to the published rates.
#include "ui/Window.h"

#include <string>

class QPushButton;

namespace ui {
class DataSource;
class DbGrid;
class DbNavigator;
} // namespace ui

class TfrmTBill : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmTBill(QWidget* parent = nullptr);
    ~TfrmTBill() override;

    void FormCreate();
    void Button1Click();

    ui::DataSource* srcTBill = nullptr;
    ui::DbGrid* grdTBill = nullptr;
    ui::DbNavigator* navTBill = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnClose = nullptr;
};

namespace records {
// The setting that holds the address of the published Treasury-rate release.
inline constexpr const char* TreasuryRatesLink = "Links/TreasuryRates";
// The message when the desktop could not open the page of the published rates.
std::string TBillLinkError(int shellError);
} // namespace records
