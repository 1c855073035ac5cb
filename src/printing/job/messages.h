#pragma once

#include "base/sjis.h"

class QWidget;

namespace kuralim::printing {

/// Said where a job was given up, or could not begin, for want of memory.
inline constexpr char kLackOfMemory[] =
    "印刷要求はﾒﾓﾘ不足のために取り消\nされました。いくつか実行中のｱﾌﾟﾘｹｰｼｮﾝを\n終了させてから印刷してください";

/// The program's plain message box.
void ShowMessage(QWidget* owner, const Sjis& text);

}  // namespace kuralim::printing
