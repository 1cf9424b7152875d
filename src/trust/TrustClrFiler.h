#pragma once
// "Filter checks": the date, check number and loan account ranges of the register review.
// Qt first: moc cannot parse <compare>, which base/ pulls in, before QObject.
#include "ui/Window.h"
#include "trust/Register.h"

class QLineEdit;
class QPushButton;

namespace ui {
class DatePicker;
class LookupCombo;
} // namespace ui

class TfrmTrustClrFiler : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmTrustClrFiler(QWidget* parent = nullptr);
    ~TfrmTrustClrFiler() override;

    // ---- handlers
    void FormCreate();
    void FormActivate();
    void FormClose();
    void FilterBtnClick();

    // The values handed in (shown when the window activates) and taken back on "Filter".
    void SetValues(const trust::RegisterFilter& values);
    const trust::RegisterFilter& Values() const { return values_; }

    // ---- controls
    ui::DatePicker* dtpFromDate = nullptr;
    ui::DatePicker* dtpToDate = nullptr;
    QLineEdit* edtFromCheck = nullptr;
    QLineEdit* edtToCheck = nullptr;
    ui::LookupCombo* cbxFromAccount = nullptr;
    ui::LookupCombo* cbxToAccount = nullptr;
    QPushButton* FilterBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    trust::RegisterFilter values_;
    bool created_ = false;
    bool closed_ = false;
};
