#pragma once
// What the investor year-end dialogs (1099-INT, T5) share: the investor range over INVESTOR.DBF,
// held in investor order while the dialog is open, the calendar year (by default the year of
// the day 360 days ago), the choice of what to create and the net or gross income.
#include "reports/ReportDialog.h"

#include <QStringList>

class QComboBox;
class QLineEdit;

namespace tax {

class TInvestorYearDialog : public reports::TReportDialog {
    Q_OBJECT
public:
    TInvestorYearDialog(const QString& caption, QWidget* parent);
    ~TInvestorYearDialog() override;

    void FormCreate() override;
    void FormClose() override;

    QLineEdit* RptYear = nullptr;
    QComboBox* cbxSelection = nullptr;
    QComboBox* cbxReportType = nullptr;

protected:
    // Adds "Calendar Year", "Create" (with these items) and "Report Type" to the body.
    void addYearInputs(const QStringList& choices);
    // "Gross Income" chosen.
    bool gross() const;

private:
    bool acquired_ = false;
};

} // namespace tax
