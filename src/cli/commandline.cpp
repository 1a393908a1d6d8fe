#include "commandline.h"

#include "app/outsidetext.h"
#include "cli/messages.h"
#include "files/csvrows.h"
#include "files/herdtable.h"
#include "files/messages.h"
#include "files/targetfile.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <utility>

namespace velmorquin {

namespace {

enum class Option {
    Help,
    Version,
    Export,
    Report,
    Format,
    Threads,
    Targets,
    Table,
    NoPeers,
    RoundTable,
    Size,
    SeparateLabels,
    Order
};

using Action = CommandLine::Action;

// One option of the program: the parser reads it, refuses it outside its modes, and
// --help lists it, all from this row.
struct OptionRow
{
    Option option;
    QStringList names; // a one-letter name first, as --help lists them
    QString valueName; // empty for a switch
    QList<Action> modes; // where it may be given: Window, Export, Report, Table
    QString description;
};

const QList<Action> kEveryMode{ Action::Window, Action::Export, Action::Report, Action::Table };

const QList<OptionRow> &optionTable()
{
    static const QList<OptionRow> table{
        { Option::Help, { QStringLiteral("h"), QStringLiteral("help") }, {}, kEveryMode,
            QStringLiteral("このヘルプを表示する。") },
        { Option::Version, { QStringLiteral("v"), QStringLiteral("version") }, {}, kEveryMode,
            QStringLiteral("バージョン情報を表示する。") },
        { Option::Export, { QStringLiteral("export") }, QStringLiteral("OUT"), { Action::Export },
            QStringLiteral("ウィンドウを開かずにグラフを書き出す。データファイルが1つなら OUT はファイル"
                           "（- なら標準出力、--format と一緒に）、複数ならフォルダ。") },
        { Option::Report, { QStringLiteral("report") }, QStringLiteral("OUT"), { Action::Report },
            QStringLiteral("ウィンドウを開かずに、データファイルごとに1ページのレポートを PDF ファイル OUT に"
                           "書き出す。牛群一覧 (CSV) を1つ指定すると、表紙と牧場ごとの2ページの巡回レポートに"
                           "なる。") },
        { Option::Format, { QStringLiteral("format") }, chartFormatNames(QStringLiteral("|")),
            { Action::Export }, QStringLiteral("書き出す形式 (既定: OUT の拡張子、フォルダには bmp)。") },
        { Option::Threads, { QStringLiteral("threads") }, QStringLiteral("N"), { Action::Export },
            QStringLiteral("書き出しに使うスレッド数 (既定: コア数)。") },
        { Option::Size, { QStringLiteral("size") }, QStringLiteral("PX"), { Action::Export },
            QStringLiteral("--export で PNG, SVG, PDF を PX × PX ピクセルの大きさに描く (100 から 4000)。") },
        { Option::Targets, { QStringLiteral("targets") }, QStringLiteral("NAME|FILE"),
            { Action::Export, Action::Report, Action::RoundTable },
            QStringLiteral(
                "--export と --report で比べる目標セット (既定: 標準)。/ を含むか .csv で終わるなら"
                "目標ファイル、それ以外は組み込みか利用者の目標セットの名前。") },
        { Option::Table, { QStringLiteral("table") }, QStringLiteral("OUT"), { Action::Table },
            QStringLiteral(
                "ウィンドウを開かずに、データファイルを1つの牛群一覧 (CSV ファイル OUT) にまとめる。"
                "牧場名はファイル名、年度はグラフの説明。") },
        { Option::NoPeers, { QStringLiteral("no-peers") }, {}, { Action::Report },
            QStringLiteral("牛群一覧のレポートで、他の牧場の中央50%の帯を描かない。") },
        { Option::RoundTable, { QStringLiteral("round-table") }, QStringLiteral("OUT"),
            { Action::RoundTable },
            QStringLiteral("ウィンドウを開かずに、牛群一覧 (CSV) 1つの巡回の数値を、牧場と項目ごとに1行の"
                           "CSV ファイル OUT に書き出す。") },
        { Option::SeparateLabels, { QStringLiteral("separate-labels") }, {}, { Action::Export },
            QStringLiteral(
                "--export で、数値ラベルを重ならないように配置する (ウィンドウの「数値ラベルを重ならない"
                "ように配置」と同じ)。") },
        { Option::Order, { QStringLiteral("order") }, QStringLiteral("table|marked"),
            { Action::Report, Action::RoundTable },
            QStringLiteral("牛群一覧のレポートで牧場を並べる順：一覧の順（巡回の順）か、印の項目の多い順 "
                           "(既定)。") },
    };
    return table;
}

// Compares the name, without its dashes, exactly and with case against every name of a row. A
// one-letter name therefore also works in the long form, so --h means -h. Null means there is no
// such option.
const OptionRow *findOption(QStringView name)
{
    for (const OptionRow &row : optionTable()) {
        if (row.names.contains(name))
            return &row;
    }
    return nullptr;
}

// Qt's own options, which the window's application takes out of argv together with the
// value after them. Qt reads them with one dash or two; a name ending in '=' is one that
// carries its value joined to it.
struct QtOption
{
    const char *name;
    bool takesValue;
};
// style and style= are separate rows because the split form uses up two arguments and the joined
// form one.
constexpr std::array kQtOptions{
    QtOption{ "platform", true },
    QtOption{ "platformpluginpath", true },
    QtOption{ "platformtheme", true },
    QtOption{ "plugin", true },
    QtOption{ "qwindowgeometry", true },
    QtOption{ "geometry", true },
    QtOption{ "qwindowtitle", true },
    QtOption{ "title", true },
    QtOption{ "qwindowicon", true },
    QtOption{ "icon", true },
    QtOption{ "session", true },
    QtOption{ "display", true },
    QtOption{ "name", true },
    QtOption{ "style", true },
    QtOption{ "style=", false },
    QtOption{ "stylesheet", true },
    QtOption{ "stylesheet=", false },
    QtOption{ "qmljsdebugger=", false },
    QtOption{ "reverse", false },
    QtOption{ "nograb", false },
    QtOption{ "dograb", false },
    QtOption{ "sync", false },
    QtOption{ "widgetcount", false },
    QtOption{ "testability", false },
};

// How many arguments from `at` on make one of Qt's options; 0 when args[at] is none.
qsizetype qtOptionLength(const QStringList &args, qsizetype at)
{
    // The caller has made sure that args[at] begins with a dash. For -platform offscreen the
    // result is 2, but 1 when -platform is the last argument; -style=fusion matches the style= row
    // by its prefix and gives 1.
    QStringView arg = args[at];
    arg = arg.mid(arg.startsWith(u"--") ? 2 : 1);
    for (const QtOption &option : kQtOptions) {
        const QLatin1String name(option.name);
        if (name.endsWith(QLatin1Char('=')) ? arg.startsWith(name) : arg == name)
            return option.takesValue && at + 1 < args.size() ? 2 : 1;
    }
    return 0;
}

// The arguments split into the options given, with their values, and the data files.
struct Given
{
    std::map<Option, QString> values; // a switch has an empty value; a repeated option its last
    QStringList files;
    QString error;

