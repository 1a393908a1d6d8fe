#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace velmorquin {

// Makes a folder append-only (chattr +a) for the life of the object: new names may be
// added, none taken away or renamed over. Needs CAP_LINUX_IMMUTABLE and a file system
// that keeps the flag; error() says why it could not be set.
class AppendOnlyFolder
{
public:
    explicit AppendOnlyFolder(const QString &folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        int flags = 0;
        if (m_fd < 0 || ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) != 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        flags |= FS_APPEND_FL;
        if (::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) != 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_set = true;
    }
    ~AppendOnlyFolder()
    {
        if (m_set) {
            int flags = 0;
            ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags);
            flags &= ~FS_APPEND_FL;
            ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
        }
        if (m_fd >= 0)
            ::close(m_fd);
    }
    AppendOnlyFolder(const AppendOnlyFolder &) = delete;
    AppendOnlyFolder &operator=(const AppendOnlyFolder &) = delete;

    bool isSet() const { return m_set; }
    QString error() const { return m_error; }

private:
    int m_fd;
    bool m_set = false;
    QString m_error;
};

// One entry of a POSIX access ACL in the form the kernel takes as an attribute.
struct AclEntry
{
    uint16_t tag; // 1 owner, 2 named user, 4 owning group, 8 named group, 0x10 mask, 0x20 others
    uint16_t perm; // 4 read, 2 write, 1 execute
    uint32_t id = 0xffffffffU; // the user or group of a named entry
};

// The value of system.posix_acl_access for `entries`, given in the kernel's order.
inline QByteArray aclAttribute(std::initializer_list<AclEntry> entries)
{
    QByteArray value;
    const auto put = [&value](auto number, int bytes) {
        for (int i = 0; i < bytes; ++i)
            value.append(char((uint64_t(number) >> (8 * i)) & 0xff));
    };
    put(2, 4); // the format's version
    for (const AclEntry &entry : entries) {
        put(entry.tag, 2);
        put(entry.perm, 2);
        put(entry.id, 4);
    }
    return value;
}

// The value of one extended attribute of `path`; "<none>" when it has none.
inline QByteArray attribute(const QString &path, const char *name)
{
    QByteArray value(65536, Qt::Uninitialized);
    const ssize_t n
        = ::getxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    return n < 0 ? QByteArray("<none>") : value.left(n);
}

} // namespace velmorquin
