#pragma once
// Another program over the same data folder, for the sharing tests.
#include "base/Trim.h"
#include "records/NewAccount.h"
#include "xbase/Lock.h"
#include "xbase/Table.h"

#include <chrono>
#include <string>

namespace qvtest {

// Another program over the same data folder: its own cursor on a table, which can hold a row
// the way an editing workstation does.
class OtherProgram {
public:
    OtherProgram(const std::string& path, const std::string& account) : table_(path)
    {
        saved_ = xbase::lockWaits();
        xbase::lockWaits().record = std::chrono::milliseconds(50);
        table_.open();
        for (table_.first(); !table_.eof(); table_.next())
            if (base::trim(table_.asString("ACCOUNT")) == account)
                break;
    }
    ~OtherProgram()
    {
        if (table_.isOpen())
            table_.cancel();
        xbase::lockWaits() = saved_;
    }
    xbase::Table& table() { return table_; }

private:
    xbase::Table table_;
    xbase::LockWaits saved_;
};

} // namespace qvtest
