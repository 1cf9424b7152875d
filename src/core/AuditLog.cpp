#include "core/AuditLog.h"

#include "core/DataMod.h"
#include "xbase/Table.h"

namespace core {

void WriteAuditLog(TData& data, std::string_view account, std::string_view kind, std::string_view entry,
                   base::Date today)
{
    xbase::Table& taud = data.tblTaud;
    data.AcquireTable(taud);
    try {
        taud.append();
        taud.setString("ACCOUNT", account);
        taud.setString("ADD_EDIT", kind);
        taud.setString("ENTRY", entry);
        taud.setString("USER", data.UserName);
        taud.setDate("ENTRY_DAY", today);
        taud.post();
    } catch (...) {
        // The half-written row is dropped, so that giving the table back does not post it.
        try {
            if (taud.isOpen() && taud.state() != xbase::State::Browse)
                taud.cancel();
        } catch (...) {
        }
        data.ReleaseTable(taud);
        throw;
    }
    data.ReleaseTable(taud);
}

} // namespace core
