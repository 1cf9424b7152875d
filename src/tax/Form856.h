#pragma once
// The "DRE 856 Form" window: the trust account reconciliation as of a date, put into the merge
// variables and opened as a copy of the "856.Doc" template.
#include "ui/Window.h"

#include <string>

class QComboBox;
class QPushButton;
namespace ui {
class DatePicker;
}

class Tfrm856 : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit Tfrm856(QWidget* parent = nullptr);
    ~Tfrm856() override;

    void FormCreate();
    // Computes the figures, fills the merge variables, writes the merge data file and opens the
    // document; messages through the prompt service.
    void OKBtnClick();
    void FormClose();
    void done(int r) override;

    // The trust name the box shows.
    std::string chosenTrust() const;

    ui::DatePicker* dAsOf = nullptr;
    QComboBox* cbxTrust = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

private:
    void cbxTrustChange();
    bool acquired_ = false;
};
