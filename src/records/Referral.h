#pragma once
// "Notes Dialog" (a hypothecated or an existing note) and the agent lookup over REFERRAL.DBF
// whose chosen row fills the loan window's agent fields.
#include "ui/Window.h"

#include <string>
#include <utility>
#include <vector>

class QPushButton;
class QRadioButton;

namespace ui {
class DbGrid;
class DbNavigator;
} // namespace ui
namespace xbase {
class Table;
}

namespace records {

// The lookup caption of an agent button (any other button: the loan source's).
std::string ReferralCaption(const std::string& buttonName);
// The REFERRAL group a lookup lists: the caption's first letter, upper-cased.
std::string ReferralGroup(const std::string& caption);
// The PROPERTY fields a chosen referral fills, with their REFERRAL fields; empty for the loan
// source, which takes every field of the same name.
std::vector<std::pair<std::string, std::string>> ReferralFieldMap(const std::string& caption);
// Copies the current referral into the current PROPERTY row (which is put into edit mode).
void CopyReferral(const xbase::Table& referral, xbase::Table& property, const std::string& caption);

} // namespace records

class TNotesDlg : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TNotesDlg(QWidget* parent = nullptr);
    QRadioButton* rbHypotication = nullptr;
    QRadioButton* rbExisting = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

class TfrmReferral : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmReferral(const std::string& caption, QWidget* parent = nullptr);
    ~TfrmReferral() override;

    void FormActivate();
    void dbgBorrowerselDblClick();
    void btnCancelClick();
    void AddBtnClick();
    void btnShowAllClick();

    ui::DbGrid* dbgBorrowersel = nullptr;
    ui::DbNavigator* navReferral = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* btnShowAll = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};
