#include "core/MessageDlg.h"

namespace vem32 {

ui::Answer MessageDlgWithDefault(const std::string& text, MsgDlgType type, MsgDlgButtons buttons,
                                 ui::Answer def) {
    using ui::Answer;
    auto& p = ui::prompt();
    switch (buttons) {
    case MsgDlgButtons::Ok:
        if (type == MsgDlgType::Error) p.error(text);
        else if (type == MsgDlgType::Warning) p.warning(text);
        else p.information(text);
        return Answer::Ok;
    case MsgDlgButtons::OkCancel:
        return p.okCancel(text, def == Answer::Cancel ? Answer::Cancel : Answer::Ok);
    case MsgDlgButtons::YesNo:
        return p.yesNo(text, def == Answer::No ? Answer::No : Answer::Yes);
    case MsgDlgButtons::YesNoCancel:
        return p.yesNoCancel(text, def == Answer::No || def == Answer::Cancel ? def : Answer::Yes);
    case MsgDlgButtons::YesCancel:
        return p.yesCancel(text, def == Answer::Cancel ? Answer::Cancel : Answer::Yes);
    }
    return Answer::Cancel;
}

int VerifyDate(const std::string& what, base::Date date, base::Date today) {
    const DateCheck check = CheckDate(what, date, today);
    if (!check.message.empty())
        ui::prompt().information(check.message);
    return check.result;
}

} // namespace vem32
