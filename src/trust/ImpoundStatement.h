#pragma once
// "Escrow Analysis": steps through the loans that collect a monthly impound, shows what each
// must pay next year, lets the user adjust the new impound and the overage, optionally stores
// the new impound, and prints the escrow statement (an initial disclosure, or the year's
// history and the projection).
#include "ui/Window.h"

#ifndef Q_MOC_RUN
#include "trust/EscrowAnalysis.h"
#endif

#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui {
class DatePicker;
}

namespace trust {
inline constexpr const char* kNoImpoundLoans = "No loans set up with impounds!";
// The setting that holds the address of the impound FAQ page.
inline constexpr const char* kImpoundFaqSetting = "Links/ImpoundFAQ";
} // namespace trust

class TfrmImpoundStatement : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmImpoundStatement(QWidget* parent = nullptr);
    ~TfrmImpoundStatement() override;

    // ---- handlers
    void FormCreate();
    // Recomputes the analysis: fresh (a new loan, a cushion change) or with the typed overage.
    void LoadBtnxClick(bool fresh);
    void NextBtnClick();
    void BackBtnClick();
    void cbxCushionChange();
    void edtOverageExit();
    void edtNewImpoundExit();
    void ckInitialClick();
    void ckHistoryClick();
    void HelpBtnClick();
    void PreviewBtnClick();
    void FormClose();

    // The figures shown.
    const trust::EscrowAnalysis& analysis() const { return analysis_; }
    base::Currency newImpound() const { return newImpound_; }
    int counter() const { return counter_; }

    QLabel* lblAccount = nullptr;
    QLabel* lblDateFunded = nullptr;
    ui::DatePicker* CompStart = nullptr;
    ui::DatePicker* CompEnd = nullptr;
    ui::DatePicker* StatementDate = nullptr;
    QLabel* lblCurImpound = nullptr;
    QLabel* lblCollected = nullptr;
    QLabel* lblPaidOut = nullptr;
    QLabel* lblStartBal = nullptr;
    QLabel* lblEndBal = nullptr;
    QLabel* lblNeeded = nullptr;
    QLabel* lblCurImpound12 = nullptr;
    QLabel* lblNeeded12 = nullptr;
    QLabel* lblNewImpound12 = nullptr;
    QLabel* lblOverage = nullptr;
    QLineEdit* edtOverage = nullptr;
    QLineEdit* edtNewImpound = nullptr;
    QLabel* lblLowest = nullptr;
    QLabel* lblWarning = nullptr;
    QComboBox* cbxCushion = nullptr;
    QCheckBox* ckSave = nullptr;
    QCheckBox* ckHistory = nullptr;
    QCheckBox* ckInitial = nullptr;
    QLabel* lblCounter = nullptr;
    QPushButton* HelpBtn = nullptr;
    QPushButton* NextBtn = nullptr;
    QPushButton* BackBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* PreviewBtn = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

private:
    void showLoan();
    void moveTo(bool forward);
    void showNewImpound();
    int cushionPayments() const;
    std::string account() const;
    // Whether the shown figures were computed for the year now in the two date boxes.
    bool figuresMatchYear() const;
    void compYearChanged();

    trust::ImpoundItems items_;
    trust::EscrowAnalysis analysis_;
    base::Currency newImpound_;
    // The computation year the shown figures belong to.
    base::Date figuresStart_, figuresEnd_;
    int counter_ = 0;
    int loanCount_ = 0;
    bool noLoans_ = false;
    bool propertyFound_ = false;
    bool acquired_ = false;
    bool closed_ = false;
};
