#include "files/datafile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Any bytes are read without a crash, and whatever the reader accepts is written back
// so that it reads as the same content.

using namespace velmorquin;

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
    if (!again.content || *read.content != *again.content || read.graph2Read != again.graph2Read) {
        std::fprintf(stderr, "content changed on the way back (status %d)\n", int(again.status.code));
        std::abort();
    }
    return 0;
}
