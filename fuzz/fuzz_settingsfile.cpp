#include "files/settingsfile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Any bytes are read without a crash; a position that was read is written so that it
// reads back, to the seven digits the file keeps.

using namespace velmorquin;

namespace {

bool close(float written, float read)
{
    return std::fabs(double(written) - double(read)) <= 1e-6 * std::fabs(double(written));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto position = parseSettings(QByteArrayView(data, qsizetype(size)));
    if (!position)
        return 0;
    if (!std::isfinite(position->left) || !std::isfinite(position->top))
        std::abort();
    const QByteArray bytes = settingsBytes(*position);
    const auto again = parseSettings(bytes);
    if (!again || !close(position->left, again->left) || !close(position->top, again->top)) {
        std::fprintf(stderr, "position %.9g,%.9g written as \"%s\" does not read back\n",
            double(position->left), double(position->top), bytes.constData());
        std::abort();
    }
    return 0;
}
