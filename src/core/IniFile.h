#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// INI files shared with the hospital's sister programs (Login.INI and its kin).
// Section and key names match without regard to case; writing keeps the order of the
// file, its comments and every key this program does not know. UTF-8 text. Not
// QSettings: that would percent-encode non-ASCII keys such as "打印参数".
class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const QString& path);  // reads the file when it exists

    bool load(const QString& path);  // false when the file is missing or unreadable
    bool save(const QString& path = {}) const;
    const QString& path() const { return m_path; }
    bool exists() const { return m_loaded; }

    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool hasKey(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;
    QStringList keys(const QString& section) const;
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void deleteKey(const QString& section, const QString& key);

private:
    struct Line {
        QString text;  // the line as read, for comments and blank lines
        QString key;   // empty for comments and blank lines
        QString value;
    };
    struct Section {
        QString name;  // empty for lines before the first section header
        std::vector<Line> lines;
    };
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    static const Line* findKey(const Section& s, const QString& key);

    QString m_path;
    bool m_loaded = false;
    std::vector<Section> m_sections;
};
