#include "files/targetfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Any bytes are read without a crash; a refusal says why, and a set that was read is
// written so that it reads back as the same set.

using namespace velmorquin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString name = QStringLiteral("x");
    const TargetFileRead read = readTargetFile(QByteArrayView(data, qsizetype(size)), name);
    if (read.status.ok() != read.set.has_value())
        std::abort();
    if (!read.set) {
        if (read.status.message.isEmpty())
            std::abort();
        return 0;
    }
    // A text UTF-8 cannot hold is refused on writing, not on reading.
    const std::optional<QByteArray> written = encodeTargetFile(*read.set);
    if (!written)
        return 0;
    const TargetFileRead again = readTargetFile(*written, name);
    if (!again.set || *again.set != *read.set) {
        std::fprintf(stderr, "the set changed on the way back (status %d: %s)\n", int(again.status.code),
            again.status.message.toUtf8().constData());
        std::abort();
    }
    return 0;
}
