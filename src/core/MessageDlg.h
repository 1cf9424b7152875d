#pragma once
// The main window's routines that show a message box, through the prompt service. The routines
// that only compute are in core/Vem32.h.
#include "core/Vem32.h"
#include "ui/Prompt.h"

#include <string>

namespace vem32 {

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };
enum class MsgDlgButtons { Ok, OkCancel, YesNo, YesNoCancel, YesCancel };

// A message box of the given button set whose focused button is the one answering defaultResult
// (when the set has it). A set of Ok alone shows a message of the type and answers Ok.
ui::Answer MessageDlgWithDefault(const std::string& text, MsgDlgType type, MsgDlgButtons buttons,
                                 ui::Answer defaultResult);

// CheckDate, its message shown as information; returns its result.
int VerifyDate(const std::string& what, base::Date date, base::Date today = base::Date::today());

} // namespace vem32
