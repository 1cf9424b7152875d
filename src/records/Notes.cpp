/*
 * Finds, reads and writes note texts stored by account and code. NoteKeyOf turns a notepad caption
 * into a key, LoadNote searches the table for it, and SaveNote runs that same search to decide
 * between changing a row and adding one. SaveNote depends on LoadNote leaving the cursor on the
 * row it found.
 */
#include "records/Notes.h"

#include "core/DataMod.h"
#include "records/NewAccount.h"
#include "xbase/Table.h"
#include "base/Trim.h"

namespace records {

namespace {

std::string Padded(std::string text, std::size_t width)
{
    text = text.substr(0, width);
    text.resize(width, ' ');
    return text;
}

} // namespace

std::optional<NoteKey> NoteKeyOf(const std::string& caption, const TData& data)
{
    if (caption == "Investor Notepad")
        return NoteKey{data.CurInvestor, "INV_NOTE", true};
    if (caption == "Borrower Notepad")
        return NoteKey{data.CurAccount, "NOTE", true};
    if (caption == "Borrower Web Notes")
        return NoteKey{data.CurAccount, "WEB", false};
    if (caption == "Borrower Coupon Notes")
        return NoteKey{"COUPNOTE", "COUPNOTE", false};
    if (caption == "Escrow Check Notepad") {
        const xbase::Table& trust = data.tblTrust1;
        NoteKey key{{}, {}, false};
        // With no current trust row the key stays empty, yet it is still returned, unlike for an
        // unknown caption.
        if (trust.isOpen() && !trust.isEmpty() && !trust.eof()) {
            key.account = trust.asString("ACCOUNT");
            key.code = trust.asString("NOTE_CTR");
        }
        return key;
    }
    return std::nullopt;
}

std::optional<std::string> LoadNote(xbase::Table& notes, const NoteKey& key)
{
    if (!notes.isOpen())
        return std::nullopt;
    const std::string account = base::trim(key.account);
    const std::string code = base::trim(key.code);
    // The first row of the account, then forward while the account still matches.
    notes.findNearest(Padded(key.account, 10));
    // Stopping at the first other account requires an index that keeps an account's rows together.
    // If a code occurs twice, the first row wins.
    while (!notes.eof() && !notes.isEmpty() && base::trim(notes.asString("ACCOUNT")) == account) {
        if (base::trim(notes.asString("CODE")) == code)
            return notes.asString("COMMENT");
        notes.next();
    }
    return std::nullopt;
}

void SaveNote(xbase::Table& notes, const NoteKey& key, const std::string& text)
{
    // A note with an empty text still counts as found, so it is edited, not added again.
    if (LoadNote(notes, key)) {
        notes.edit();
    } else {
        notes.append();
        notes.setString("ACCOUNT", key.account);
        notes.setString("CODE", key.code);
    }
    try {
        notes.setString("COMMENT", text);
        notes.post();
    } catch (...) {
        // Cancelling drops the half-made change before the caller sees the error.
        if (notes.state() != xbase::State::Browse)
            notes.cancel();
        throw;
    }
}

std::string StampDate(const std::string& text, const std::string& today)
{
    // Only existing text needs the line break; an empty note starts directly with the stamp.
    return text.empty() ? today + ": " : text + "\n" + today + ": ";
}

} // namespace records
