/*
 * Maps the numbers of the report card's boxes to frames, captions, columns and stored texts, maps
 * stored texts back to boxes, and works out ages and the duplicate rule from dates. The functions
 * are pure: they share only the constant tables at the top, so they may be called in any order.
 * Two pairs have to be kept in step by hand. CardBoxGroup and CardGroupBoxes describe the same
 * split of the numbers, and SubTypeHead and SubTypesOfHead the same sub-types. For the newer
 * layout NewChoiceValue writes the text of a ticked box, and the BoxOfText functions find the box
 * again by searching for the same words.
 */
#include "public_health/ReportCardTexts.h"

#include <array>
#include <cmath>

namespace {

// Captions of the boxes 1 … 114 as the older layout has them (84 … 114 exist in the newer
// layout only); the newer layout differs in 61, 63 and 75.
const std::array<const char*, kLastBox + 1>& CardBoxCaptionTable()
{
    // The empty entry at index 0 lets a box number index the table directly. An entry added or
    // dropped in the middle would shift the caption of every later box without any compile error
    // as long as the count still fits.
    static const std::array<const char*, kLastBox + 1> captions{
        "",
        "鼠疫、",
        "霍乱",
        "传染性非典型肺炎、",
        "艾滋病、",
        "病毒性肝炎(",  // 1-5
        "甲型、",
        "乙型、",
        "丙型、",
        "戊型、",
        "未分型)、",  // 6-10
        "脊髓灰质炎、",
        "人感染高致病性禽流感",
        "麻疹、",
        "流行性出血热、",
        "狂犬病、",  // 11-15
        "流行性乙型脑炎、",
        "登革热、",
        "炭疽(",
        "肺炭疽、",
        "皮肤炭疽、",  // 16-20
        "未分型)、",
        "痢疾(",
        "细菌性、",
        "阿米巴型)、",
        "肺结核(",  // 21-25
        "涂阳、",
        "仅培阳、",
        "菌阴、",
        "未痰检)、",
        "伤寒(",  // 26-30
        "伤寒、",
        "副伤寒)、",
        "流行性脊髓膜炎、",
        "百日咳、",
        "白喉、",  // 31-35
        "新生儿破伤风",
        "猩红热、",
        "布鲁氏菌病、",
        "淋病、梅毒(",
        "I期、",  // 36-40
        "II期、",
        "III型、",
        "胎传、",
        "隐性)、",
        "钩端螺旋体病、",  // 41-45
        "血吸虫病、",
        "疟疾(",
        "间日疟、",
        "恶性疟、",
        "未分型)、",  // 46-50
        "流行性感冒、",
        "流行性腮腺炎、",
        "风疹、",
        "急性出血性结膜炎",
        "麻风病、",  // 51-55
        "流行性和地方性斑疹伤寒",
        "黑热病、",
        "包虫病、",
        "丝虫病、",                                                        // 56-59
        "除霍乱、细菌性和阿米巴性痢疾、伤寒和副伤寒意外的感染性腹泻病、",  // 60
        "人感染H7N9禽流感、",
        "手足口病",
        "HIV",
        "梅毒(",
        "尖锐湿疣、",  // 61-65
        "生殖器疱疹、",
        "水痘、",
        "肝吸虫病、",
        "生殖道沙眼衣原体感染、",
        "结核性胸膜炎、",  // 66-70
        "人感染猪链球菌、",
        "不明原因肺炎、",
        "岁",
        "月",
        "天",  // 71-75
        "性病性淋巴肉芽肿、",
        "软下疳、",
        "羌虫病、",
        "森林脑炎、",
        "人粒细胞无形体病、",  // 76-80
        "不明原因、",
        "发热伴血小板减少综合征、",
        "非淋菌性尿道炎、",  // 81-83
        "初次报告",
        "订正报告",  // 84-85
        "本县区",
        "本市其它县区",
        "本省其它城市",
        "外省",
        "港澳台",
        "外籍",  // 86-91
        "幼托儿童、",
        "散居儿童、",
        "学生（大中小学）、",
        "教师、",
        "保育及保姆、",  // 92-96
        "餐饮食品业、",
        "商业服务、",
        "医务人员、",
        "工人、",
        "农民、",  // 97-101
        "牧民、",
        "渔（船）民、",
        "干部职员、",
        "离退人员、",
        "家务及待业、",  // 102-106
        "其他（           ）、",
        "不详",  // 107-108
        "疑似病例、",
        "临床诊断病例、",
        "实验室确诊病例、",
        "病原携带者",  // 109-112
        "急性、",
        "慢性（乙型肝炎、吸血虫病填写）",  // 113-114
    };
    return captions;
}

// The newer layout's occupation values of the boxes 92 … 108 (107 "其他" is built).
const std::array<const char*, 17>& NewOccupationValueTable()
{
    // Indexed by box minus 92, so box 94 reads index 2, "学生", which is shorter than its caption
    // "学生（大中小学）、". The entry "其他" serves only as a search word in OccupationBoxOfText, because
    // NewChoiceValue answers box 107 before it reaches this table.
    static const std::array<const char*, 17> values{
        "幼托儿童", "散居儿童", "学生",       "教师",     "保育及保姆", "餐饮食品业", "商业服务", "医务人员", "工人",
        "农民",     "牧民",     "渔（船）民", "干部职员", "离退人员",   "家务及待业", "其他",     "不详"};
    return values;
}

const std::array<const char*, 4>& NewCaseClassValueTable()
{
    // Indexed by box minus 109. These are the captions without their trailing "、", so the
    // separator of the printed card does not get into the stored text.
    static const std::array<const char*, 4> values{"疑似病例", "临床诊断病例", "实验室确诊病例", "病原携带者"};
    return values;
}

}  // namespace

