// The commands' host over the data module `Data`.
#include "base/Text1252.h"
#include "core/DataFolder.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "ui/Prompt.h"

#include <QFile>

#include <exception>
#include <stdexcept>

namespace core {

namespace {

// Looks the module up on each call. While `Data` is null the caller gets a logic_error here
// instead of a null dereference further on.
TData& data()
{
    if (!Data)
        throw std::logic_error("the data module does not exist");
    return *Data;
}

// Keeps no state of its own: the values live in the data module and are fetched at call time.
// IniSwitch and DataFolder do not go through data(), so they never raise its logic_error.
class DataModuleHost : public CommandHost {
public:
    bool CheckTableLocks() override { return data().CheckTableLocks(); }
    int UserLevel() const override { return data().UserLevel; }
    bool ReadOnlyUser() const override { return data().ReadOnlyUser; }

    // Borrows the table just for this one test. A table that did not open counts as nothing
    // pending, and isEmpty() is asked only once isOpen() has said yes.
    bool ChecksPending() override
    {
        TData& d = data();
        d.AcquireTable(d.tblChkFile);
        bool pending = false;
        try {
            pending = d.tblChkFile.isOpen() && !d.tblChkFile.isEmpty();
        } catch (const std::exception&) {
            pending = false;
        }
        // Reached after a failed test as well, because the handler above swallows the exception. A
        // return placed inside the try would leave the table acquired.
        d.ReleaseTable(d.tblChkFile);
        return pending;
    }

    // These hand out references into the data module, so an assignment by the caller changes the
    // module itself. A reference must not be kept longer than the module lives.
    std::string& CurAccount() override { return data().CurAccount; }
    std::string& CurInvestor() override { return data().CurInvestor; }
    std::string& CurVendor() override { return data().CurVendor; }
    bool& VendorAdded() override { return data().VendorAdded; }
    bool& InvestorDocs() override { return data().InvestorDocs; }
    bool& AccountExportMode() override { return data().AccountExportMode; }

    bool& OpenFlag(SingleWindow w) override
    {
        TData& d = data();
        switch (w) {
        case SingleWindow::BorrowerEditor: return d.BorrowerEditorOpen;
        case SingleWindow::InvestorEditor: return d.InvestorEditorOpen;
        case SingleWindow::PaymentWindow: return d.PaymentWindowOpen;
        case SingleWindow::VendorEditor: return d.VendorWindowOpen;
        case SingleWindow::AdjustmentEditor: return d.AdjustmentEditorOpen;
        case SingleWindow::TasksWindow: return d.TasksWindowOpen;
        }
        // Reached only with a value that is none of the enumerators, such as a wrongly cast
        // number.
        throw std::logic_error("no such window");
    }

    const OptionStrings& Options() const override { return data().Options; }

    bool IniSwitch(std::string_view switchText) const override
    {
        // The option file read whole, its lines joined and upper-cased.
        QFile f(QString::fromStdString(FileInFolder(DataFolder(), "QUORVANE.INI")));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        // Dropping the line ends joins neighbouring lines: "ab" followed by "cd" on the next line
        // becomes "abcd", which the switch text "ABCD" finds.
        std::string text;
        for (char c : f.readAll().toStdString())
            if (c != '\r' && c != '\n')
                text += c;
        return base::cp1252::upper(text).find(base::cp1252::upper(switchText)) != std::string::npos;
    }

    std::string CompanyName() const override { return data().CompanyName; }

    std::string CompanyField(const char* field) override
    {
        TData& d = data();
        d.AcquireTable(d.tblCompany);
        std::string value;
        try {
            if (d.tblCompany.isOpen())
                value = d.tblCompany.asString(field);
        } catch (const std::exception&) {
            value.clear();
        }
        d.ReleaseTable(d.tblCompany);
        return value;
    }

    void SettlePendingEdits(const std::vector<std::string>& components) override
    {
        TData& d = data();
        for (xbase::Table* t : d.Components()) {
            const std::string name = d.ComponentName(*t);
            bool listed = false;
            for (const std::string& c : components)
                listed = listed || c == name;
            if (!listed || !t->isOpen())
                continue;
            const xbase::State s = t->state();
            if (s != xbase::State::Edit && s != xbase::State::Insert)
                continue;
            // The try stands inside the loop, so one table that fails to post does not keep the
            // tables after it from being settled.
            try {
                if (t->modified())
                    t->post();
                else
                    t->cancel();
            } catch (const std::exception& e) {
                // The row stays in its edit; its window shows it again.
                ui::prompt().error(e.what());
            }
        }
    }

    std::string DataFolder() const override { return TfrmMain::DataPath(); }
};

} // namespace

CommandHost& dataModuleHost()
{
    static DataModuleHost host;
    return host;
}

} // namespace core
