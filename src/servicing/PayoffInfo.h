#pragma once
// "Payoff Information": the lines of the payoff demand letter at an as-of date, computed when the
// window is made (servicing/Payoff) and left editable; the demand dialog reads them as they stand
// when Print is pressed. The company-wide footer text of the letter is edited here when the
// dialog asks for the text block.
// moc reads headers as C++17 and cannot parse the C++20 library headers the money type brings.
#ifndef Q_MOC_RUN
#include "servicing/Payoff.h"
#endif
#include "ui/Window.h"

#include <array>

class QGroupBox;
class QLineEdit;
namespace core {
class UpperEdit;
}
namespace ui {
class DbMemo;
}

class TfrmPayoffInfo : public ui::ModalWindow {
    Q_OBJECT
public:
    // The choices are read from the calling dialog's controls AsOfDate, ckbx365, cbxAddressTo and
    // ckbxInclText (a control it lacks counts as today, unchecked, "Blank").
    explicit TfrmPayoffInfo(QWidget* parent = nullptr);
    TfrmPayoffInfo(const servicing::PayoffChoice& choice, QWidget* parent);
    ~TfrmPayoffInfo() override;

    void FormCreate();
    void dfltFooterExit();
    void NextBtnClick();

    // The choices read at creation and the figures computed from them.
    servicing::PayoffChoice Choice;
    servicing::PayoffFigures Figures;

    QGroupBox* grpSendTo = nullptr;
    QGroupBox* grpFooter = nullptr;
    QGroupBox* grpPayoffItems = nullptr;
    std::array<QLineEdit*, 4> edtSendTo{};
    ui::DbMemo* dfltFooter = nullptr;
    std::array<core::UpperEdit*, 12> edtPayoffTitle{};
    std::array<QLineEdit*, 12> edtPayoffAmt{};
    QPushButton* NextBtn = nullptr;    // "Print"
    QPushButton* CancelBtn = nullptr;

private:
    void build();
    void settleFooter();
    void releaseTables();
    bool held_ = false;
};
