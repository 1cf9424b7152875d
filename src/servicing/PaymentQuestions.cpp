/*
 * Puts the payment steps' questions and notices to the user and hands the answers back. What to
 * ask is settled beforehand, by the caller's StatusQuestions or by functions such as
 * DistributionQuestion and NoteSaleBalanceOffer, so the code here shows, asks and converts. Its
 * one direct store is the note sale balance, through TData.
 */
#include "servicing/PaymentQuestions.h"

#include "core/MessageDlg.h"
#include "servicing/DistributionNotes.h"
#include "servicing/PaymentPosting.h"
#include "ui/Prompt.h"

#include <QApplication>

namespace servicing {

namespace {

bool YesTo(const char* question)
{
    return ui::prompt().yesNo(question, ui::Answer::Yes) == ui::Answer::Yes;
}

} // namespace

void ShowNotices(const std::vector<Notice>& notices)
{
    // Notices appear in vector order, with a beep requested before its own box.
    for (const Notice& n : notices) {
        if (n.beep)
            QApplication::beep();
        switch (n.kind) {
        case Notice::Kind::Information: ui::prompt().information(n.text); break;
        case Notice::Kind::Warning: ui::prompt().warning(n.text); break;
        case Notice::Kind::Error: ui::prompt().error(n.text); break;
        }
    }
}

StatusAnswers AskStatusQuestions(const StatusQuestions& q)
{
    // A question that is not asked leaves its field at the StatusAnswers default.
    StatusAnswers a;
    if (q.nsfFee)
        a.nsfFee = NsfFeeFromText(ui::prompt().input(NsfFeeTitle, NsfFeePrompt, NsfFeeInitial));
    if (q.lateFee)
        a.chargeLateFee = YesTo(QuestionLateFee);
    if (q.defaultRate)
        a.useDefaultRate = YesTo(QuestionDefaultRate);
    ShowNotices(q.notices);
    if (q.penalty)
        a.calculatePenalty = YesTo(QuestionPrepaymentPenalty);
    return a;
}

bool AskFeeOnInitialPayment()
{
    return vem32::MessageDlgWithDefault(QuestionFeeOnInitialPayment, vem32::MsgDlgType::Confirmation,
                                        vem32::MsgDlgButtons::YesNo, ui::Answer::Yes) == ui::Answer::Yes;
}

bool AskToDistribute(const xbase::Table& servFile)
{
    const DistributeQuestion q = DistributionQuestion(servFile, {});
    ShowNotices(q.notices);
    // When q.ask is false the short circuit returns true without a prompt, so an already posted
    // payment goes on.
    return !q.ask || ui::prompt().yesNo(QuestionDistribute) == ui::Answer::Yes;
}

bool AskNoteSaleBalance(TData& d, bool noteSaleRecalc)
{
    const std::optional<NoteSaleOffer> offer = NoteSaleBalanceOffer(d, noteSaleRecalc);
    if (!offer)
        return false;
    const NoteSaleAnswer answer =
        NoteSaleBalanceAnswer(ui::prompt().input(NoteSaleBalanceTitle, NoteSaleBalancePrompt, offer->initial), *offer);
    ShowNotices(answer.notices);
    // The balance is stored whatever notices the answer brought; false is returned only when there
    // was no offer.
    StoreNoteSaleBalance(d, answer.balance);
    return true;
}

} // namespace servicing
