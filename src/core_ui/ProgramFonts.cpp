#include "core_ui/ProgramFonts.h"

#include <QApplication>
#include <QFont>
#include <QStringList>

QString ProgramFontFamily()
{
    return QStringLiteral("WenQuanYi Micro Hei");
}

void InstallFontSubstitutions()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QStringList cjk{ProgramFontFamily(), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")};
    for (const char* name : {"宋体", "黑体", "楷体", "楷体_GB2312", "仿宋", "仿宋_GB2312", "隶书", "幼圆", "微软雅黑",
                             "SimSun", "SimHei", "KaiTi", "FangSong", "Microsoft YaHei"})
        QFont::insertSubstitutions(QString::fromUtf8(name), cjk);
    // 新宋体 is the fixed-width one: a Chinese character as wide as two Latin ones, which
    // texts laid out in columns (the composed record) count on.
    const QStringList mono{QStringLiteral("WenQuanYi Micro Hei Mono"), QStringLiteral("Noto Sans Mono CJK SC"),
                           ProgramFontFamily()};
    for (const char* name : {"新宋体", "NSimSun"})
        QFont::insertSubstitutions(QString::fromUtf8(name), mono);
}

void InstallProgramFonts()
{
    InstallFontSubstitutions();
    QFont f = QApplication::font();
    f.setFamilies({ProgramFontFamily()});
    QApplication::setFont(f);
}
