#pragma once
// The payment window's side of its logic: the questions the status, payment-number, posting and
// note-sale steps hand back are asked here, and their notices shown, through the prompt service,
// in the order the steps give. The steps themselves ask nothing; nothing here computes.
#include "servicing/Notice.h"
#include "servicing/PaymentStatus.h"

#include <vector>

class TData;

namespace xbase {
class Table;
}

namespace servicing {

// Each notice as a message box of its kind (after a beep when it asks for one), in order.
void ShowNotices(const std::vector<Notice>& notices);

// PaymentStatusQuestions asked: the NSF fee, the late charge, the default rate, the notices, the
// penalty.
StatusAnswers AskStatusQuestions(const StatusQuestions& questions);

// QuestionFeeOnInitialPayment, Yes focused.
bool AskFeeOnInitialPayment();

// DistributionQuestion of the payment row: its notes, then QuestionDistribute. True when the
// distribution is to run (also when nothing was to be asked).
bool AskToDistribute(const xbase::Table& servFile);

// After a distribution: NoteSaleBalanceOffer asked, its answer's notices shown, the balance
// stored. False when nothing was asked.
bool AskNoteSaleBalance(TData& data, bool noteSaleRecalc);

} // namespace servicing
