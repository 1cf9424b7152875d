#pragma once
// "Loan Import" of a Fannie Mae 3.2 file: the file's one work row in the grid, where the user adds
// or corrects the account before "Import" checks it and writes the account (FannieMaeImport.h).
#include "documents/CsvImportWindow.h"
#include "documents/FannieMaeImport.h"

class TfrmUTIL_FNMAE32 : public TfrmCsvImport {
    Q_OBJECT
public:
    explicit TfrmUTIL_FNMAE32(QWidget* parent = nullptr);

    // Reads the file into the work row, on the first activation only.
    void FormActivate() override;
    bool CreateFannieMaeImportTable(const std::string& fileName);
    // False, its message shown, when the row may not be written.
    bool ValidateFannieMaeImport();
    void btnImportClick() override;

    QLabel* Label1 = nullptr;

private:
    // The work row as the user left it, with the lines its values were read from.
    documents::FannieMaeRow currentRow();

    documents::FannieMaeRow read_;
    bool activated_ = false;
};
