#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// How the record page meets the record-template dialogs (the template work, a folder beside
// the record's): the page creates each dialog anew by its class name through the window
// registry, hands it its inputs through one of these interfaces, runs it modally and reads
// its answer through the same interface. Rich sections travel as RTF.

// A diagnosis of a template or of a past visit.
struct RecordContentDiagnosis {
    QString ZZDBZ0, ICD900, ZDMSMC, ZDMC00, SFXYZD;
};

// The vital signs, tongue, coating and pulse of one sub-page.
struct RecordVitals {
    QString TW0000, XTCS00, HXCS00, SSY000, SZY000, SZ0000, ST0000, MX0000;
};

// A record as a template or a past visit holds it: the first-visit or the follow-up kind,
// its sections (RTF; empty for an empty section), its vital signs and its diagnoses.
struct RecordContent {
    bool firstVisit = true;
    QString complaint;
    QByteArray history, examination, auxiliary, handling;      // first visit
    QByteArray change, followUpExamination, followUpHandling;  // follow-up
    RecordVitals vitals;
    RecordVitals followUpVitals;
    QList<RecordContentDiagnosis> western;
    QList<RecordContentDiagnosis> tcm;
};

// The class names the dialogs are registered under.
namespace RecordTemplateDialog {
inline const char* const PhraseDictionary = "TfrmYs_Dyzdyy";       // 引用短语字典
inline const char* const ExamDictionary = "TfrmYs_Tjzdyy";         // 引用体检字典
inline const char* const SpecialCharacters = "TfrmYs_Tszfyy";      // 特殊字符引用
inline const char* const SectionTemplate = "TfrmYs_Bldxmbyy";      // 引用病历单项模板
inline const char* const WholeRecordTemplate = "TfrmYS_Blwzmbyy";  // 引用完整病历模板
inline const char* const PastRecord = "TfrmYS_Jwblyy";             // 既往病历引用
inline const char* const SaveWholeRecord = "TfrmYs_SaveAsBlwzmb";  // 另存完整病历模板维护
inline const char* const SaveSection = "TfrmYs_SaveAsBldxmb";      // 病历单项模板另存为
}  // namespace RecordTemplateDialog

// The phrase and exam dictionaries: the text collected (empty when the doctor left
// without one). The phrase text keeps its line breaks.
class IDictionaryTextDialog {
public:
    virtual ~IDictionaryTextDialog() = default;
    virtual QString DictionaryText() const = 0;
};

// The single-section template picker: given the section (0 history, 1 examination, 2
// auxiliary examinations, 3 handling, 4 change of condition) and its caption; answers
// whether a template was confirmed and its content.
class ISectionTemplateDialog {
public:
    virtual ~ISectionTemplateDialog() = default;
    virtual void SetSection(int section, const QString& caption) = 0;
    virtual bool SectionTemplateChosen() const = 0;
    virtual QByteArray ChosenSection() const = 0;
};

// The whole-record template picker and the past-record picker: given the position of the
// page's active sub-page (0 first visit, 1 follow-up, 2 browse) and, for a past record,
// the patient's record number; on OK (result 1) the record picked.
class IRecordPickerDialog {
public:
    virtual ~IRecordPickerDialog() = default;
    virtual void SetRecordPosition(int position) = 0;
    virtual void SetRecordNumber(const QString&) {}
    virtual RecordContent PickedContent() const = 0;
};

// The save-as dialogs: the whole record (its kind chooses the tab shown) or one section;
// they store the template themselves.
class IRecordTemplateSaveAs {
public:
    virtual ~IRecordTemplateSaveAs() = default;
    virtual void SetContent(const RecordContent& content) = 0;
};
class ISectionTemplateSaveAs {
public:
    virtual ~ISectionTemplateSaveAs() = default;
    virtual void SetSection(int section, const QString& caption, const QByteArray& rtf) = 0;
};
