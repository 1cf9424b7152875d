#pragma once
// The document preparation window "Prepare Document": its creation fills the merge-variable
// table with the current account's (or investor's) variables and writes the merge data file;
// Continue copies the chosen template under a fresh name and has the desktop open it.
// The window kit first: moc reads base/Currency.h (<compare>) only after the Qt headers.
#include "ui/Window.h"
#include "base/Currency.h"
#include "core/MergeForms.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
namespace ui {
class DbGrid;
}
namespace xbase {
class Table;
}
namespace core {
enum class MergeSection;
struct ShareFigures;
class MergeTableLock;
}

// "Amount Invested Option": whether the investor's document shows this one share or the
// investor's whole holding in the loan, and on which amount the figures rest.
class TfrmSingleAll : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmSingleAll(QWidget* parent = nullptr);

    QLabel* lblInvTitle = nullptr;
    QRadioButton* rbItem = nullptr;
    QRadioButton* rbAll = nullptr;
    QGroupBox* grpBased = nullptr;
    QRadioButton* rbLoanAmt = nullptr;
    QRadioButton* rbNoteAmt = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnCancel = nullptr;
};

namespace documents {
// How the preparation window shows the dialog: modally by default; tests answer it in place.
// The function gets the filled dialog and returns its result (mrYes, mrNo or mrCancel).
using SingleAllRunner = std::function<int(TfrmSingleAll&)>;
void SetSingleAllRunner(SingleAllRunner runner);
} // namespace documents

class TfrmDocPrep : public ui::ModalWindow {
    Q_OBJECT
public:
    explicit TfrmDocPrep(QWidget* parent = nullptr);
    ~TfrmDocPrep() override;

    void FormCreate();
    void FormShow();
    void ButtonClick();
    void btnOKClick();
    void btnCancelClick();
    void FormClose();

    // The merge data file of the current word processor from the table (the account file in
    // account export mode). Other subsystems use core::WriteMergeDataFile with the same target.
    void WriteMergeDataFile();

    // The writers, in the order the creation runs them.
    void WriteLoanVariables();
    void WriteFeeTotals();
    void WriteInvestorShareVariables();
    void WriteCompanyVariables();
    void WriteInvestorVariables();

    // The encumbrance slots: the choosers put the current ENCUMBER.DBF row into a slot, the slot
    // writers write it and mark the slot used.
    void FillExistingLienSlot();
    void FillExpectedLienSlot();
    void FillRemainingLienSlot();
    void WriteLienSlot1();
    void WriteLienSlot2();
    void WriteLienSlot3();
    void WriteLienSlot4();
    void WriteLienSlot5();
    void WriteLienSlot6();
    void WriteLienSlot7();
    void WriteLienSlot8();

    // The table's preparation lock, held while the table is filled and its data file written
    // (the creation, and the share variables' rerun for a lender template). False, after the
    // message that another user is preparing a document, when another holds it.
    bool LockMergeTable();
    void UnlockMergeTable();

    // Whether the creation stopped (no borrower row, the table held by another preparation, a
    // data file that could not be written): the window is then not shown and holds no table.
    bool CreationFailed() const { return creationFailed_; }
    int exec() override;

    ui::DbGrid* grdTitle = nullptr;
    QWidget* pnlButtons = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QLineEdit* EditGroup = nullptr;
    QPushButton* Button = nullptr;

    // Window state kept between the handlers.
    bool FormattedValues = false;
    base::Currency BaseAmount;
    std::string DocumentType;
    bool Proceed = false;
    std::array<bool, 8> SlotFree{};
    // Set by the Amount Invested Option dialog of this window when Note Amount was chosen; the
    // next run of the loan variables then takes LOAN.NOTEPUR as the base amount.
    bool NoteAmountChosen = false;

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The sections of the loan variables, in run order (steps 4 to 10).
    void WriteBorrowerVariables();
    void WriteLoanTermVariables();
    void WriteClosingCostVariables();
    void WriteNoteSaleVariables();
    void WritePropertyVariables();
    void WriteLegalAndLienVariables();
    void WriteStepRateVariables();
    void WriteSection(core::MergeSection section);
    void WriteLienSlot(int slot);
    void WriteEncumbranceSlots();
    // Positions INVESTOR.DBF on the investor; false when there is no such row.
    bool SeekInvestor(const std::string& number);

    void Acquire(xbase::Table& table);
    void ReleaseAll();
    void AskStepRateApr();
    std::function<void(const std::string&)> Status();

    // The account tag for the seek, the table's own tag given back on release.
    void SeekTag(xbase::Table& table, const std::string& tag = "ACCOUNT");

    std::vector<xbase::Table*> acquired_;
    std::vector<std::pair<xbase::Table*, std::string>> savedTags_;
    std::unique_ptr<core::MergeTableLock> lock_;
    bool loanFound_ = false;
    bool propertyFound_ = false;
    bool commercialFound_ = false;
    std::vector<std::string> legalPieces_, clausePieces_;
    std::map<int, core::MergeDatum> figures_;  // the disclosure figures while they are written
    bool legalCutTold_ = false, clauseCutTold_ = false;  // told once a window
    bool borrowerDocs_ = true;
    bool lienAddendum_ = false;
    // The refinance payoff, asked once per window.
    std::optional<base::Currency> refinancePayoff_;
    // The share figures of the last Ok in the dialog, while they are written.
    const core::ShareFigures* shareFigures_ = nullptr;
    bool creationFailed_ = false;
    bool closed_ = false;
    bool shown_ = false;
};
