#include "files/datafile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Any bytes are read without a crash, and whatever the reader accepts is written back
// so that it reads as the same content.

using namespace velmorquin;

namespace {

bool sameContent(const DataFileContent &a, const DataFileContent &b)
{
    return a.graph2 == b.graph2 && a.title == b.title && a.legend1 == b.legend1 && a.legend2 == b.legend2
        && a.valueLabels == b.valueLabels && a.itemLabels == b.itemLabels && a.values1 == b.values1
        && a.values2 == b.values2 && a.graph2Read == b.graph2Read;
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
    if (!again.content || !sameContent(*read.content, *again.content)) {
        std::fprintf(stderr, "content changed on the way back (status %d)\n", int(again.status.code));
        std::abort();
    }
    return 0;
}