// The classes are not unbroken ranges: 61, 63 and 64 belong to class B although their neighbour 62
// is class C. A number that no test catches, 0 and negative ones included, ends as Choice, so a
// result of Choice does not prove that the box exists.
CardBoxFrame CardBoxGroup(int box)
{
    if (box == 1 || box == 2)
        return CardBoxFrame::ClassA;
    if ((box >= 3 && box <= 50) || box == 61 || box == 63 || box == 64)
        return CardBoxFrame::ClassB;
    if ((box >= 51 && box <= 60) || box == 62)
        return CardBoxFrame::ClassC;
    if ((box >= 65 && box <= 72) || (box >= 76 && box <= 83))
        return CardBoxFrame::Further;
    if (box >= 73 && box <= 75)
        return CardBoxFrame::AgeUnit;
    return CardBoxFrame::Choice;
}

// True for 1 to 83 without the age units: box 74 lies in the range but is AgeUnit, and box 84
// already fails the range test.
bool IsDiseaseBox(int box)
{
    if (box < 1 || box > kLastFlagBox)
        return false;
    const CardBoxFrame g = CardBoxGroup(box);
    return g != CardBoxFrame::AgeUnit && g != CardBoxFrame::Choice;
}

// A number outside 1 to 114 gives an empty caption. The newer layout replaces three captions and
// shares the rest of the table.
QString CardBoxCaption(int box, bool newLayout)
{
    if (box < 1 || box > kLastBox)
        return {};
    if (newLayout) {
        if (box == 61)
            return QStringLiteral("甲型H1H1流感、");
        if (box == 63)
            return QStringLiteral("HIV、");
        if (box == 75)
            return QStringLiteral("天)");
    }
    // The table is read without a bounds check of its own; the range test at the top is what keeps
    // the index valid.
    return QString::fromUtf8(CardBoxCaptionTable()[size_t(box)]);
}

// Must list exactly the boxes for which CardBoxGroup names the same frame. The six lists hold 2,
// 51, 11, 16, 3 and 31 boxes, together the 114 of the card, which is a quick check after a change.
std::vector<int> CardGroupBoxes(CardBoxFrame group)
{
    std::vector<int> boxes;
    switch (group) {
    case CardBoxFrame::ClassA:
        boxes = {1, 2};
        break;
    case CardBoxFrame::ClassB:
        for (int b = 3; b <= 50; ++b)
            boxes.push_back(b);
        // These three come after box 50 in the display order, although 51 to 60 lie between them
        // by number.
        boxes.insert(boxes.end(), {61, 63, 64});
        break;
    case CardBoxFrame::ClassC:
        for (int b = 51; b <= 60; ++b)
            boxes.push_back(b);
        boxes.push_back(62);
        break;
    case CardBoxFrame::Further:
        for (int b = 65; b <= 72; ++b)
            boxes.push_back(b);
        // The gap from 73 to 75 is the age unit, which has its own frame.
        for (int b = 76; b <= 83; ++b)
            boxes.push_back(b);
        break;
    case CardBoxFrame::AgeUnit:
        boxes = {73, 74, 75};
        break;
    case CardBoxFrame::Choice:
        for (int b = kFirstKindBox; b <= kLastBox; ++b)
            boxes.push_back(b);
        break;
    }
    return boxes;
}

