#pragma once
#include <QString>
#include <string>

// Texts in assertions: gtest prints std::string, and the expected texts are UTF-8 literals
// (the system's own Chinese words).
inline std::string s(const QString& q)
{
    return q.toStdString();
}

inline QString u(const char* text)
{
    return QString::fromUtf8(text);
}
