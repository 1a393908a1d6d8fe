#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstring>

namespace velmorquin {

bool wantsNoWindow(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "--") == 0)
            break;
        if (std::strcmp(arg, "--export") == 0 || std::strncmp(arg, "--export=", 9) == 0
            || std::strcmp(arg, "--report") == 0 || std::strncmp(arg, "--report=", 9) == 0
            || std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0
            || std::strcmp(arg, "--help-all") == 0 || std::strcmp(arg, "--version") == 0
            || std::strcmp(arg, "-v") == 0)
            return true;
    }
    return false;
}

CommandLine parseCommandLine(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("牛群検定の年間平均値を目標値と比べ、レーダーチャートに描きます。"));
    // Qt's own help option describes itself in English even with its translation loaded.
    const QCommandLineOption helpOption(
        QStringList{ QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("このヘルプを表示する。"));
    parser.addOption(helpOption);
    parser.addVersionOption();
    const QCommandLineOption exportOption(QStringLiteral("export"),
        QStringLiteral("ウィンドウを開かずにグラフを書き出す。データファイルが1つなら OUT はファイル"
                       "（- なら標準出力、--format と一緒に）、複数ならフォルダ。"),
        QStringLiteral("OUT"));
    const QCommandLineOption formatOption(QStringLiteral("format"),
        QStringLiteral("書き出す形式 (既定: OUT の拡張子、フォルダには bmp)。"),
        QStringLiteral("bmp|png|svg|pdf"));
    const QCommandLineOption threadsOption(QStringLiteral("threads"),
        QStringLiteral("書き出しに使うスレッド数 (既定: コア数)。"), QStringLiteral("N"));
    const QCommandLineOption reportOption(QStringLiteral("report"),
        QStringLiteral("ウィンドウを開かずに、データファイルごとに1ページのレポートを PDF ファイル OUT に"
                       "書き出す。"),
        QStringLiteral("OUT"));
    parser.addOption(exportOption);
    parser.addOption(reportOption);
    parser.addOption(formatOption);
    parser.addOption(threadsOption);
    parser.addPositionalArgument(QStringLiteral("FILE"),
        QStringLiteral("読み込む牛群平均値のデータファイル。"), QStringLiteral("[FILE...]"));
    parser.process(app);
    if (parser.isSet(helpOption))
        parser.showHelp(0);

    CommandLine result;
    const QStringList files = parser.positionalArguments();
    if (parser.isSet(reportOption)) {
        if (parser.isSet(exportOption) || parser.isSet(formatOption) || parser.isSet(threadsOption)) {
            result.error = QStringLiteral("--report は --export, --format, --threads と一緒に使えません");
            return result;
        }
        if (files.isEmpty()) {
            result.error = QStringLiteral("--report: データファイルを指定してください");
            return result;
        }
        result.reportRequest = ReportRequest{ parser.value(reportOption), files };
        return result;
    }
    if (parser.isSet(exportOption)) {
        ExportRequest request;
        request.out = parser.value(exportOption);
        request.files = files;
        if (parser.isSet(formatOption)) {
            request.format = chartFormatFromName(parser.value(formatOption));
            if (!request.format) {
                result.error = QStringLiteral("--format: bmp, png, svg, pdf のいずれかを指定してください");
                return result;
            }
        }
        if (parser.isSet(threadsOption)) {
            bool ok = false;
            request.threads = parser.value(threadsOption).toInt(&ok);
            if (!ok || request.threads < 1) {
                result.error = QStringLiteral("--threads: 1 以上の整数を指定してください");
                return result;
            }
        }
        if (request.files.isEmpty()) {
            result.error = QStringLiteral("--export: データファイルを指定してください");
            return result;
        }
        result.exportRequest = request;
        return result;
    }
    if (parser.isSet(formatOption) || parser.isSet(threadsOption)) {
        result.error = QStringLiteral("--format と --threads は --export と一緒に使います");
        return result;
    }
    if (files.size() > 1) {
        result.error = QStringLiteral("開けるデータファイルは1つです");
        return result;
    }
    if (!files.isEmpty())
        result.fileToLoad = files.first();
    return result;
}

} // namespace velmorquin