    bool has(Option option) const { return values.contains(option); }
    // Gives an empty string both for an absent option and for one given an empty value; a caller
    // that must tell them apart asks has().
    QString value(Option option) const { return has(option) ? values.at(option) : QString(); }
};

// Walks the arguments once, with m_at as the cursor its methods share: takeNext and the branch for
// Qt's options move it past values, so that read() does not take those for files or options. The
// list is held by reference and must outlive the reader.
class ArgumentReader
{
public:
    explicit ArgumentReader(const QStringList &args)
        : m_args(args)
    { }

    Given read()
    {
        bool optionsEnded = false;
        // The first error ends the walk, so the message is about the leftmost bad argument.
        for (m_at = 0; m_at < m_args.size() && m_given.error.isEmpty(); ++m_at) {
            const QString &arg = m_args[m_at];
            // The order of these tests matters. A lone - counts as a file, as does everything
            // after --. Qt's options must be matched before readShort, which would take -platform
            // for a run of one-letter names and refuse it at the p.
            if (optionsEnded || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-')))
                m_given.files.append(arg);
            else if (arg == QLatin1String("--"))
                optionsEnded = true;
            else if (const qsizetype qt = qtOptionLength(m_args, m_at))
                m_at += qt - 1;
            else if (arg.startsWith(QLatin1String("--")))
                readLong(arg);
            else
                readShort(arg);
        }
        return m_given;
    }

private:
    // --name, --name=value or --name value.
    void readLong(const QString &arg)
    {
        // In --threads=4 the = is at 9, so the name is the 7 characters from 2 on and the value
        // starts at 10. Without an = the length of -1 takes all the rest. A value joined this way
        // may be empty, as in --export=.
        const qsizetype equals = arg.indexOf(QLatin1Char('='));
        const QString name = arg.mid(2, equals < 0 ? -1 : equals - 2);
        const OptionRow *row = findOption(name);
        const QString given = QStringLiteral("--") + name;
        if (!row)
            m_given.error = unknownOptionMessage(given);
        else if (row->valueName.isEmpty() && equals >= 0)
            m_given.error = switchWithValueMessage(given);
        else if (row->valueName.isEmpty())
            m_given.values[row->option].clear();
        else if (equals >= 0)
            m_given.values[row->option] = arg.mid(equals + 1);
        else
            takeNext(given, *row);
    }

    // -v, several one-letter switches at once (-vh), or a one-letter option and its value.
    void readShort(const QString &arg)
    {
        // With -vh both letters are recorded, one per turn. The first letter that takes a value
        // ends the loop, because the rest of the argument, or else the next argument, belongs to
        // it. An unknown letter is reported with the whole argument as typed.
        for (qsizetype i = 1; i < arg.size(); ++i) {
            const OptionRow *row = findOption(QStringView(arg).mid(i, 1));
            if (!row) {
                m_given.error = unknownOptionMessage(arg);
                return;
            }
            if (row->valueName.isEmpty()) {
                m_given.values[row->option].clear();
            } else if (i + 1 < arg.size()) {
                m_given.values[row->option] = arg.mid(i + 1);
                return;
            } else {
                takeNext(QLatin1Char('-') + arg[i], *row);
                return;
            }
        }
    }

    // Takes the next argument whatever it looks like: --export - gets its lone dash this way, and
    // --export --format makes --format the value of OUT.
    void takeNext(const QString &given, const OptionRow &row)
    {
        if (m_at + 1 < m_args.size())
            m_given.values[row.option] = m_args[++m_at];
        else
            m_given.error = optionValueMissingMessage(given, row.valueName);
    }

    const QStringList &m_args;
    qsizetype m_at = 0;
    Given m_given;
};

CommandLine usageError(const QString &error)
{
    CommandLine result;
    result.action = CommandLine::Action::UsageError;
    result.error = error;
    return result;
}

// A report or a table replaces its target whole, so a forgotten OUT must not take the
// first data file: only a name with the output's extension, standard output, or a pipe
// or device that is written into.
bool targetAccepted(const QString &out, const QString &suffix)
{
    // The case of the extension does not matter, so Report.PDF passes for pdf. With --report a.csv
    // b.csv the reader has taken a.csv as OUT, and as an ordinary file it is refused here.
    if (out == QLatin1String("-") || out.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
        return true;
    // stat follows links, so a link to a device counts as one. A name that does not exist yet
    // makes the call fail and is refused, as are regular files and folders.
    struct stat st = {};
    return ::stat(QFile::encodeName(out).constData(), &st) == 0
        && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

CommandLine reportCommand(const Given &given)
{
    const QString out = given.value(Option::Report);
    if (!targetAccepted(out, chartFormatSuffix(ChartFormat::Pdf)))
        return usageError(reportTargetRefusedMessage(out));
    if (given.files.isEmpty())
        return usageError(reportNeedsFilesMessage());
    // A herd table is a round of its own: its pages cannot be mixed with data files'.
    // Each file is read here once; one file's bytes are kept for the run.
    std::optional<HerdTableProbe> probe;
    for (const QString &file : given.files) {
        probe = probeHerdTable(file);
        if (probe->kind == HerdTableProbe::Kind::Table && given.files.size() > 1)
            return usageError(tableReportMixedMessage());
    }
    if (given.files.size() > 1)
        probe.reset();
    const bool table = probe && probe->kind != HerdTableProbe::Kind::NotTable;
    if (given.has(Option::NoPeers) && !table)
        return usageError(noPeersWithoutTableMessage());
    RoundOrder order = RoundOrder::Marked;
    if (given.has(Option::Order)) {
        const QString value = given.value(Option::Order);
        if (value == QLatin1String("table"))
            order = RoundOrder::Table;
        else if (value != QLatin1String("marked"))
            return usageError(orderValueMessage());
        if (!table)
            return usageError(orderWithoutTableMessage());
    }
    CommandLine result;
    result.action = CommandLine::Action::Report;
    result.reportRequest = ReportRequest{ out, given.files };
    result.reportRequest->peers = !given.has(Option::NoPeers);
    result.reportRequest->order = order;
    result.reportRequest->probe = std::move(probe);
    return result;
}

CommandLine tableCommand(const Given &given)
{
    const QString out = given.value(Option::Table);
    if (!targetAccepted(out, QStringLiteral("csv")))
        return usageError(csvTargetRefusedMessage(QStringLiteral("--table"), out));
    if (given.files.isEmpty())
        return usageError(tableNeedsFilesMessage());
    CommandLine result;
    result.action = CommandLine::Action::Table;
    result.tableRequest = TableRequest{ out, given.files };
    return result;
}

CommandLine roundTableCommand(const Given &given)
{
    const QString out = given.value(Option::RoundTable);
    if (!targetAccepted(out, QStringLiteral("csv")))
        return usageError(csvTargetRefusedMessage(QStringLiteral("--round-table"), out));
    if (given.files.size() != 1)
        return usageError(roundTableNeedsOneTableMessage());
    // Read here once and kept for the run; a table that cannot be read is the reader's to
    // name, a file that is no table a usage error.
    HerdTableProbe probe = probeHerdTable(given.files.first());
    if (probe.kind == HerdTableProbe::Kind::NotTable && QFile::exists(given.files.first()))
        return usageError(roundTableNeedsOneTableMessage());
    CommandLine result;
    result.action = CommandLine::Action::RoundTable;
    result.roundTableRequest.emplace();
    result.roundTableRequest->out = out;
    result.roundTableRequest->table = given.files.first();
    result.roundTableRequest->probe = std::move(probe);
    if (given.has(Option::Order)) {
        const QString value = given.value(Option::Order);
        if (value != QLatin1String("table") && value != QLatin1String("marked"))
            return usageError(orderValueMessage());
        result.roundTableRequest->order
            = value == QLatin1String("table") ? RoundOrder::Table : RoundOrder::Marked;
    }
    return result;
}

CommandLine exportCommand(const Given &given)
{
    ExportRequest request;
    request.out = given.value(Option::Export);
    request.files = given.files;
    request.separateLabels = given.has(Option::SeparateLabels);
    if (given.has(Option::Format)) {
        request.format = chartFormatFromName(given.value(Option::Format));
        if (!request.format)
            return usageError(formatNotKnownMessage());
    }
    if (given.has(Option::Threads)) {
        bool ok = false;
        request.threads = given.value(Option::Threads).toInt(&ok);
        if (!ok || request.threads < 1)
            return usageError(threadsNotCountMessage());
    }
    if (given.has(Option::Size)) {
        // Digits only: toInt() would take blanks and a sign.
        const QString text = given.value(Option::Size);
        bool ok = !text.isEmpty()
            && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })
            && text.size() <= 4;
        request.side = ok ? text.toInt() : 0;
        if (request.side < kLeastChartSide || request.side > kGreatestChartSide)
            return usageError(sizeNotInRangeMessage());
    }
    if (request.files.isEmpty())
        return usageError(exportNeedsFilesMessage());
    CommandLine result;
    result.action = CommandLine::Action::Export;
    result.exportRequest = request;
    return result;
}

CommandLine windowCommand(const Given &given)
{
    if (given.files.size() > 1)
        return usageError(windowTakesOneFileMessage());
    CommandLine result;
    if (!given.files.isEmpty())
        result.fileToLoad = given.files.first();
    return result;
}

// The first path given (an output, a target file or set, a data file) whose bytes are
// not UTF-8. Qt would open or write it under another name, with U+FFFD in place of the
// bytes, so it is refused before anything is read or written.
std::optional<QString> pathNotUtf8(const Given &given)
{
    QStringList paths;
    for (const Option option :
        { Option::Export, Option::Report, Option::Table, Option::RoundTable, Option::Targets }) {
        if (given.has(option))
            paths.append(given.value(option));
    }
    paths += given.files;
    for (const QString &path : paths) {
        if (holdsStrayBytes(path))
            return path;
    }
    return std::nullopt;
}

// The options that choose a mode, the first one given winning.
constexpr std::array kModeOptions{
    std::pair{ Action::Table, Option::Table },
    std::pair{ Action::RoundTable, Option::RoundTable },
    std::pair{ Action::Report, Option::Report },
    std::pair{ Action::Export, Option::Export },
};

Action modeOf(const Given &given)
{
    for (const auto &[mode, option] : kModeOptions) {
        if (given.has(option))
            return mode;
    }
    return Action::Window;
}

QString longName(Option option)
{
    for (const OptionRow &row : optionTable()) {
        if (row.option == option)
            return QStringLiteral("--") + row.names.last();
    }
    return QString();
}

// The option that puts the program in `mode`; empty for the window.
QString modeOption(Action mode)
{
    for (const auto &[chosen, option] : kModeOptions) {
        if (chosen == mode)
            return longName(option);
    }
    return QString();
}

// The first option given, in the table's order, that `mode` does not take; empty when
// there is none.
QString misplacedOptionError(const Given &given, Action mode)
{
    for (const OptionRow &row : optionTable()) {
        if (!given.has(row.option) || row.modes.contains(mode))
            continue;
        QStringList takenBy;
        for (const Action other : row.modes)
            takenBy.append(modeOption(other));
        return optionNotInModeMessage(QStringLiteral("--") + row.names.last(), modeOption(mode), takenBy);
    }
    return QString();
}

} // namespace

QList<OptionModes> optionModes()
{
    QList<OptionModes> options;
    for (const OptionRow &row : optionTable())
        options.append(OptionModes{ row.names.last(), !row.valueName.isEmpty(), row.modes });
    return options;
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    const Given given = ArgumentReader(arguments).read();
    if (!given.error.isEmpty())
        return usageError(given.error);
    // Version before help, and both before any other check, as scripts expect of --help.
    if (given.has(Option::Version)) {
        CommandLine result;
        result.action = CommandLine::Action::Version;
        return result;
    }
    if (given.has(Option::Help)) {
        CommandLine result;
        result.action = CommandLine::Action::Help;
        return result;
    }
    // The line on standard error names the bytes as escapedText() writes them.
    if (const std::optional<QString> path = pathNotUtf8(given))
        return usageError(nameNotUtf8Message(*path));
    const Action mode = modeOf(given);
    if (const QString error = misplacedOptionError(given, mode); !error.isEmpty())
        return usageError(error);
    CommandLine result;
    switch (mode) {
    case Action::Table:
        return tableCommand(given);
    case Action::RoundTable:
        result = roundTableCommand(given);
        break;
    case Action::Report:
        result = reportCommand(given);
        break;
    case Action::Export:
        result = exportCommand(given);
        break;
    default:
        return windowCommand(given);
    }
    if (result.action != CommandLine::Action::UsageError && given.has(Option::Targets))
        result.targets = given.value(Option::Targets);
    return result;
}

QString readChosenTargetSet(CommandLine &commandLine)
{
    if (!commandLine.targets)
        return QString();
    const QString &given = *commandLine.targets;
    const bool isFile = given.contains(QLatin1Char('/')) || hasCsvExtension(given);
    const TargetFileRead read = isFile ? loadTargetFile(given) : loadTargetSet(given);
    if (!read.status.ok())
        return targetsNotReadMessage(read.status.message, read.status.detail);
    if (read.set->ownItems()) {
        // A data file holds the eight items; a herd table for such a set has its items.
        const bool table = commandLine.reportRequest && commandLine.reportRequest->probe
            && commandLine.reportRequest->probe->kind != HerdTableProbe::Kind::NotTable;
        if (commandLine.exportRequest || (commandLine.reportRequest && !table))
            return ownSetForDataFilesMessage(read.set->name);
    }
    // The file is an input of the run, which no output may replace.
    const QString file = isFile ? given : builtInSet(given) ? QString() : userTargetPath(given);
    if (commandLine.exportRequest) {
        commandLine.exportRequest->targetSet = *read.set;
        commandLine.exportRequest->targetsFile = file;
    }
    if (commandLine.reportRequest) {
        commandLine.reportRequest->targetSet = *read.set;
        commandLine.reportRequest->targetsFile = file;
    }
    if (commandLine.roundTableRequest) {
        commandLine.roundTableRequest->targetSet = *read.set;
        commandLine.roundTableRequest->targetsFile = file;
    }
    return QString();
}

QString helpText()
{
    // The parser only lays out the text; the arguments themselves are read by ArgumentReader. An
    // empty valueName makes a QCommandLineOption a switch, the same rule the reader goes by.
    QCommandLineParser parser;
    parser.setApplicationDescription(helpDescription());
    for (const OptionRow &row : optionTable())
        parser.addOption(QCommandLineOption(row.names, row.description, row.valueName));
    parser.addPositionalArgument(
        QStringLiteral("FILE"), fileArgumentDescription(), QStringLiteral("[FILE...]"));
    return parser.helpText();
}

} // namespace velmorquin
