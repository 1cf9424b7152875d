// The loan window's notes and aids around the record: the notepads, the legal description, the
// property's document folder, the referral agents, the address links and the envelope.
#include "records/InpuBorr.h"
#include "records/InpuBorrKit.h"

#include "core/ChangeDir.h"
#include "core/DataMod.h"
#include "core/MainCommands.h"
#include "core/ViewDocument.h"
#include "records/InveNote.h"
#include "records/LoanAids.h"
#include "records/Notes.h"
#include "records/Referral.h"
#include "records/TermWindowKit.h"
#include "records/WebLinks.h"
#include "ui/Prompt.h"
#include "ui/Text.h"
#include "xbase/Table.h"
#include "base/Trim.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QPushButton>

#include <exception>
#include <optional>

namespace records {

std::string WithoutSoftBreaks(const std::string& text)
{
    std::string s;
    s.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x8D' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        s += text[i];
    }
    return s;
}

} // namespace records

void TfrmInpuBorr::btnBorrNotesClick(QPushButton* button)
{
    const bool web = button && button->objectName() == QStringLiteral("btnWebNotes");
    TfrmInveNote note(this);
    note.setWindowTitle(web ? QStringLiteral("Borrower Web Notes") : QStringLiteral("Borrower Notepad"));
    core::NotifyWindowCreated(note);
    core::ShowModalWindow(note);
}

