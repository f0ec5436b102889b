#pragma once
#include "outside/ReviewCalls.h"

#include <QString>

// The DT review client at the save (the other DT commands go through DrugReviewDtywzx of
// outside/OutsideLibraries.h, which sends nothing while a call of the save is still
// running in the client). Both load "dtywzxUI.dll" from the program folder for the call
// and make the call on a thread of their own within the answer time.

// Switch "M": dtywzxUI(command, 0, text), its number in Result. A library that cannot be
// loaded shows the missing-library box, a missing entry or an exception in the call
// "调用大通用药审查失败!"; both give -99 (and Answered: the client did answer, with a failure).
ReviewWait DtReviewCall(int command, const QString& text, int& result, int seconds = ReviewAnswerSeconds);

// Switch "Y": dtywzxUIReply(command, 0, text), the client's reply text in Reply. The same
// boxes as above for a library that cannot be loaded and a failing entry; Reply is empty
// then.
ReviewWait DtReviewReply(int command, const QString& text, QString& reply, int seconds = ReviewAnswerSeconds);
