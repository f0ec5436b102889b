#pragma once
#include <QString>
#include <functional>

// The review calls a save waits for. A drug-review service (PASS, DT, TYT) answers inside
// the save, and a service that hangs must not hang the workstation with it: each such
// call runs on a thread of its own while the save waits at most a set time, taking no
// user input (the ticks come from NewTickSource, so tests drive the time). A call that has
// not returned by then is left to end on its own: its service counts as busy, and no
// further call goes to it, until it returns; what it needs (its library, its texts) lives
// as long as it runs.

// How long a save waits for a review service, in seconds.
inline constexpr int ReviewAnswerSeconds = 30;

enum class ReviewWait { Answered, NoAnswer };

// The services by the names the waits and the busy marks use.
inline const char* const PassServiceName = "PASS";
inline const char* const DtServiceName = "DT";
inline const char* const TytServiceName = "TYT";

// Runs Call for the service and waits for it at most Seconds. NoAnswer when the time
// passed first, or at once (Call not run) while an earlier call of the service is still
// running. Whatever Call throws reaches the caller, after it returned, as OutsideCallError
// with the original text.
ReviewWait RunReviewCall(const QString& service, std::function<void()> call, int seconds = ReviewAnswerSeconds);

// Whether a call of the service is still running.
bool ReviewServiceBusy(const QString& service);

// Waits until every call left running has returned, at most Milliseconds of real time
// (the program's end, tests). True when none is left.
bool WaitForReviewCalls(int milliseconds);

// The folder of the files exchanged with the review services: made once per run, readable
// and writable by this user only, with a name no one else can foresee, and removed when
// the program ends. Empty when it cannot be made.
QString ReviewExchangeFolder();

// The question of a save whose review service did not answer: "<service>…在<n>秒内没有应答,
// 是否继续保存?" under the service's caption, No preselected. True to save on.
bool AskSaveWithoutReview(const QString& serviceText, const QString& caption, int seconds = ReviewAnswerSeconds);
