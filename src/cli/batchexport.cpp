#include "batchexport.h"
#include "runinputs.h"

#include "app/standarderror.h"
#include "chart/messages.h"
#include "chart/paintersurface.h"
#include "chart/picturesize.h"
#include "chart/radarchart.h"
#include "cli/messages.h"
#include "cli/progress.h"
#include "files/datafile.h"
#include "files/filewriter.h"
#include "files/herdtable.h"
#include "items/itemtable.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>

#include <sched.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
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
    bool finished = false; // guarded by Reporter's lock
};

// Prints each job's problems as soon as it and every job before it have finished, so
// that the lines keep the order of the data files and a later crash loses nothing
// already told.
class Reporter
{
public:
    Reporter(std::vector<Job> &jobs, QTextStream &err, ProgressLine &progress)
        : m_jobs(jobs)
        , m_err(err)
        , m_progress(progress)
    { }

    void finished(size_t index)
    {
        const std::lock_guard guard(m_lock);
        m_jobs[index].finished = true;
        ++(m_jobs[index].written ? m_written : m_refused);
        bool printed = false;
        for (; m_next < m_jobs.size() && m_jobs[m_next].finished; ++m_next) {
            for (const QString &line : m_jobs[m_next].problems) {
                if (!printed)
                    m_progress.clear();
                writeErrorLine(m_err, line);
                printed = true;
            }
        }
        if (printed)
            m_err.flush();
        m_progress.update(m_written + m_refused, m_written, m_refused);
    }

private:
    std::vector<Job> &m_jobs;
    QTextStream &m_err;
    ProgressLine &m_progress;
    std::mutex m_lock;
    size_t m_next = 0;
    qsizetype m_written = 0;
    qsizetype m_refused = 0;
};

// The lines the drawing warns with, as standard error takes them: each data set's problem
// warning as it is, and its level lines, which name the graph when both are drawn.
QStringList warningLines(const ChartInputs &inputs)
{
    const bool both = inputs.dataSets[0].on && inputs.dataSets[1].on;
    QStringList lines;
    for (size_t k = 0; k < inputs.dataSets.size(); ++k) {
        if (!inputs.dataSets[k].on)
            continue;
        const Assessment assessment = inputs.assessment(k);
        if (!assessment.problemWarning.isEmpty())
            lines += assessment.problemWarning.split(QLatin1Char('\r'));
        for (const QString &line : assessment.levelLines)
            lines.append(both ? graphLinePrefix(int(k) + 1) + line : line);
    }
    return lines;
}

// What every chart of one export is drawn with.
struct Drawing
{
    const TargetSet &targetSet;
    int side = 0; // ExportRequest::side
    bool separateLabels = false; // ExportRequest::separateLabels

    // The picture a worker draws on: the window's, enlarged as a whole to the side.
    std::unique_ptr<RasterSurface> surface() const
    {
        const QSize picture = pictureInnerSize();
        return std::make_unique<RasterSurface>(picture, side > 0 ? double(side) / picture.width() : 1.0);
    }
};

// `surface` is the worker's own picture, drawn afresh for every chart.
void drawAndWrite(Job &job, const Drawing &drawing, RasterSurface &surface)
{
    const TargetSet &targetSet = drawing.targetSet;
    const auto complain = [&job](const QString &text) { job.problems.append(fileProblem(job.source, text)); };

    const DataFileRead read = loadDataFile(job.source);
    if (!read.status.ok()) {
        // Looked at only once the file is no data file, so that a chart costs no second read.
        const bool table = probeHerdTable(job.source).kind == HerdTableProbe::Kind::Table;
        complain(table ? herdTableNotForExportMessage(job.source) : read.status.lineText());
        return;
    }
    ChartInputs inputs = ChartInputs::of(*read.content, targetSet);
    inputs.separateLabels = drawing.separateLabels;
    if (!chartInputsComplete(inputs)) {
        complain(missingValueMessage());
        return;
    }

    // What the drawing would warn of, told once, whichever format draws it.
    for (const QString &line : warningLines(inputs))
        complain(line);
    const ChartSource source{ inputs, pictureInnerSize(), kDefaultDpi,
        [&] {
            RadarChart chart;
            chart.DrawChart(surface, inputs, {});
            return surface.image();
        },
        {}, drawing.side };
    const QByteArray bytes = chartFormatRow(job.format).write(source);
    if (bytes.isEmpty()) {
        complain(chartNotWrittenMessage());
        return;
    }
    // A chart appears under its name only when it is whole, so an interrupted export
    // never leaves half a chart in place. Charts can always be drawn again from their
    // data files, so the export does not wait for the disk: a sync per file costs
    // several times the drawing, and one at the end as much as all of it.
    WriteOptions options;
    options.sync = false;
    options.dashIsStdout = true;
    const WriteResult written = writeFile(job.target, bytes, options);
    if (!written.ok()) {
        complain(written.lineText());
        return;
    }
    job.written = true;
}

