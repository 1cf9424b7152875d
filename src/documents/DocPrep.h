#pragma once
// The document preparation window "Prepare Document": its creation fills the merge-variable
// table with the current account's (or investor's) variables and writes the merge data file;
// Continue copies the chosen template under a fresh name and has the desktop open it.
// The window kit first: moc reads base/Currency.h (<compare>) only after the Qt headers.
#include "ui/Window.h"
#include "base/Currency.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QLineEdit;
namespace ui {
class DbGrid;
}
namespace xbase {
class Table;
}
namespace core {
enum class MergeSection;
class MergeTableLock;
}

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

    void Acquire(xbase::Table& table);
    void ReleaseAll();
    void AskStepRateApr();
    std::function<void(const std::string&)> Status();

    // The account tag for the seek, the table's own tag given back on release.
    void SeekTag(xbase::Table& table);

    std::vector<xbase::Table*> acquired_;
    std::vector<std::pair<xbase::Table*, std::string>> savedTags_;
    std::unique_ptr<core::MergeTableLock> lock_;
    bool loanFound_ = false;
    bool creationFailed_ = false;
    bool closed_ = false;
    bool shown_ = false;
};
