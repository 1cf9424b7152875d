#pragma once
// "Edit Unapplied Entries": the unapplied entries of the account shown in the payment window,
// kept by hand (add, delete, edit, the paid and charge-interest marks). The caller acquires the
// table, limits it to the account and releases it afterwards, which settles pending edits.
#include "ui/Window.h"

#include <string>

namespace ui {
class DbGrid;
class DbNavigator;
} // namespace ui

class TfrmUnapplied : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmUnapplied(QWidget* parent = nullptr);
    ~TfrmUnapplied() override;

    // A grid column entered (or a row about to be posted) while a new row is being added.
    void wwDBGrid1ColEnter();
    void NextBtnClick();

    ui::DbGrid* wwDBGrid1 = nullptr;
    ui::DbNavigator* DBNavigator1 = nullptr;
    QPushButton* NextBtn = nullptr;

private:
    int listener_ = -1;
};