// A chart that runs out of memory is that chart's failure; what it held is given back as
// the exception passes, so the other charts go on.
void runJob(Job &job, const Drawing &drawing, RasterSurface &surface)
{
    try {
        drawAndWrite(job, drawing, surface);
    } catch (const std::bad_alloc &) {
        job.written = false;
        job.problems.append(fileProblem(job.source, outOfMemoryMessage()));
    }
}

// The CPUs this process may run on (taskset, a container's share), which may be fewer
// than the machine has; more threads than that only cost a picture and a stack each.
int usableCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return int(std::max(1U, std::thread::hardware_concurrency()));
}

// One job a data file, each with its target: OUT itself for a single data file,
// else a file named after the data file in the folder OUT. A usage problem is
// written to `err` and gives no jobs, with the exit status in `status`.
std::vector<Job> planJobs(const ExportRequest &request, QTextStream &err, int &status)
{
    const bool toStdout = request.out == QLatin1String("-");
    if (toStdout && request.files.size() > 1) {
        writeErrorLine(err, standardOutputTakesOneChartMessage());
        status = 2;
        return {};
    }
    if (request.files.size() == 1 && (toStdout || !QFileInfo(request.out).isDir())) {
        const std::optional<ChartFormat> format
            = request.format ? request.format : chartFormatFromName(request.out);
        if (!format) {
            writeErrorLine(err, unknownFormatMessage(request.out));
            status = 2;
            return {};
        }
        if (request.side > 0 && *format == ChartFormat::Bmp) {
            writeErrorLine(err, sizeNotForBmpMessage());
            status = 2;
            return {};
        }
        return { Job{ request.files.first(), request.out, *format, {}, false, false } };
    }

    const ChartFormat format = request.format.value_or(ChartFormat::Bmp);
    if (request.side > 0 && format == ChartFormat::Bmp) {
        writeErrorLine(err, sizeNotForBmpMessage());
        status = 2;
        return {};
    }
    if (!QDir().mkpath(request.out)) {
        writeErrorLine(err, folderNotMadeMessage(request.out));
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
            job.problems.append(fileProblem(job.source, targetTakenMessage(job.target)));
            job.target.clear();
        } else {
            taken.insert(job.target);
        }
    }
    return jobs;
}

// An output that is one of the files the run reads is never written over; the other
// charts still are.
void refuseOutputsThatAreInputs(std::vector<Job> &jobs, const RunInputs &inputs)
{
    for (Job &job : jobs) {
        if (!job.target.isEmpty() && inputs.holds(job.target)) {
            job.problems.append(outputIsInputMessage(job.target));
            job.target.clear();
        }
    }
}

// Runs the jobs on up to `threads` threads, the calling one included; each thread draws
// on a picture of its own. A thread that cannot be created leaves its share to the others.
void runJobs(std::vector<Job> &jobs, const Drawing &drawing, int threads, Reporter &reporter)
{
    std::atomic<size_t> next{ 0 };
    const auto work = [&jobs, &drawing, &next, &reporter](RasterSurface &surface, bool untilOneIsWritten) {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            if (!jobs[i].target.isEmpty())
                runJob(jobs[i], drawing, surface);
            reporter.finished(i);
            if (untilOneIsWritten && jobs[i].written)
                return;
        }
    };
    const std::unique_ptr<RasterSurface> own = drawing.surface();
    // The first chart is drawn alone: it loads the fonts and draws the labels that all
    // charts share, which the other threads then take over instead of queuing to do
    // the same at once.
    if (threads > 1)
        work(*own, true);
    std::vector<std::jthread> pool;
    for (int t = 1; t < threads && next < jobs.size(); ++t) {
        try {
            pool.emplace_back([&work, &drawing] {
                const std::unique_ptr<RasterSurface> surface = drawing.surface();
                work(*surface, false);
            });
        } catch (const std::system_error &) {
            break;
        }
    }
    work(*own, false);
}

} // namespace

int runBatchExport(const ExportRequest &request, QTextStream &err)
{
    if (request.files.isEmpty() || request.out.isEmpty()) {
        writeErrorLine(err, exportNeedsTargetAndFilesMessage());
        return 2;
    }
    int status = 0;
    std::vector<Job> jobs = planJobs(request, err, status);
    if (jobs.empty())
        return status;
    refuseOutputsThatAreInputs(jobs, RunInputs(request.files, request.targetsFile));

    const int cpus = usableCpus();
    const int threads = request.threads > 0 ? std::min(request.threads, cpus) : cpus;
    ProgressLine progress(
        err, qsizetype(jobs.size()), ProgressLine::standardErrorIsTerminal(), exportProgressText);
    Reporter reporter(jobs, err, progress);
    runJobs(jobs, Drawing{ request.targetSet, request.side, request.separateLabels },
        std::clamp(threads, 1, int(jobs.size())), reporter);
    progress.clear();

    const bool allWritten = std::all_of(jobs.begin(), jobs.end(), [](const Job &job) { return job.written; });
    err.flush();
    return allWritten ? 0 : 1;
}

} // namespace velmorquin