// Gives 0 for a box that is no sub-type, and so for the heads themselves. Only the syphilis stages
// depend on the flag: box 42 gives 64 with the separate box and 39 without it.
int SubTypeHead(int box, bool separateSyphilis)
{
    if (box >= 6 && box <= 10)
        return 5;
    if (box >= 19 && box <= 21)
        return 18;
    if (box == 23 || box == 24)
        return 22;
    if (box >= 26 && box <= 29)
        return 25;
    if (box == 31 || box == 32)
        return 30;
    if (box >= 48 && box <= 50)
        return 47;
    if (box >= 40 && box <= 44)
        return separateSyphilis ? 64 : 39;
    return 0;
}

// Heads 39 and 64 return the same stages, since this direction does not know which of the two
// boxes is shown; SubTypeHead settles that with its flag. A box that heads nothing gives an empty
// list.
std::vector<int> SubTypesOfHead(int head)
{
    switch (head) {
    case 5:
        return {6, 7, 8, 9, 10};
    case 18:
        return {19, 20, 21};
    case 22:
        return {23, 24};
    case 25:
        return {26, 27, 28, 29};
    case 30:
        return {31, 32};
    case 47:
        return {48, 49, 50};
    case 39:
    case 64:
        return {40, 41, 42, 43, 44};
    default:
        return {};
    }
}

// "42" with pad "0" and width 6 gets four zeros and becomes "000042". A longer text is never cut,
// and the early return also keeps the repeat count from going negative.
QString StrLpad(const QString& text, const QString& pad, int width)
{
    if (pad.isEmpty() || text.size() >= width)
        return text;
    return QString(width - text.size(), pad.at(0)) + text;
}

