#pragma once
#include "db/SqlIdentifier.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

// The fixed texts of the infectious-disease report card and the small rules over them
// that need no database: the disease boxes with their groups and sub-types, the value
// lists of both layouts, the texts the newer layout keeps for its single-choice boxes,
// card numbers, flags, ages and the duplicate rule's dates.

// The boxes of the card: CheckBox1 … CheckBox83 stand for the columns CRB001 … CRB083
// (73 to 75 are the unit of the actual age, not diseases); 84 … 114 are the newer
// layout's single-choice boxes.
inline constexpr int kLastFlagBox = 83;
inline constexpr int kLastBox = 114;

// The frame of a box: 甲类 (GroupBox2), 乙类 (GroupBox1), 丙类 (GroupBox3), the further
// diseases (GroupBox_QTCRB), the actual age's unit (Panel_SZNL), or one of the newer
// layout's choice groups.
enum class CardBoxFrame { ClassA, ClassB, ClassC, Further, AgeUnit, Choice };
CardBoxFrame CardBoxGroup(int box);
bool IsDiseaseBox(int box);
// The caption of a box of either layout (the punctuation belongs to it).
QString CardBoxCaption(int box, bool newLayout);
// The boxes of a frame in the order the card shows them.
std::vector<int> CardGroupBoxes(CardBoxFrame group);

// A head box ("病毒性肝炎(" …) and the sub-type boxes that tick it. The syphilis stages
// 40 to 44 belong to box 64 "梅毒(" when the separate syphilis box is shown
// (WsParams.YS_CRBDJSFQFLBMD "Y"), else to box 39 "淋病、梅毒(".
int SubTypeHead(int box, bool separateSyphilis);
std::vector<int> SubTypesOfHead(int head);

// Text preceded by as many copies of Pad's first character as make it Width long;
// unchanged when it is long enough or Pad is empty.
QString StrLpad(const QString& text, const QString& pad, int width);
// "-1" for true, "0" for false: how the card stores a ticked box.
QString BoolToStr(bool value);
// The column of box 1 … 83: "CRB001" … "CRB083"; the empty name for any other box.
SqlIdentifier CardFlagName(int box);
// A stored flag read back: ticked unless empty or "0".
bool CardFlagTicked(const QString& stored);

// An identity number may be empty or have 15 or 18 characters (trimmed).
bool IdentityNumberLengthValid(const QString& text);
// Whole months between the dates (days / 30.4375, truncated), divided by 12: the age the
// card shows for a birth date.
int CardAgeYears(const QDate& birth, const QDate& today);
// The birth date of a typed age: today moved to the birth date's day of the month
// (counted in days, so a day the month does not have runs into the next), then back by
// 12 × years months (a day beyond the end of the target month falls to its last day).
QDate BirthDateOfTypedAge(const QDate& currentBirth, const QDate& today, int years);
// "YYYYMMDD" as "YYYY年MM月DD日".
QString CardDateChinese(const QString& ymd);

// The duplicate rule on an earlier confirmed card of the same disease (diagnosed on
// earlierYmd, "YYYYMMDD"): a disease reported once per patient is always a duplicate;
// otherwise with the 365-day window it is one unless the diagnosis date minus 365 days
// lies after the earlier date, and with the calendar-year window when the earlier date is
// on or after 1 January of the diagnosis date's year.
bool IsDuplicateCard(const QString& earlierYmd, const QDate& diagnosisDate, bool oncePerPatient, bool window365);

// ---- value lists ---------------------------------------------------------------------

// The older layout's combos.
QStringList OldOriginItems();      // 病人属于
QStringList OldOccupationItems();  // 职业, 20 items
QStringList OldCaseClassItems();   // 病历分类, first part
QStringList OldCaseCourseItems();  // second part
QStringList OldCardKindItems();    // 卡片类型
// The occupations that need work unit and phone under "YS_CRBDJSFGFBRZY" (older layout).
QStringList OldOccupationsNeedingWorkUnit();
// The boxes that need them in the newer layout.
std::vector<int> NewOccupationBoxesNeedingWorkUnit();

// The newer layout's single-choice groups.
inline constexpr int kFirstKindBox = 84, kLastKindBox = 85;
inline constexpr int kFirstOriginBox = 86, kLastOriginBox = 91;
inline constexpr int kFirstOccupationBox = 92, kLastOccupationBox = 108;
inline constexpr int kOtherOccupationBox = 107, kUnknownOccupationBox = 108;
inline constexpr int kFirstCaseClassBox = 109, kLastCaseClassBox = 112;
inline constexpr int kAcuteBox = 113, kChronicBox = 114;
// The text a ticked box of the newer layout keeps: kind and origin their captions (the
// kind trimmed), the occupations their values ("其他（" + the trimmed other text + "）",
// "其他（  ）" when that is blank), case class and course without their punctuation.
QString NewChoiceValue(int box, const QString& otherOccupation = {});
// CheckOccupation: the ticked occupation boxes (indexed by box number) in box order; the
// text becomes the value of the last ticked one; true when exactly one is ticked.
bool CheckOccupationBoxes(const std::vector<bool>& ticked, const QString& otherOccupation, QString& occupationText);
// MapTextsToBoxes: the origin box the first of the six origins occurring in the text
// ticks, 0 when none occurs (the text is then emptied).
int OriginBoxOfText(const QString& text);
// The occupation box the text ticks: the first of the occupations occurring in it, "不详"
// only when none does; for "其他" the text between "其他（" and "）" comes back in other.
// 0 when none occurs.
int OccupationBoxOfText(const QString& text, QString& other);
// The case-class box the first class occurring in the text ticks (0 none), and the
// course box: "急性" ticks 113, else "慢性" 114 (0 none).
int CaseClassBoxOfText(const QString& text);
int CaseCourseBoxOfText(const QString& text);

// The full address: the six parts trimmed and joined without anything between them.
QString CardFullAddress(const QString& province, const QString& city, const QString& county, const QString& township,
                        const QString& village, const QString& houseNo);

// The message of the duplicate-card notice (while the disease is entered) and of the
// duplicate check of the save, which names "此传染病".
QString DuplicateNoticeText(const QString& earlierYmd, bool duplicate);
QString DuplicateSaveText(const QString& earlierYmd, bool duplicate);
// The four-groups message of the save.
QString NoDiseaseChosenText();
