#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

namespace velmorquin {

// The whole file; empty when it cannot be read.
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeAll(const QString &path, const QByteArray &bytes, QFile::Permissions permissions = {})
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    if (permissions)
        QVERIFY(file.setPermissions(permissions));
}

// Writes `plainFile` and returns `name` below it: a path that can be neither made nor
// written, not even by root.
inline QString unwritablePath(const QString &plainFile, const QString &name, const QByteArray &content)
{
    writeAll(plainFile, content);
    return plainFile + QLatin1Char('/') + name;
}

} // namespace velmorquin
