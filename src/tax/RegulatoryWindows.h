#pragma once
// The period dialogs of the regulatory reports: threshold broker, NMLS call report and the
// investor questionnaire. OK closes each of them, also after a refusal.
#include "reports/ReportDialog.h"

class QPushButton;

class TfrmThreshold : public reports::TReportDialog {
    Q_OBJECT
public:
    explicit TfrmThreshold(QWidget* parent = nullptr);

protected:
    void Run() override;
};

class TfrmNMLS : public reports::TReportDialog {
    Q_OBJECT
public:
    explicit TfrmNMLS(QWidget* parent = nullptr);
    void FormCreate() override;
    // The first (firstDay) or last day of the quarter before the date's quarter.
    static base::Date PreviousQuarter(bool firstDay, base::Date date);

protected:
    void Run() override;
};

class TfrmInv_Questionnaire : public reports::TReportDialog {
    Q_OBJECT
public:
    explicit TfrmInv_Questionnaire(QWidget* parent = nullptr);
    // Opens the page the questionnaire form is downloaded from.
    void btnOpenHelpClick();

    QPushButton* btnOpenHelp = nullptr;

protected:
    void Run() override;
};