QString BoolToStr(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

// A column name cannot be bound as a value in SQL, so it is built from a fixed prefix and a number
// limited to kLastFlagBox, with three digits: box 7 gives "CRB007".
SqlIdentifier CardFlagName(int box)
{
    return SqlIdentifier::numbered<"CRB", kLastFlagBox, 3>(box);
}

// Reads back the "-1" of BoolToStr and equally a "1"; a value of spaces only counts as not ticked.
bool CardFlagTicked(const QString& stored)
{
    const QString t = stored.trimmed();
    return !t.isEmpty() && t != QLatin1String("0");
}

// Only the length is tested; the characters themselves are not looked at.
bool IdentityNumberLengthValid(const QString& text)
{
    const qsizetype n = text.trimmed().size();
    return n == 0 || n == 15 || n == 18;
}

// 30.4375 is 365.25 / 12, the mean length of a month. 365 days give 11.99, hence 11 months and age
// 0, while 366 days give 12.02 and age 1. A missing or invalid date gives 0, which cannot be told
// from a real age of 0.
int CardAgeYears(const QDate& birth, const QDate& today)
{
    if (!birth.isValid() || !today.isValid())
        return 0;
    const qint64 days = birth.daysTo(today);
    const auto months = qint64(std::trunc(double(days) / 30.4375));
    return int(months / 12);
}

// With a birth day of 20, today 2024-05-07 and 30 years, today moves 13 days to 2024-05-20 and
// then 360 months back to 1994-05-20. With a birth day of 31 and today 2024-04-10 the first step
// runs on to 2024-05-01, so the result is 1994-05-01.
QDate BirthDateOfTypedAge(const QDate& currentBirth, const QDate& today, int years)
{
    const QDate base = today.addDays(qint64(currentBirth.day()) - today.day());
    return base.addMonths(-12 * years);
}

// Cuts by position and does not check the date: "20240305" becomes "2024年03月05日", and an empty
// text leaves just "年月日".
QString CardDateChinese(const QString& ymd)
{
    const QString t = ymd.trimmed();
    return t.mid(0, 4) + QStringLiteral("年") + t.mid(4, 2) + QStringLiteral("月") + t.mid(6, 2) + QStringLiteral("日");
}

// For a diagnosis on 2023-06-10 the 365-day window starts at 2022-06-10: a card of that day is a
// duplicate, one of 2022-06-09 is not. With the calendar year the limit is 2023-01-01. An earlier
// card dated after the diagnosis is a duplicate under both windows.
bool IsDuplicateCard(const QString& earlierYmd, const QDate& diagnosisDate, bool oncePerPatient, bool window365)
{
    // Decided before the date is parsed, so for these diseases the earlier date plays no part.
    if (oncePerPatient)
        return true;
    const QDate earlier = QDate::fromString(earlierYmd.trimmed(), QStringLiteral("yyyyMMdd"));
    // A stored date that is no date cannot show the earlier card to be out of the window.
    if (!earlier.isValid() || !diagnosisDate.isValid())
        return true;
    if (window365)
        return !(diagnosisDate.addDays(-365) > earlier);
    return earlier >= QDate(diagnosisDate.year(), 1, 1);
}

QStringList OldOriginItems()
{
    return {QStringLiteral("本县区"), QStringLiteral("本市其它县区"), QStringLiteral("本省其它地市"),
            QStringLiteral("外省"),   QStringLiteral("港澳台"),       QStringLiteral("外籍")};
}

// The wording differs from the newer layout's values, so the two lists are not interchangeable:
// "渔(船)民" has narrow brackets here and wide ones there, and OccupationBoxOfText finds no box for
// the narrow form.
QStringList OldOccupationItems()
{
    return {QStringLiteral("幼托儿童"),       QStringLiteral("散居儿童"),     QStringLiteral("学生"),
            QStringLiteral("教师"),           QStringLiteral("保育员及保姆"), QStringLiteral("餐饮食品业"),
            QStringLiteral("公共场所服务员"), QStringLiteral("商业服务"),     QStringLiteral("医务人员"),
            QStringLiteral("工人"),           QStringLiteral("民工"),         QStringLiteral("农民"),
            QStringLiteral("牧民"),           QStringLiteral("渔(船)民"),     QStringLiteral("海员及长途驾驶员"),
            QStringLiteral("干部职员"),       QStringLiteral("离退人员"),     QStringLiteral("家务及待业"),
            QStringLiteral("不详"),           QStringLiteral("其他")};
}

QStringList OldCaseClassItems()
{
    return {QStringLiteral("临床诊断病例"), QStringLiteral("实验室确诊病例"), QStringLiteral("疑似病例"),
            QStringLiteral("病原携带者"), QStringLiteral("阳性检测")};
}

QStringList OldCaseCourseItems()
{
    return {QStringLiteral("未分类"), QStringLiteral("急性"), QStringLiteral("慢性")};
}

QStringList OldCardKindItems()
{
    return {QStringLiteral("1.初步报告"), QStringLiteral("2.订正报告")};
}

// Each text has to equal an item of OldOccupationItems character for character, or a comparison
// with the chosen item cannot match.
QStringList OldOccupationsNeedingWorkUnit()
{
    return {QStringLiteral("幼托儿童"), QStringLiteral("散居儿童"), QStringLiteral("学生"), QStringLiteral("教师"),
            QStringLiteral("医务人员"), QStringLiteral("工人"),     QStringLiteral("民工"), QStringLiteral("干部职员")};
}

// In order: 幼托儿童, 散居儿童, 学生, 教师, 医务人员, 工人, 农民 and 干部职员.
std::vector<int> NewOccupationBoxesNeedingWorkUnit()
{
    return {92, 93, 94, 95, 99, 100, 101, 104};
}

// A number outside the choice groups, such as a disease box, gives an empty text. Changing a text
// here also changes what the BoxOfText functions can recognise in stored cards.
QString NewChoiceValue(int box, const QString& otherOccupation)
{
    if (box >= kFirstKindBox && box <= kLastOriginBox)
        return CardBoxCaption(box, true).trimmed();
    // Has to come before the occupation range, which includes 107; otherwise the typed occupation
    // would be lost and plain "其他" returned.
    if (box == kOtherOccupationBox) {
        const QString other = otherOccupation.trimmed();
        return other.isEmpty() ? QStringLiteral("其他（  ）") : QStringLiteral("其他（") + other + QStringLiteral("）");
    }
    if (box >= kFirstOccupationBox && box <= kLastOccupationBox)
        return QString::fromUtf8(NewOccupationValueTable()[size_t(box - kFirstOccupationBox)]);
    if (box >= kFirstCaseClassBox && box <= kLastCaseClassBox)
        return QString::fromUtf8(NewCaseClassValueTable()[size_t(box - kFirstCaseClassBox)]);
    if (box == kAcuteBox)
        return QStringLiteral("急性");
    if (box == kChronicBox)
        return QStringLiteral("慢性");
    return {};
}

// With 95 and 99 both ticked the text becomes "医务人员" and the result is false. With none ticked the
// text keeps whatever the caller passed in. A vector shorter than the box numbers counts the
// absent boxes as not ticked.
bool CheckOccupationBoxes(const std::vector<bool>& ticked, const QString& otherOccupation, QString& occupationText)
{
    int count = 0;
    for (int box = kFirstOccupationBox; box <= kLastOccupationBox; ++box) {
        if (size_t(box) < ticked.size() && ticked[size_t(box)]) {
            ++count;
            occupationText = NewChoiceValue(box, otherOccupation);
        }
    }
    return count == 1;
}

int OriginBoxOfText(const QString& text)
{
    for (int box = kFirstOriginBox; box <= kLastOriginBox; ++box)
        if (text.contains(CardBoxCaption(box, true)))
            return box;
    return 0;
}

// The other text is cleared first, so it is empty for every box but 107. Words are tried in box
// order and the first that occurs wins.
int OccupationBoxOfText(const QString& text, QString& other)
{
    other.clear();
    for (int box = kFirstOccupationBox; box < kUnknownOccupationBox; ++box) {
        const QString word = QString::fromUtf8(NewOccupationValueTable()[size_t(box - kFirstOccupationBox)]);
        if (!text.contains(word))
            continue;
        if (box == kOtherOccupationBox) {
            const QString open = QStringLiteral("其他（");
            const qsizetype from = text.indexOf(open);
            // Taking the last closing bracket keeps brackets inside the typed text: "其他（司机（夜班））"
            // gives "司机（夜班）". Without a bracket pair box 107 is still returned, with an empty
            // other text.
            const qsizetype to = text.lastIndexOf(QStringLiteral("）"));
            if (from >= 0 && to > from)
                other = text.mid(from + open.size(), to - from - open.size());
        }
        return box;
    }
    return text.contains(QStringLiteral("不详")) ? kUnknownOccupationBox : 0;
}

int CaseClassBoxOfText(const QString& text)
{
    for (int box = kFirstCaseClassBox; box <= kLastCaseClassBox; ++box)
        if (text.contains(NewChoiceValue(box)))
            return box;
    return 0;
}

// Like the case class, the course is searched anywhere in the text, so one text may carry both.
// "急性" wins if both courses occur.
int CaseCourseBoxOfText(const QString& text)
{
    if (text.contains(QStringLiteral("急性")))
        return kAcuteBox;
    if (text.contains(QStringLiteral("慢性")))
        return kChronicBox;
    return 0;
}

// A blank part drops out, and as no separator is added the parts cannot be recovered from the
// result.
QString CardFullAddress(const QString& province, const QString& city, const QString& county, const QString& township,
                        const QString& village, const QString& houseNo)
{
    return province.trimmed() + city.trimmed() + county.trimmed() + township.trimmed() + village.trimmed() +
           houseNo.trimmed();
}

// The notice is worded for both outcomes: with duplicate false it says that a new registration is
// needed, so the caller decides with IsDuplicateCard first.
QString DuplicateNoticeText(const QString& earlierYmd, bool duplicate)
{
    return QStringLiteral("该病人已经于") + CardDateChinese(earlierYmd) +
           (duplicate ? QStringLiteral("登记了传染病，重复报卡！")
                      : QStringLiteral("登记了传染病，现在需要再次登记！"));
}

QString DuplicateSaveText(const QString& earlierYmd, bool duplicate)
{
    return QStringLiteral("该病人已经于") + CardDateChinese(earlierYmd) +
           (duplicate ? QStringLiteral("登记了此传染病，重复报卡！")
                      : QStringLiteral("登记了此传染病，现在需要再次登记！"));
}

QString NoDiseaseChosenText()
{
    return QStringLiteral("\"甲类传染病\"、\"乙类传染病\"、\"丙类传染病\"以及底下的\"其他法定管理以及重点监测传染病\" "
                          "四项内容至少得填写一项才能保存！");
}
