#include "batchexport.h"

#include "chart/paintersurface.h"
#include "chart/picturesize.h"
#include "chart/radarchart.h"
#include "files/chartexport.h"
#include "files/datafile.h"
#include "files/report.h"
#include "items/itemtable.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryFile>
#include <QTextStream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <atomic>
#include <thread>
#include <vector>

namespace velmorquin {

namespace {

struct Job
{
    QString source;
    QString target;
    ChartFormat format = ChartFormat::Bmp;
    QStringList problems; // lines for standard error, in order
    bool written = false;
};

// Writes all of `bytes` to `fd`.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

QString cannotSave(const QString &path, const QString &reason)
{
    return QStringLiteral("ファイル「%1」に保存できませんでした。%2")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Through a temporary file beside the target, renamed over it.
QString writeThroughNamedFile(const QString &path, const QByteArray &bytes, mode_t mode)
{
    const QFileInfo target(path);
    QTemporaryFile temp(
        target.absolutePath() + QLatin1String("/.") + target.fileName() + QLatin1String(".XXXXXX"));
    if (!temp.open())
        return cannotSave(path, temp.errorString());
    if (temp.write(bytes) != bytes.size() || !temp.flush())
        return cannotSave(path, temp.errorString());
    if (::fchmod(temp.handle(), mode) != 0
        || ::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return cannotSave(path, systemError());
    temp.setAutoRemove(false);
    return QString();
}

// A chart appears under its name only when it is whole, so an interrupted export never
// leaves half a chart in place. It is written to a file without a name in the target's
// folder and then linked in: one change to the folder instead of a temporary file's
// two, and the folder's lock is what parallel threads queue on. Where the target
// exists, or the file system has no unnamed files, a named temporary file is renamed
// over it. Charts can always be drawn again from their data files, so the export does
// not wait for the disk: a sync per file costs several times the drawing, and one at
// the end as much as all of it.
QString writeChartFile(const QString &path, const QByteArray &bytes, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat existing = {};
    if (::lstat(native.constData(), &existing) == 0)
        return writeThroughNamedFile(path, bytes, mode);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0)
        return writeThroughNamedFile(path, bytes, mode);
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    if (!writeAll(fd, bytes))
        return cannotSave(path, systemError());
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, native.constData(), AT_SYMLINK_FOLLOW) == 0)
        return QString();
    // The target appeared meanwhile, or the link cannot be made this way.
    if (errno == EEXIST || errno == ENOENT || errno == EPERM || errno == EOPNOTSUPP)
        return writeThroughNamedFile(path, bytes, mode);
    return cannotSave(path, systemError());
}

// `surface` is the worker's own picture, drawn afresh for every chart.
void runJob(Job &job, RasterSurface &surface, mode_t mode)
{
    const auto complain
        = [&job](const QString &text) { job.problems.append(job.source + QLatin1String(": ") + text); };

    const DataFileRead read = loadDataFile(job.source);
    if (!read.status.ok()) {
        complain(read.status.message());
        return;
    }
    const ChartInputs inputs = ChartInputs::of(*read.content);
    if (!chartInputsComplete(inputs)) {
        complain(missingValueMessage());
        return;
    }

    // Problem warnings are lines of one text separated by CRs.
    const RadarChart::Warn warn = [&complain](const QString &text) {
        for (const QString &line : text.split(QLatin1Char('\r')))
            complain(line);
    };
    const QSize size = pictureInnerSize();
    QByteArray bytes;
    if (job.format == ChartFormat::Svg) {
        bytes = renderSvg(inputs, size, kDefaultDpi, warn);
    } else if (job.format == ChartFormat::Pdf) {
        bytes = renderPdf(inputs, size, kDefaultDpi, warn);
    } else {
        RadarChart chart;
        chart.DrawChart(surface, inputs, warn);
        bytes = job.format == ChartFormat::Png ? encodePng(surface.image()) : encodeBmp(surface.image());
    }
    if (bytes.isEmpty()) {
        complain(QStringLiteral("グラフを書き出せませんでした。"));
        return;
    }
    const QString error = writeChartFile(job.target, bytes, mode);
    if (!error.isEmpty()) {
        complain(error);
        return;
    }
    job.written = true;
}

// One job a data file, each with its target: OUT itself for a single data file,
// else a file named after the data file in the folder OUT. A usage problem is
// written to `err` and gives no jobs, with the exit status in `status`.
std::vector<Job> planJobs(const ExportRequest &request, QTextStream &err, int &status)
{
    if (request.files.size() == 1 && !QFileInfo(request.out).isDir()) {
        const std::optional<ChartFormat> format
            = request.format ? request.format : chartFormatFromName(request.out);
        if (!format) {
            err << "velmorquin: " << request.out << ": 出力形式が分かりません (bmp, png, svg, pdf)\n";
            status = 2;
            return {};
        }
        return { Job{ request.files.first(), request.out, *format, {}, false } };
    }

    const ChartFormat format = request.format.value_or(ChartFormat::Bmp);
    if (!QDir().mkpath(request.out)) {
        err << "velmorquin: " << request.out << ": 出力フォルダを作成できません\n";
        status = 1;
        return {};
    }
    const QDir folder(request.out);
    std::vector<Job> jobs(size_t(request.files.size()));
    QSet<QString> taken;
    for (qsizetype i = 0; i < request.files.size(); ++i) {
        Job &job = jobs[size_t(i)];
        job.source = request.files[i];
        job.format = format;
        job.target = folder.filePath(
            QFileInfo(job.source).completeBaseName() + QLatin1Char('.') + chartFormatSuffix(format));
        if (taken.contains(job.target)) {
            // Two data files of the same name would overwrite each other's chart.
            job.problems.append(job.source + QLatin1String(": ") + job.target
                + QStringLiteral(" は別のデータファイルの出力と重なるため書きません"));
            job.target.clear();
        } else {
            taken.insert(job.target);
        }
    }
    return jobs;
}

// Runs the jobs on `threads` threads, the calling one included; each thread draws on
// a picture of its own.
void runJobs(std::vector<Job> &jobs, int threads)
{
    // New files get the permissions any other file would: 0666 less the umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;

    std::atomic<size_t> next{ 0 };
    const auto work = [&jobs, &next, mode](RasterSurface &surface, bool untilOneIsWritten) {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            if (!jobs[i].target.isEmpty())
                runJob(jobs[i], surface, mode);
            if (untilOneIsWritten && jobs[i].written)
                return;
        }
    };
    RasterSurface own(pictureInnerSize());
    // The first chart is drawn alone: it loads the fonts and draws the labels that all
    // charts share, which the other threads then take over instead of queuing to do
    // the same at once.
    if (threads > 1)
        work(own, true);
    std::vector<std::jthread> pool;
    for (int t = 1; t < threads && next < jobs.size(); ++t) {
        pool.emplace_back([&work] {
            RasterSurface surface(pictureInnerSize());
            work(surface, false);
        });
    }
    work(own, false);
}

} // namespace

int runBatchExport(const ExportRequest &request, QTextStream &err)
{
    if (request.files.isEmpty() || request.out.isEmpty()) {
        err << "velmorquin: --export: 出力先とデータファイルを指定してください\n";
        return 2;
    }
    int status = 0;
    std::vector<Job> jobs = planJobs(request, err, status);
    if (jobs.empty())
        return status;

    const int cores = int(std::max(1U, std::thread::hardware_concurrency()));
    runJobs(jobs, std::clamp(request.threads > 0 ? request.threads : cores, 1, int(jobs.size())));

    // Problems are reported in the order of the data files, whichever thread met them.
    int failed = 0;
    for (const Job &job : jobs) {
        for (const QString &line : job.problems)
            err << "velmorquin: " << line << '\n';
        if (!job.written)
            ++failed;
    }
    err.flush();
    return failed == 0 ? 0 : 1;
}

} // namespace velmorquin
