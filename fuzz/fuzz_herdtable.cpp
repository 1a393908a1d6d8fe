#include "files/herdtable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Any bytes are read without a crash and within the row bound; a refusal says why, every
// row left out is named, and the rows that were kept, if any, are written so that they
// read back as the same herds, none left out.

using namespace velmorquin;

namespace {

// The herds without the lines their rows stood on, which writing changes.
QList<HerdTableHerd> withoutLines(QList<HerdTableHerd> herds)
{
    for (HerdTableHerd &herd : herds) {
        for (HerdTableRow &row : herd.periods)
            row.line = 0;
    }
    return herds;
}

bool same(const QList<HerdTableHerd> &a, const QList<HerdTableHerd> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype h = 0; h < a.size(); ++h) {
        if (a[h].name != b[h].name || a[h].periods != b[h].periods)
            return false;
    }
    return true;
}

// Read for a set of its own items: every row kept has a cell for each item and none of the
// eight's, and every refusal a sentence.
void readForOwnItems(QByteArrayView bytes)
{
    static const TargetSet rates = rateSet();
    const HerdTableRead read = readHerdTableFor(bytes, rates);
    if (!read.status.ok() && (read.status.message().isEmpty() || !read.herds.isEmpty()))
        std::abort();
    for (const HerdTableHerd &herd : read.herds) {
        for (const HerdTableRow &row : herd.periods) {
            if (row.ownValues.size() != rates.items.size() || row.itemValues().size() != rates.items.size())
                std::abort();
            for (const QString &value : row.values) {
                if (!value.isEmpty())
                    std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    isHerdTable(QStringLiteral("x.csv"), bytes);
    readForOwnItems(bytes);
    const HerdTableRead read = readHerdTable(bytes);
    if (!read.status.ok()) {
        if (read.status.message().isEmpty() || !read.herds.isEmpty())
            std::abort();
        return 0;
    }
    QList<HerdTableRow> rows;
    for (const HerdTableHerd &herd : read.herds) {
        if (herd.name.isEmpty() || herd.periods.isEmpty())
            std::abort();
        rows += herd.periods;
    }
    if (rows.size() > kMostHerdTableRows)
        std::abort();
    for (const HerdTableLeftOut &left : read.leftOut) {
        if (left.line < 1 || left.message().isEmpty())
            std::abort();
    }

    // Every row may have been left out: a header alone is no table to write.
    if (rows.isEmpty())
        return 0;
    // A text UTF-8 cannot hold is refused on writing, not on reading.
    const HerdTableBytes written = encodeHerdTable(rows);
    if (!written.refusal.isEmpty())
        return 0;
    const HerdTableRead again = readHerdTable(written.bytes);
    if (!again.complete() || !same(withoutLines(again.herds), withoutLines(read.herds))) {
        std::fprintf(stderr, "the herds changed on the way back (status %d, %d rows left out)\n",
            int(again.status.code), int(again.leftOut.size()));
        std::abort();
    }
    return 0;
}
