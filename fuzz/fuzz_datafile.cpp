#include "files/cp932.h"
#include "files/datafile.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Any bytes are read without a crash, and whatever the reader accepts is written back
// so that it reads as the same content.

using namespace velmorquin;

namespace {

// A text as it reads back once saved: a file from a UTF-8 editor may hold the
// input-method characters that are written as their Windows twins.
QString stored(const QString &text)
{
    QString out;
    for (const uint c : text.toUcs4()) {
        const char32_t s = cp932::storedCharacter(char32_t(c));
        out += QString::fromUcs4(&s, 1);
    }
    return out;
}

// The inputs as they read back once saved.
HerdInputs storedInputs(HerdInputs in)
{
    in.title = stored(in.title);
    for (DataSetSlot &set : in.dataSets) {
        set.legend = stored(set.legend);
        for (QString &v : set.values)
            v = stored(v);
    }
    return in;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const DataFileRead read = readDataFile(bytes);
    if (read.status.ok() != read.content.has_value())
        std::abort();
    // A failed read describes itself; a good one writes back unless a text the reader
    // accepted cannot be written (a lone CR in a title, a quote in a value).
    if (!read.content) {
        if (read.status.message().isEmpty())
            std::abort();
        return 0;
    }

    const DataFileBytes written = encodeDataFile(*read.content);
    if (!written.status.ok())
        return 0;
    const DataFileRead again = readDataFile(written.bytes);
    if (!again.content || storedInputs(*read.content) != *again.content
        || read.graph2Read != again.graph2Read) {
        std::fprintf(stderr, "content changed on the way back (status %d)\n", int(again.status.code));
        std::abort();
    }
    return 0;
}