void TfrmInpuBorr::EditLegalBtnClick()
{
    auto* memo = qobject_cast<QPlainTextEdit*>(control("NotesMemo"));
    QWidget* button = control("EditLegalBtn");
    if (!memo || released_)
        return;
    const records::NoteKey key{Data->CurAccount, "LEGAL_DE"};
    std::string text;
    try {
        xbase::Table& notes = Data->tblNotes;
        if (const std::optional<std::string> found = records::LoadNote(notes, key))
            text = *found;
        else if (mayEdit())
            records::SaveNote(notes, key, {});
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    memo->setPlainText(ui::toQ(records::WithoutSoftBreaks(text)));
    if (button)
        button->hide();
    memo->show();
    memo->setFocus(Qt::OtherFocusReason);
}

void TfrmInpuBorr::NotesMemoExit()
{
    auto* memo = qobject_cast<QPlainTextEdit*>(control("NotesMemo"));
    if (!memo || memo->isHidden() || released_)
        return;
    if (mayEdit()) {
        try {
            records::SaveNote(Data->tblNotes, {Data->CurAccount, "LEGAL_DE"}, ui::fromQ(memo->toPlainText()));
        } catch (const std::exception& e) {
            // The text stays in the box to be saved on the next exit.
            ui::prompt().error(e.what());
            return;
        }
    }
    memo->hide();
    if (QWidget* button = control("EditLegalBtn"))
        button->show();
}

void TfrmInpuBorr::ViewBtnClick()
{
    const xbase::Table& t = Data->tblProperties;
    core::ViewDocumentFile(!t.atEnd() ? base::trim(t.asString("IMAGE_NAME")) : std::string());
}

void TfrmInpuBorr::FolderButtonClick()
{
    xbase::Table& t = Data->tblProperties;
    if (t.atEnd() || !mayEdit())
        return;
    const std::optional<std::string> folder = core::ChooseFolder(base::trim(t.asString("IMAGE_NAME")), 60, "IMAGE_NAME");
    if (!folder)
        return;
    try {
        if (!t.editing())
            t.edit();
        t.setString("IMAGE_NAME", *folder);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

namespace {

// The text of an address field as it stands in its box (typed, perhaps not yet stored).
std::string Typed(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return base::trim(ui::fromQ(e->text()));
    return {};
}

void OpenAddressLink(const std::string& link)
{
    if (const int error = records::OpenLink(link); error != 0)
        ui::prompt().error(records::LinkErrorMessage(error));
}

} // namespace

void TfrmInpuBorr::btnPresentAddressGMapxClick()
{
    const records::LinkAddress a{Typed(control("EditPRES_STRET")), Typed(control("EditPRES_CITY")),
                                 Typed(control("EditPRES_ST")), Typed(control("EditPRES_ZIP"))};
    if (a.city.empty()) {
        ui::prompt().warning("Please Enter City");
        return;
    }
    OpenAddressLink(records::MapSearchLink(core::settings::Text(core::settings::MapSearch), a));
}

void TfrmInpuBorr::btnPresentCityGMapClick()
{
    const records::LinkAddress a{Typed(control("EditPROP_STRET")), Typed(control("EditPROP_CITY")),
                                 Typed(control("EditPROP_ST")), Typed(control("EditPROP_ZIP"))};
    if (a.city.empty()) {
        ui::prompt().warning("Please Enter Property City");
        return;
    }
    OpenAddressLink(records::MapSearchLink(core::settings::Text(core::settings::MapSearch), a));
}

void TfrmInpuBorr::btnOpenInZillowClick()
{
    const records::LinkAddress a{Typed(control("EditPROP_STRET")), Typed(control("EditPROP_CITY")),
                                 Typed(control("EditPROP_ST")), Typed(control("EditPROP_ZIP"))};
    if (a.city.empty()) {
        ui::prompt().warning("Please Enter Property City");
        return;
    }
    OpenAddressLink(records::ListingLink(core::settings::Text(core::settings::Listing), a));
}

void TfrmInpuBorr::btnLoanSourceClick(QPushButton* button)
{
    if (!mayEdit() || released_)
        return;
    const std::string caption = records::ReferralCaption(button ? ui::fromQ(button->objectName()) : std::string());
    xbase::Table& referral = Data->tblReferral;
    xbase::Table& property = Data->tblProperties;
    HeldTable held(*Data, referral);
    int result = ui::mrCancel;
    {
        TfrmReferral lookup(caption, this);
        core::NotifyWindowCreated(lookup);
        result = core::ShowModalWindow(lookup);
    }
    try {
        if (result == ui::mrOk && !referral.atEnd() && !property.atEnd())
            records::CopyReferral(referral, property, caption);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
    try {
        if (referral.isOpen())
            referral.setFilter("");
    } catch (const std::exception&) {
    }
}

void TfrmInpuBorr::L_ExNoteExit()
{
    // Only a move to another control of this window leaves the box: a focus taken away by the
    // window closing or by another window asks nothing.
    const QWidget* to = QApplication::focusWidget();
    if (released_ || !to || !isAncestorOf(to))
        return;
    xbase::Table& loan = Data->tblLoans;
    auto* box = qobject_cast<QCheckBox*>(control("L_ExNote"));
    const bool exNote = box ? box->isChecked() : !loan.atEnd() && loan.asBoolean("EXNOTE");
    try {
        if (exNote) {
            ShowNotesTab();
            if (mayEdit() && !loan.atEnd()) {
                records::EditLoanRow(loan);
                loan.setBoolean("NOTESEL_D", true);
            }
        } else {
            if (mayEdit() && !loan.atEnd()) {
                records::EditLoanRow(loan);
                loan.setBoolean("NOTESEL_D", false);
            }
            setPageVisible("tsHypotication", false);
            setPageVisible("tsExistingNotes", false);
        }
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
    }
}

void TfrmInpuBorr::ShowNotesTab()
{
    for (;;) {
        TNotesDlg dialog(this);
        core::NotifyWindowCreated(dialog);
        const int result = core::ShowModalWindow(dialog);
        if (result != ui::mrOk) {
            if (QWidget* box = control("L_ExNote"))
                box->setFocus(Qt::OtherFocusReason);
            return;
        }
        const bool hypothecated = dialog.rbHypotication->isChecked();
        if (!hypothecated && !dialog.rbExisting->isChecked())
            continue;  // OK without a choice asks again
        xbase::Table& loan = Data->tblLoans;
        if (mayEdit() && !loan.atEnd()) {
            records::EditLoanRow(loan);
            loan.setString("EXNOT_TYPE", hypothecated ? "H" : "E");
        }
        setPageVisible("tsHypotication", hypothecated);
        setPageVisible("tsExistingNotes", !hypothecated);
        return;
    }
}

void TfrmInpuBorr::EnvelopeBtnClick()
{
    if (released_)
        return;
    TData& d = *Data;
    // What was just typed is on the envelope too.
    try {
        if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f))
            f->clearFocus();
        postPending(d.tblBorrowers);
    } catch (const std::exception& e) {
        ui::prompt().error(e.what());
        return;
    }
    xbase::Table& company = d.tblCompany;
    ui::guarded([&] {
        if (company.isOpen() && !company.editing())
            company.first();
    });
    const bool returnAddress = ui::prompt().yesNo("Include Return Address?", ui::Answer::Yes) == ui::Answer::Yes;
    const records::Formulas f = records::EnvelopeFormulas(d.CurAccount, company, returnAddress);
    if (!frmCRpt)
        return;
    frmCRpt->ExecuteReport("Borrower Envelope", "", core::ChooseReportFile("QV_BENVP.RPT", "QX_BENVP.RPT"), "", "",
                           -1, "", {}, f.names, f.values, {}, {}, {}, {}, 1);
}
