#pragma once
// "Cross Collateral Encumbrances": the liens of one cross-collateral property of the loan
// window's account, on the rows the window's CROSSE view shows.
#include "ui/Window.h"

class QPushButton;

namespace ui {
class DataSource;
class DbNavigator;
} // namespace ui

class TdlgCrossE : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TdlgCrossE(QWidget* parent = nullptr);
    ~TdlgCrossE() override;

    void CloseBtnClick();

    ui::DataSource* srcCrossE = nullptr;
    ui::DbNavigator* navCrossE = nullptr;
    QPushButton* CloseBtn = nullptr;
};
