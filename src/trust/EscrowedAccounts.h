#pragma once
// The two report dialogs of the escrowed loans: "Escrowed Accounts" (the listing of the loans
// that collect impounds) and "Escrow Statement" (the account statements of their impound rows
// over a date range). Both only collect the ranges and hand them to their report files.
#include "reports/ReportDialog.h"

class TfrmEscrowedAccounts : public reports::TReportDialog {
    Q_OBJECT
public:
    explicit TfrmEscrowedAccounts(QWidget* parent = nullptr);
    ~TfrmEscrowedAccounts() override;

    void FormCreate() override;
    void FormClose() override;

protected:
    void Run() override;

private:
    bool acquired_ = false;
};

class TfrmEscrowedDetails : public reports::TReportDialog {
    Q_OBJECT
public:
    explicit TfrmEscrowedDetails(QWidget* parent = nullptr);
    ~TfrmEscrowedDetails() override;

    void FormCreate() override;
    void FormClose() override;

    ui::DatePicker* FromDate = nullptr;
    ui::DatePicker* ToDate = nullptr;

protected:
    void Run() override;

private:
    bool acquired_ = false;
};
