#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <algorithm>

namespace velmorquin {

// A device that takes `room` bytes, as much of a write as still fits, then refuses
// every write as a full disk does.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 room)
        : m_room(room)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    QByteArray written;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 n = std::min(size, m_room - written.size());
        if (n <= 0) {
            setErrorString(QStringLiteral("disk full"));
            return -1;
        }
        written.append(data, n);
        return n;
    }

private:
    qint64 m_room;
};

} // namespace velmorquin
