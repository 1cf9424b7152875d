#pragma once
// The two small dialogs of the payment window: "Select Category", which files a payment's broker
// or investor amount (or a late fee) under a category, and "Payment Hold Date", which sets the
// hold date of a payment's investor entries.
#include "ui/Window.h"

#include "base/Date.h"

#include <string>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace ui {
class DatePicker;
}

class TdlgCategory : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TdlgCategory(QWidget* parent = nullptr);

    // The caller fills the items, preselects one and reads the chosen one after OK.
    void setItems(const std::vector<std::string>& items);
    void setItemIndex(int index);
    // The chosen item's position; -1 when none is chosen.
    int itemIndex() const;

    QGroupBox* rbgrpItems = nullptr;
    QPushButton* BitBtn1 = nullptr;

private:
    QButtonGroup* group_ = nullptr;
};

class TdlgPmtHold : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TdlgPmtHold(QWidget* parent = nullptr);

    // Entering OK: both payment numbers must read as whole numbers; otherwise the message, the
    // focus on the field and the dialog stays open. Whether they did.
    bool BitBtn1Enter();

    QLineEdit* edtPmt1 = nullptr;
    QLineEdit* edtPmt2 = nullptr;
    ui::DatePicker* edtHoldDate = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLabel* lblNote = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool refusedOnEnter_ = false;
};
