// INTERIM: what the main window's commands use of the start-up and the data module until those
// land on this branch. This file goes away when they do: the command host then works over the
// data module, and the start-up brings RunStructureUpdate, Index1Click and About1Click.
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/Placeholders.h"
#include "ui/Prompt.h"

#include <QCoreApplication>

#include <memory>

namespace core {

namespace {

class InterimHost : public CommandHost {
public:
    bool CheckTableLocks() override { return true; }
    int UserLevel() const override { return 5; }
    bool ReadOnlyUser() const override { return false; }
    bool ChecksPending() override { return false; }
    std::string& CurAccount() override { return account_; }
    std::string& CurInvestor() override { return investor_; }
    std::string& CurVendor() override { return vendor_; }
    bool& VendorAdded() override { return vendorAdded_; }
    bool& InvestorDocs() override { return investorDocs_; }
    bool& AccountExportMode() override { return exportMode_; }
    bool& OpenFlag(SingleWindow w) override { return flags_[static_cast<int>(w)]; }
    const OptionStrings& Options() const override { return options_; }
    bool IniSwitch(std::string_view) const override { return false; }
    std::string CompanyName() const override { return {}; }
    std::string CompanyField(const char*) override { return {}; }
    void SettlePendingEdits(const std::vector<std::string>&) override {}
    std::string DataFolder() const override { return QCoreApplication::applicationDirPath().toStdString(); }

private:
    std::string account_, investor_, vendor_;
    bool vendorAdded_ = false, investorDocs_ = false, exportMode_ = false;
    bool flags_[6] = {};
    OptionStrings options_;
};

} // namespace

CommandHost& defaultCommandHost()
{
    static InterimHost host;
    return host;
}

} // namespace core

bool TfrmMain::RunStructureUpdate(int)
{
    ui::prompt().information("The database structure update is not available in this version yet.");
    return true;
}

void TfrmMain::Index1Click()
{
    std::unique_ptr<QWidget> w(core::CreateWindowOf("TIndexDlg", this, true));
    core::NotifyWindowCreated(*w);
    core::ShowModalWindow(*static_cast<QDialog*>(w.get()));
}

void TfrmMain::About1Click()
{
    ui::prompt().information("Quorvane 12.4208");
}
