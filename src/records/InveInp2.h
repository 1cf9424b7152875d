#pragma once
// The investor window "Edit Investor Information": the editor of the current investor's row, a
// single-instance child of the main window that shows the investor held in TData.CurInvestor,
// with the investor's notepad, envelope, image folder and check adjustments.
#include <QPointer>

#include "ui/Window.h"

#include <map>
#include <string>

class QLabel;
class QPushButton;

namespace ui {
class DataSource;
class DbEdit;
class DbNavigator;
class PageControl;
enum class NavButton;
} // namespace ui

class TfrmInveInp2 : public ui::MdiChild {
    Q_OBJECT
public:
    explicit TfrmInveInp2(QWidget* parent = nullptr);
    ~TfrmInveInp2() override;

    // ---- handlers
    void FormCreate();
    void FormActivate();
    void FormClose();
    void CloseBtnClick();
    void SelectBtnClick();
    void InvNotesBtnClick();
    void EnvelopeBtnClick();
    void BitBtn1Click();
    void btnChgDirClick();
    void ViewBtnClick();
    void i_pay_to_1Exit();
    bool navButtonsBeforeAction(ui::NavButton button);
    void navButtonsClick(ui::NavButton button);

    // ---- controls
    ui::PageControl* pcInvestor = nullptr;
    ui::DbEdit* EditINV_NUM = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* SelectBtn = nullptr;
    QPushButton* EnvelopeBtn = nullptr;
    QPushButton* InvNotesBtn = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* btnChgDir = nullptr;
    QPushButton* ViewBtn = nullptr;
    ui::DbNavigator* navButtons = nullptr;
    ui::DataSource* srcInvestors = nullptr;

    // A control of the window by object name (nullptr when there is none).
    QWidget* control(const char* name) const;
    QWidget* page(const char* name) const;
    QLabel* captionOf(const QWidget* control) const;

protected:
    bool canClose() override;
    void showEvent(QShowEvent* e) override;

private:
    void buildWindow();
    void settlePending();
    void releaseTables();

    std::map<std::string, QWidget*> controls_;
    std::map<const QWidget*, QLabel*> captions_;
    bool released_ = false;
};

extern QPointer<TfrmInveInp2> frmInveInp2;
