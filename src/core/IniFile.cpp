/*
 * Reads an INI file into an ordered list of sections and lines, answers lookups from that list and
 * writes it back as text. An empty key marks a line that save copies back as read; other lines are
 * rebuilt from key and value. Edits change memory alone and reach the disk when save runs. Lookups
 * take the first match when a section or key occurs twice.
 */
#include "core/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

IniFile::IniFile(const QString& path)
{
    load(path);
}

// The path is stored and the nameless first section made before the file is opened, so after a
// failed load writeString and save can still create the file.
bool IniFile::load(const QString& path)
{
    m_path = path;
    m_sections.clear();
    m_sections.push_back(Section{});
    m_loaded = false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = f.readAll();
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QString text = QString::fromUtf8(data);
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        // A file ending in a newline splits into one extra empty piece; keeping it would add a
        // blank line at each load and save.
        if (i == lines.size() - 1 && raw.isEmpty())
            break;
        const QString t = raw.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            m_sections.push_back(Section{t.mid(1, t.size() - 2).trimmed(), {}});
            continue;
        }
        Line line{raw, {}, {}};
        const int eq = raw.indexOf(u'=');
        // A line starting with "=" has no key and stays plain text. The split is at the first "=",
        // so "a = b=c" gives key "a" and value "b=c".
        if (eq > 0 && !t.startsWith(u';') && !t.startsWith(u'#')) {
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1).trimmed();
        }
        m_sections.back().lines.push_back(line);
    }
    m_loaded = true;
    return true;
}

bool IniFile::save(const QString& path) const
{
    const QString target = path.isEmpty() ? m_path : path;
    QString out;
    for (const Section& s : m_sections) {
        // The first section has no header of its own, but a later one read from "[]" also has an
        // empty name and must get its header back.
        if (!s.name.isEmpty() || &s != &m_sections.front())
            out += u'[' + s.name + QStringLiteral("]\r\n");
        for (const Line& l : s.lines)
            out += (l.key.isEmpty() ? l.text : l.key + u'=' + l.value) + QStringLiteral("\r\n");
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // write leaves the old file whole.
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(out.toUtf8());
    return f.commit();
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    for (const Section& s : m_sections)
        if (!s.name.isEmpty() && s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

IniFile::Section* IniFile::findSection(const QString& name)
{
    return const_cast<Section*>(static_cast<const IniFile*>(this)->findSection(name));
}

const IniFile::Line* IniFile::findKey(const Section& s, const QString& key)
{
    for (const Line& l : s.lines)
        if (!l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    // As the sister programs read these files, a key that is present but empty gives
    // the empty text, not the default.
    if (const Section* s = findSection(section))
        if (const Line* l = findKey(*s, key))
            return l->value;
    return def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    bool ok = false;
    // A missing key, an empty value and text that is no whole number all fail toInt and give def.
    const int v = readString(section, key).toInt(&ok);
    return ok ? v : def;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    return s && findKey(*s, key);
}

bool IniFile::hasSection(const QString& section) const
{
    return findSection(section) != nullptr;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList r;
    if (const Section* s = findSection(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty())
                r << l.key;
    return r;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    if (m_sections.empty())
        m_sections.push_back(Section{});
    Section* s = findSection(section);
    if (!s) {
        m_sections.push_back(Section{section, {}});
        s = &m_sections.back();
    }
    if (Line* l = const_cast<Line*>(findKey(*s, key))) {
        l->value = value;
        return;
    }
    // New keys go after the last key of the section, before trailing blank lines.
    auto pos = s->lines.end();
    // With lines "a=1" and "" the new key lands between them; a trailing comment stops the walk,
    // so the key follows it.
    while (pos != s->lines.begin() && std::prev(pos)->key.isEmpty() && std::prev(pos)->text.trimmed().isEmpty())
        --pos;
    s->lines.insert(pos, Line{{}, key, value});
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    // Erases every line with the key, not just the first, since a remaining duplicate would become
    // the value readString finds.
    if (Section* s = findSection(section))
        std::erase_if(s->lines,
                      [&](const Line& l) { return !l.key.isEmpty() && l.key.compare(key, Qt::CaseInsensitive) == 0; });
}
