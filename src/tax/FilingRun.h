#pragma once
// The electronic filing run that the 1098, 1099-INT and 1099-NEC dialogs share: the refusals,
// the filing options dialog, the count and the file with the progress bar and status texts, and
// the transmittal sheet. The forms differ by what this describes.
#include "tax/IrsFile.h"

#include <functional>
#include <string>

class QProgressBar;
class QWidget;

namespace xbase {
class Table;
}

namespace tax {

// Walks the payees of a form: `put` for each reported payee, `step` once per payee-table row
// with its key.
using FormWalk = std::function<void(const std::function<void(const Payee&)>& put,
                                    const std::function<void(const std::string& key)>& step)>;

struct ElectronicFiling {
    std::string caption;      // the filing options dialog's: "Borrower 1098"
    std::string defaultName;  // "IRSTAX.001"
    std::string idEmptyMessage = "Please fill-in your Tax ID #";
    std::string note;         // the dialog's note; empty keeps its own
    FilingForm form;
    std::string formType;     // the transmittal sheet's: "1098"
    std::string sheetTitle;   // "FORM 5064  -- Electonic Filing"
    bool electronicFormula = false;  // the sheet gets lElectronic True
    std::string payeeWord;    // "borrower": "Creating record for borrower " + key
    xbase::Table* payeeTable = nullptr;  // its row count sizes the progress bar
    FormWalk walk;
};

// Runs the filing for a tax year (4 digits, checked by the caller). The file is written into the
// user's folder. Returns whether the file was written.
bool RunElectronicFiling(QWidget* parent, QProgressBar* bar, const std::string& taxYear, const ElectronicFiling& f);

} // namespace tax
