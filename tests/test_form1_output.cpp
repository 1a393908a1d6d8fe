/*
 * Drives the main window's output commands as a user would and checks what comes out: saved
 * pictures, printed and previewed pages, clipboard contents, menu states, tooltips, accessible
 * texts and remembered folders. A typical test fills the input boxes, calls draw() to reach the
 * chart view, loads m_dialogs with the answer the next dialog shall give, triggers an action, then
 * inspects the files in m_dir and the recorded messages. The answer has to be set before the
 * trigger, because the command runs to its end inside that call. Results are compared with the
 * picture on screen, with a chart drawn without a window, or with what external PDF tools report.
 */
#include "chart/paintersurface.h"
#include "chart/picturesize.h"
#include "chart/radarchart.h"
#include "files/chartexport.h"
#include "files/settingsfile.h"
#include "items/itemtable.h"
#include "shell/charttext.h"
#include "shell/dialogs.h"
#include "shell/form1.h"
#include "shell/printing.h"
#include "support/form1controls.h"
#include "support/form1fixture.h"
#include "support/scripteddialogs.h"
#include "support/testfiles.h"
#include "support/tooloutput.h"
#include "support/windowtest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

using namespace velmorquin;

namespace {

// Accepts the print dialog with the printer pointed at a PDF file.
std::function<bool(QPrinter &)> printToPdf(const QString &path)
{
    // The path is captured by copy because the returned function is called later, when the
    // reference parameter may no longer be valid.
    return [path](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    };
}

// Rasterises a PDF at 48 dpi with pdftoppm and loads the result. With -singlefile the tool adds no
// page number, so "page.pdf" gives "page.pdf-page.png" beside it. If no PNG was written the
// returned image is null, and two null images compare equal, so callers check isNull() before
// trusting a comparison.
QImage renderPage(const QString &pdf)
{
    const QString prefix = pdf + QStringLiteral("-page");
    tool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QStringLiteral("48"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
            pdf, prefix },
        30000);
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// QImage's equality also compares the pixel format, so images from a file, the clipboard and the
// screen are brought to RGB32 before they are compared.
QImage rgb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// The chart a window-less export draws for the same inputs.
QByteArray headlessBmp(const ChartInputs &inputs)
{
    // Encoding the surface with encodeBmp lets the caller compare whole files byte for byte,
    // header included, and not just pixels.
    RasterSurface surface(pictureInnerSize(), 1.0);
    RadarChart chart;
    chart.DrawChart(surface, inputs, {});
    return encodeBmp(surface.image());
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table from which the slot of the same name is run, once per row.
class TestForm1Output : public WindowTest
{
    Q_OBJECT

private slots:
    // Called by Qt Test before every test and every data row, with cleanup() after it. Rows rely
    // on this separation: fileNames(), for one, compares the whole folder listing and so needs to
    // start without files from the row before.
    void init();
    void cleanup();

    void fileNames_data();
    void fileNames();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void bmpIsThePicture_data();
    void bmpIsThePicture();
    void replacesWithoutAsking();
    void failureNamesTheFile_data();
    void failureNamesTheFile();
    void otherFormats();
    void print_data();
    void print();
    void previewShowsThePrintedPage();
    void copy_data();
    void copy();
    void menuStates_data();
    void menuStates();
    void rowLabelTooltips();
    void copyCarriesTheValues_data();
    void copyCarriesTheValues();
    void screenReaderTexts_data();
    void screenReaderTexts();
    void screenReaderLevelLines();
    void printJobTitles_data();
    void printJobTitles();
    void dialogsStartInTheirFolder_data();
    void dialogsStartInTheirFolder();

private:
    // Not a slot, so Qt Test does not run it as a test. The name must be the object name of an
    // action under the form: findChild() gives null for an unknown name, and the callers use the
    // result at once.
    QAction *action(const QString &name) const;
};

void TestForm1Output::init()
{
    openWindow();
}

void TestForm1Output::cleanup()
{
    closeWindow();
}

QAction *TestForm1Output::action(const QString &name) const
{
    return m_form->findChild<QAction *>(name);
}

// The expected rule is that the command's suffix is appended unless the name already ends in
// exactly that suffix. The comparison is case-sensitive: "chart.bmp" stays, while "chart.BMP"
// becomes "chart.BMP.bmp". A foreign suffix counts as part of the name, so "chart.png" saved as
// BMP becomes "chart.png.bmp".
void TestForm1Output::fileNames_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("filter");

    const QString bmp = QStringLiteral("BMP Files(*.bmp)|*.bmp|All Files(*.*)|*.*");
    const QString png = QStringLiteral("PNG Files(*.png)|*.png|All Files(*.*)|*.*");
    const QString svg = QStringLiteral("SVG Files(*.svg)|*.svg|All Files(*.*)|*.*");
    const QString pdf = QStringLiteral("PDF Files(*.pdf)|*.pdf|All Files(*.*)|*.*");
    QTest::newRow("bmp bare") << "mnuPicSave"
                              << "chart"
                              << "chart.bmp" << bmp;
    QTest::newRow("bmp kept") << "mnuPicSave"
                              << "chart.bmp"
                              << "chart.bmp" << bmp;
    QTest::newRow("bmp upper") << "mnuPicSave"
                               << "chart.BMP"
                               << "chart.BMP.bmp" << bmp;
    QTest::newRow("bmp other") << "mnuPicSave"
                               << "chart.png"
                               << "chart.png.bmp" << bmp;
    // Two characters, fewer than the four of ".bmp", so looking at the end of the name has to cope
    // with a name shorter than the suffix.
    QTest::newRow("bmp short") << "mnuPicSave"
                               << "mp"
                               << "mp.bmp" << bmp;
    QTest::newRow("png bare") << "mnuPicPng"
                              << "chart"
                              << "chart.png" << png;
    QTest::newRow("png upper") << "mnuPicPng"
                               << "chart.PNG"
                               << "chart.PNG.png" << png;
    QTest::newRow("svg kept") << "mnuPicSvg"
                              << "chart.svg"
                              << "chart.svg" << svg;
    QTest::newRow("svg other") << "mnuPicSvg"
                               << "chart.bmp"
                               << "chart.bmp.svg" << svg;
    QTest::newRow("pdf bare") << "mnuPicPdf"
                              << "グラフ"
                              << "グラフ.pdf" << pdf;
}

void TestForm1Output::fileNames()
{
    QFETCH(QString, action);
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QFETCH(QString, filter);

    draw();
    Form1 &f = *m_form;
    // The dialog hands back a name; the command must not keep it for the next dialog.
    m_dialogs->answers = { m_dir->filePath(chosen) };
    // The fetched column named action hides the member function, hence this->.
    this->action(action)->trigger();

    QCOMPARE(m_dialogs->lastFileDialog().filter, filter);
    QCOMPARE(m_dialogs->lastFileDialog().filterIndex, 1);
    QCOMPARE(f.commonDialog().FileName, QString());
    // Comparing the full listing, and not just asking whether the file exists, also catches a
    // second file written under the unextended name.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{ saved });
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestForm1Output::cancelWritesNothing_data()
{
    QTest::addColumn<QString>("action");
    QStringList names;
    // Rows come from the format table itself, so a format added there is covered without touching
    // this test.
    for (const ChartFormatRow &row : chartFormats())
        names.append(Form1::saveActionName(row.format));
    names.append(QStringLiteral("mnuPicPrint"));
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void TestForm1Output::cancelWritesNothing()
{
    QFETCH(QString, action);
    // The save actions are disabled in the input view, and triggering a disabled action does
    // nothing. Without this call those rows would pass without ever opening a dialog.
    draw();
    // Both dialogs answer with a cancel. An empty name given an extension would land in
    // the working folder.
    this->action(action)->trigger();
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
    // These names are relative, so they are looked up in the working folder. A bare suffix is what
    // an empty name plus extension would produce.
    for (const char *stray : { ".bmp", ".png", ".svg", ".pdf" })
        QVERIFY(!QFile::exists(QString::fromLatin1(stray)));
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(m_form->commonDialog().FileName, QString());
}

void TestForm1Output::bmpIsThePicture_data()
{
    QTest::addColumn<bool>("valueLabels");
    QTest::addColumn<bool>("itemLabels");
    QTest::addColumn<bool>("graph2");
    QTest::addColumn<QString>("calvingInterval");

    // Each row pairs the two label switches and the second graph with a different value in box 3,
    // so the pictures differ in more than the switches.
    QTest::newRow("start-up values") << true << true << false << "380";
    QTest::newRow("no value labels") << false << true << false << "412";
    QTest::newRow("no item labels") << true << false << false << "395";
    QTest::newRow("graph 2, problem item") << true << true << true << "900";
}

void TestForm1Output::bmpIsThePicture()
{
    QFETCH(bool, valueLabels);
    QFETCH(bool, itemLabels);
    QFETCH(bool, graph2);
    QFETCH(QString, calvingInterval);

    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    (valueLabels ? ui.Option1 : ui.Option2)->setChecked(true);
    (itemLabels ? ui.Option3 : ui.Option4)->setChecked(true);
    ui.Check2->setChecked(graph2);
    ui.Text2[3]->setText(calvingInterval);
    draw();
    // Drawing can itself put up messages, as with the problem item. The count is taken after
    // draw() so that only messages caused by saving make the later comparison fail.
    const int warnings = int(m_dialogs->messages.size());

    const QString path = m_dir->filePath(QStringLiteral("chart.bmp"));
    m_dialogs->answers = { path };
    f.mnuPicSave_Click();
    QCOMPARE(m_dialogs->messages.size(), warnings);

    const QImage saved(path, "BMP");
    QCOMPARE(saved.size(), QSize(472, 472));
    QCOMPARE(saved.depth(), 32); // read back as RGB32 from the 24-bit file
    // Bytes 28 and 29 of a BMP file hold the bits per pixel, low byte first: 0x18 0x00 is 24. The
    // length 2 is given explicitly because the second byte is zero and would otherwise end the
    // string.
    QCOMPARE(readAll(path).mid(28, 2), QByteArray("\x18\x00", 2));
    QCOMPARE(rgb(saved), rgb(ui.Picture1->image()));
    // The same file a window-less export writes: so the value-label choice and the
    // problem box left their marks exactly as the drawing code makes them.
    const ChartInputs inputs = f.chartInputs();
    // Makes sure the inputs read back from the window carry the radio button's choice, since the
    // headless chart below is drawn from them.
    QCOMPARE(inputs.valueLabels, valueLabels);
    QVERIFY(readAll(path) == headlessBmp(inputs));
    // The counter-check: with the value-label choice reversed the bytes must differ. Otherwise the
    // equality above would also hold for a drawing that ignored the choice.
    ChartInputs flipped = inputs;
    flipped.valueLabels = !valueLabels;
    QVERIFY(readAll(path) != headlessBmp(flipped));
}

void TestForm1Output::replacesWithoutAsking()
{
    draw();
    const QString path = m_dir->filePath(QStringLiteral("chart.bmp"));
    // The older content is different from any BMP, so the byte comparison at the end shows that
    // the file was replaced as a whole.
    writeAll(path, "an older file");
    m_dialogs->answers = { path };
    m_form->mnuPicSave_Click();
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(readAll(path), encodeBmp(m_ui->Picture1->image()));
}

void TestForm1Output::failureNamesTheFile_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("bmp") << "mnuPicSave"
                         << ".bmp";
    QTest::newRow("png") << "mnuPicPng"
                         << ".png";
    QTest::newRow("svg") << "mnuPicSvg"
                         << ".svg";
    QTest::newRow("pdf") << "mnuPicPdf"
                         << ".pdf";
}

void TestForm1Output::failureNamesTheFile()
{
    QFETCH(QString, action);
    QFETCH(QString, suffix);

    draw();
    // A folder that is a regular file cannot hold the new one.
    const QString plain = m_dir->filePath(QStringLiteral("plain"));
    // The file "plain" holds "kept" and the chosen name lies beneath it, as if it were a folder.
    // The path cannot be created whatever the user's permissions are.
    const QString chart = unwritablePath(plain, QStringLiteral("chart"), "kept");
    m_dialogs->answers = { chart };
    this->action(action)->trigger();

    QCOMPARE(m_dialogs->messages.size(), 1);
    // The message has to name the file actually attempted, suffix included: for ".bmp" that is
    // "plain/chart.bmp" below the test folder, written with the platform's separators.
    const QString named = QDir::toNativeSeparators(chart + suffix);
    QVERIFY2(m_dialogs->messages.first().text.contains(named), qPrintable(m_dialogs->messages.first().text));
    QCOMPARE(readAll(plain), QByteArray("kept"));
    // Only the blocking file may remain, so a failed save leaves no partial or temporary file in
    // the folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{ QStringLiteral("plain") });
}

void TestForm1Output::otherFormats()
{
    draw();
    const Form1Controls &ui = *m_ui;
    // Sets the answer, runs the command and returns the path, so a call can stand directly where
    // the file is read: the file is written before the reader opens it.
    const auto save = [&](QAction *action, const char *name) {
        const QString path = m_dir->filePath(QString::fromLatin1(name));
        m_dialogs->answers = { path };
        action->trigger();
        return path;
    };

    const QImage png(save(ui.saveAction(ChartFormat::Png), "chart.png"), "PNG");
    QCOMPARE(rgb(png), rgb(ui.Picture1->image()));

    const QByteArray svg = readAll(save(ui.saveAction(ChartFormat::Svg), "chart.svg"));
    // The SVG has to consist of real shapes and text. An embedded picture would show as an image
    // element and mean the chart had been rasterised first.
    QVERIFY(svg.contains("<svg"));
    QVERIFY(svg.contains("<path"));
    QVERIFY(svg.contains("<text"));
    QVERIFY(!svg.contains("<image"));

    const QString pdf = save(ui.saveAction(ChartFormat::Pdf), "chart.pdf");
    QVERIFY(readAll(pdf).startsWith("%PDF-"));
    // The newline after the 1 is part of the pattern. Without it "Pages: 12" would match as well.
    QVERIFY(tool(QStringLiteral("pdfinfo"), { pdf }, 30000)
                .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    // Drawn as vectors: the page holds no picture at all. The listing keeps only its two
    // header lines.
    const QString images = tool(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf }, 30000);
    QCOMPARE(images.trimmed().split(QLatin1Char('\n')).size(), 2);
    // The line count alone could be met by two lines of some other output. The first header line
    // starts with "page", which ties the count to a real listing.
    QVERIFY(images.startsWith(QStringLiteral("page")));
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestForm1Output::print_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("printed");
    QTest::addColumn<bool>("failed");
    QTest::newRow("printed") << "page.pdf" << true << false;
    // An empty target leaves onPrint unset in print(), and the dialog then answers with a cancel.
    QTest::newRow("cancelled") << "" << false << false;
    // print() writes "plain" as a regular file, so a path beneath it cannot be opened for the PDF.
    QTest::newRow("unwritable") << "plain/page.pdf" << false << true;
}

void TestForm1Output::print()
{
    QFETCH(QString, target);
    QFETCH(bool, printed);
    QFETCH(bool, failed);

    m_form->activateWindow();
    // Keyboard shortcuts are only matched in the active window, so the key press below has to wait
    // until activation has really happened.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    draw();
    writeAll(m_dir->filePath(QStringLiteral("plain")), "kept");
    const QString printTo = target.isEmpty() ? QString() : m_dir->filePath(target);
    if (!printTo.isEmpty())
        m_dialogs->onPrint = printToPdf(printTo);
    // Goes through the keyboard and not the action, so the shortcut itself is tested along with
    // the command.
    QTest::keyClick(m_ui->Command2, Qt::Key_P, Qt::ControlModifier);

    QCOMPARE(m_dialogs->printFlags, QList<int>{ 0x80004 });
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).contains(QStringLiteral("page.pdf")), printed);
    QCOMPARE(m_dialogs->messages.size(), failed ? 1 : 0);
    if (failed)
        QVERIFY2(
            m_dialogs->messages.first().text.contains(printTo), qPrintable(m_dialogs->messages.first().text));
    if (printed) {
        const QString pdf = m_dir->filePath(target);
        QVERIFY(tool(QStringLiteral("pdfinfo"), { pdf }, 30000)
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        // The chart lands on the page: a dark pixel near the page's centre line.
        const QImage page = renderPage(pdf);
        QVERIFY(!page.isNull());
        bool dark = false;
        // Walks the middle pixel row from the left and stops at the first pixel darker than 100 on
        // the grey scale of 0 to 255. On a blank page every pixel stays near 255 and dark remains
        // false.
        for (int x = 0; x < page.width() && !dark; ++x)
            dark = qGray(page.pixel(x, page.height() / 2)) < 100;
        QVERIFY(dark);
    }
}

void TestForm1Output::previewShowsThePrintedPage()
{
    draw();
    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    const QString printed = m_dir->filePath(QStringLiteral("printed.pdf"));
    m_dialogs->onPrint = printToPdf(printed);
    // Has to come before the preview: it leaves the printer pointed at printed.pdf, and that name
    // is what the preview is later checked to have started with.
    f.mnuPicPrint_Click();

    // -1 is no possible page count, so if the timer's function finds no preview dialog the
    // comparison below fails and does not pass by accident.
    int pages = -1;
    QString previewStartedOn;
    const QString previewPdf = m_dir->filePath(QStringLiteral("preview.pdf"));
    // Queued before the trigger because the preview is modal: trigger() does not return until the
    // dialog closes. The function therefore runs inside the dialog's own event loop, and it has to
    // end with reject() to let the test go on. The locals captured by reference are still alive
    // then.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto *view = dialog->findChild<QPrintPreviewWidget *>())
            pages = view->pageCount();
        // The page the preview draws, sent to a file instead of the screen.
        QPrinter *printer = dialog->printer();
        // Read before the name is overwritten two lines further on, or it would always be the
        // preview's own file.
        previewStartedOn = printer->outputFileName();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(previewPdf);
        // Emitting the signal by hand makes the window paint the page once more, this time onto
        // the printer now directed to preview.pdf.
        emit dialog->paintRequested(printer);
        dialog->reject();
    });
    ui.mnuPicPreview->trigger();

    QCOMPARE(pages, 1);
    // The preview starts from the printer the print command chose.
    QCOMPARE(previewStartedOn, printed);
    const QImage printedPage = renderPage(printed);
    // Without this check two failed renderings, both null, would count as equal pages.
    QVERIFY(!printedPage.isNull());
    QCOMPARE(renderPage(previewPdf), printedPage);
}

void TestForm1Output::copy_data()
{
    QTest::addColumn<bool>("chartView");
    QTest::addColumn<bool>("byShortcut");
    QTest::newRow("chart view, menu") << true << false;
    QTest::newRow("chart view, ctrl+c") << true << true;
    QTest::newRow("input view, ctrl+c") << false << true;
}

void TestForm1Output::copy()
{
    QFETCH(bool, chartView);
    QFETCH(bool, byShortcut);

    Form1 &f = *m_form;
    const Form1Controls &ui = *m_ui;
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Emptied first so that an image left by the previous row cannot satisfy the comparison.
    clipboard->clear();
    if (chartView)
        draw();
    if (byShortcut) {
        // The two widgets have different types, so one of them is cast to the common base to give
        // the conditional a single type.
        QWidget *focus = chartView ? static_cast<QWidget *>(ui.Command2) : ui.Text2[1];
        focus->setFocus();
        // A line edit copies only its selection; with nothing selected Ctrl+C would leave the
        // clipboard empty.
        if (!chartView)
            ui.Text2[1]->selectAll();
        QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
    } else {
        ui.mnuPicCopy->trigger();
    }

    if (chartView) {
        // Menu and shortcut share this check: both have to deliver the picture exactly as it is
        // shown.
        QCOMPARE(rgb(clipboard->image()), rgb(ui.Picture1->image()));
    } else {
        // The box copies its own text; the chart command stays out of the way.
        QVERIFY(clipboard->image().isNull());
        QCOMPARE(clipboard->text(), ui.Text2[1]->text());
    }
}

void TestForm1Output::menuStates_data()
{
    QTest::addColumn<int>("clicks");
    QTest::newRow("start") << 0;
    QTest::newRow("chart view") << 1;
    QTest::newRow("back") << 2;
}

// Command2 switches between the two views, so an odd number of clicks ends in the chart view: 0 is
// the input view, 1 the chart, 2 the input view again. The last row shows that the states are set
// back and not only switched on once.
void TestForm1Output::menuStates()
{
    QFETCH(int, clicks);
    const Form1Controls &ui = *m_ui;
    for (int i = 0; i < clicks; ++i)
        QTest::mouseClick(ui.Command2, Qt::LeftButton);

    const bool chartView = clicks % 2 == 1;
    for (const ChartFormatRow &row : chartFormats())
        QCOMPARE(ui.saveAction(row.format)->isEnabled(), chartView);
    for (QAction *a : { ui.mnuPicPreview, ui.mnuPicCopy, ui.mnuReportPdf, ui.mnuReportPrint })
        QCOMPARE(a->isEnabled(), chartView);

    // The target sets are chosen in the input view only.
    QCOMPARE(action(QStringLiteral("mnuTargets"))->isEnabled(), !chartView);
    // A herd table's round needs no chart drawn.
    QVERIFY(action(QStringLiteral("mnuRoundReport"))->isEnabled());
    QCOMPARE(ui.mnuPicCopy->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
}

void TestForm1Output::rowLabelTooltips()
{
    QSet<QString> seen;
    for (const ItemInfo &item : itemTable()) {
        // The item table stores the object name of each item's label, so a label renamed in the
        // window but not in the table fails here.
        auto *label = m_form->findChild<QLabel *>(QString::fromLatin1(item.label));
        QVERIFY(label);
        const QString tip = label->toolTip();
        QVERIFY2(!tip.isEmpty(), item.label);
        QCOMPARE(tip, itemMeaning(item.index));
        // Each says its own unit at the end.
        QVERIFY2(tip.endsWith(QStringLiteral("）")), qPrintable(tip));
        seen.insert(tip);
    }
    // A set keeps equal strings once, so reaching the full item count proves that no two items
    // share a tooltip.
    QCOMPARE(seen.size(), kItemCount);
}

void TestForm1Output::copyCarriesTheValues_data()
{
    QTest::addColumn<bool>("graph2");
    QTest::addColumn<QString>("legend1");
    QTest::addColumn<QString>("legend2");
    QTest::addColumn<QString>("header");

    // An empty legend falls back to a fixed column heading, and a given one replaces it. The
    // fourth column appears only with the second graph. The legend with <, & and > has to stay raw
    // in the plain text and be escaped in the HTML.
    QTest::newRow("one graph, no legend") << false << QString() << QString() << "項目\t目標数値\t牛群平均値";
    QTest::newRow("one graph, legend") << false << "A<&>牧場" << QString() << "項目\t目標数値\tA<&>牧場";
    QTest::newRow("two graphs, no legends")
        << true << QString() << QString() << "項目\t目標数値\t牛群平均値\tグラフ2";
    QTest::newRow("two graphs, legends") << true << "2025年"
                                         << "2026年"
                                         << "項目\t目標数値\t2025年\t2026年";
}

void TestForm1Output::copyCarriesTheValues()
{
    QFETCH(bool, graph2);
    QFETCH(QString, legend1);
    QFETCH(QString, legend2);
    QFETCH(QString, header);

    const Form1Controls &ui = *m_ui;
    ui.Check2->setChecked(graph2);
    ui.Text3->setText(legend1);
    ui.Text4->setText(legend2);
    // Texts as they stand, a unit word and blanks included.
    ui.Text2[6]->setText(QStringLiteral("1.8回"));
    ui.Text7[5]->setText(QStringLiteral(" 120"));
    draw();
    QGuiApplication::clipboard()->clear();
    ui.mnuPicCopy->trigger();

    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(mime);
    QCOMPARE(rgb(qvariant_cast<QImage>(mime->imageData())), rgb(ui.Picture1->image()));

    // The expected text is rebuilt from the boxes: header first, then one line per item with name,
    // target, first value and, with two graphs, second value. Each line, the last included, ends
    // with a newline.
    QStringList lines{ header };
    for (int row = 1; row <= kItemCount; ++row) {
        // The lines follow the display order, which itemInRow() maps to the item index used by the
        // boxes. The row number must not be used as an index directly.
        const int i = itemInRow(row);
        QStringList cells{ withoutColon(itemCaption(i)), ui.Text1[i]->text(), ui.Text2[i]->text() };
        if (graph2)
            cells.append(ui.Text7[i]->text());
        lines.append(cells.join(QLatin1Char('\t')));
    }
    QCOMPARE(mime->text(), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // A literal line beside the rebuilt text: it would still fail if the caption helpers used on
    // both sides were wrong in the same way.
    QVERIFY(mime->text().contains(QStringLiteral("受胎までに要した平均受精回数\t1.6\t1.8回")));

    // The same cells as an HTML table, escaped, one row a line of text.
    const QString html = mime->html();
    QVERIFY2(html.startsWith(QStringLiteral("<table>")) && html.endsWith(QStringLiteral("</table>")),
        qPrintable(html));
    // One row per item plus the header row. Header cells are th elements, so the td count below is
    // items times 3, or times 4 with the second graph.
    QCOMPARE(html.count(QStringLiteral("<tr>")), kItemCount + 1);
    QCOMPARE(html.count(QStringLiteral("<td>")), kItemCount * (graph2 ? 4 : 3));
    QVERIFY(html.contains(QStringLiteral("<td>平均搾乳日数</td><td>160</td><td>160</td>")));
    QVERIFY(!html.contains(QStringLiteral("<&>")));
    if (legend1 == QStringLiteral("A<&>牧場"))
        QVERIFY(html.contains(QStringLiteral("<th>A&lt;&amp;&gt;牧場</th>")));
}

void TestForm1Output::screenReaderTexts_data()
{
    QTest::addColumn<bool>("graph2");
    QTest::addColumn<QStringList>("lines");

    // The expected percentage is the value over its target: 215 against 100 gives 215.0%, and the
    // mark ▲ follows it. In the same table 30 against 60 gives 50.0% and 320 against 160 gives
    // 200.0%, both without the mark.
    const QString beyond = QStringLiteral("平均空胎日数 215 (215.0%) ▲");
    const QStringList warning{ QStringLiteral("[平均空胎日数]"),
        QStringLiteral("が深刻な問題となっています。"), QStringLiteral("早急な改善が必要です。") };
    // The outer parentheses make the list complete before it is streamed into the row. Without
    // them each << would add another column to the row.
    QTest::newRow("one graph") << false
                               << (QStringList{ QStringLiteral("平均搾乳日数 160 (100.0%)"),
                                       QStringLiteral("平均乾乳日数 30 (50.0%)") }
                                      << beyond << warning);
    // With two graphs both values share one line, split by a slash. The + binds tighter than <<,
    // so the second value joins the marked line and does not become an entry of its own.
    QTest::newRow("two graphs") << true
                                << (QStringList{ QStringLiteral("平均搾乳日数 160 (100.0%) / 320 (200.0%)"),
                                        QStringLiteral("平均乾乳日数 30 (50.0%) / 60 (100.0%)") }
                                       << beyond + QStringLiteral(" / 100 (100.0%)") << warning);
}

void TestForm1Output::screenReaderTexts()
{
    QFETCH(bool, graph2);
    QFETCH(QStringList, lines);

    const Form1Controls &ui = *m_ui;
    ui.Check2->setChecked(graph2);
    ui.Text2[2]->setText(QStringLiteral("30"));
    ui.Text2[5]->setText(QStringLiteral("215"));
    ui.Text7[1]->setText(QStringLiteral("320"));
    const auto names = [&] {
        return QStringList{ ui.Frame1->accessibleName(), ui.Frame2->accessibleName(),
            ui.Frame3->accessibleName(), ui.Frame4->accessibleName() };
    };
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    QCOMPARE(names(), (QStringList{ "入力欄", "グラフの設定", "数値ラベル", "項目ラベル" }));
    // The description exists only while a chart is shown: empty here, filled after draw(), and
    // empty again after the click back.
    QCOMPARE(ui.Picture1->accessibleDescription(), QString());
    QCOMPARE(ui.Command2->accessibleDescription(), QStringLiteral("グラフを描画する"));

    draw();
    const QStringList shown = ui.Picture1->accessibleDescription().split(QLatin1Char('\n'));
    // Rows 1, 2 and 5 as set above; the others are at their targets, 100 percent.
    QCOMPARE(shown.size(), kItemCount + 3);
    // The expected list holds entries 0 and 1 for rows 1 and 2, entry 2 for row 5 and the three
    // warning lines from entry 3 on. In the shown text row 5 is at index 4, and the warning starts
    // right after the last item, at index kItemCount.
    QCOMPARE(shown.mid(0, 2), lines.mid(0, 2));
    QCOMPARE(shown.at(4), lines.at(2));
    QCOMPARE(shown.mid(kItemCount), lines.mid(3));
    QCOMPARE(ui.Command2->accessibleDescription(), QStringLiteral("入力画面に戻る"));
    // The accessible description follows what the button will do next, while the tooltip reads the
    // same as before drawing.
    QCOMPARE(ui.Command2->toolTip(), QStringLiteral("グラフを描画する"));

    QTest::mouseClick(ui.Command2, Qt::LeftButton);
    QCOMPARE(ui.Picture1->accessibleDescription(), QString());
    QCOMPARE(ui.Command2->accessibleDescription(), QStringLiteral("グラフを描画する"));
}

// A target set's level lines follow the problem warning once each, as in the warning box.
void TestForm1Output::screenReaderLevelLines()
{
    // Works on the inputs alone, without the window. The value 35 for item 2 lies below the set's
    // lower limit of 40, and the one expected line after the items shows that it brings neither a
    // repeat nor the three-line problem warning.
    ChartInputs in = ChartInputs::of(startupInputs(), exampleSet());
    in.dataSets[0].values[2] = QStringLiteral("35");
    const QStringList shown = chartDescription(in).split(QLatin1Char('\n'));
    QCOMPARE(shown.mid(kItemCount),
        QStringList{ QStringLiteral("[平均乾乳日数] 35 は下限 40 を下回っています。") });
}

void TestForm1Output::printJobTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("job");

    // 79 letters and one kanji make exactly 80 characters, the longest title kept whole. Adding
    // "x" makes 81, and the cut gives this same string back.
    const QString eighty = QString(79, QLatin1Char('a')) + QStringLiteral("牛");
    QTest::newRow("title") << "年間管理情報"
                           << "Velmorquin - 年間管理情報";
    QTest::newRow("empty") << ""
                           << "Velmorquin";
    QTest::newRow("80 characters kept") << eighty << "Velmorquin - " + eighty;
    QTest::newRow("81st cut") << eighty + "x"
                              << "Velmorquin - " + eighty;
    // A character beyond the BMP counts once and is never split.
    const QString cow = QStringLiteral("\U0001F404");
    // 79 letters and two cows are 81 characters but 83 UTF-16 units. The expected result keeps one
    // cow: 80 characters in 81 units. Cutting after 80 units would leave half a surrogate pair.
    QTest::newRow("surrogate pairs") << QString(79, QLatin1Char('b')) + cow + cow
                                     << "Velmorquin - " + QString(79, QLatin1Char('b')) + cow;
}

// The chart's and the report's print jobs, through the window's commands.
void TestForm1Output::printJobTitles()
{
    QFETCH(QString, title);
    QFETCH(QString, job);
    // Checks the name on its own first, so that a failure further down points at the printing
    // commands and not at how the title is cut.
    QCOMPARE(printJobName(title), job);

    m_ui->Text8->setText(title);
    draw();
    for (const char *command : { "mnuPicPrint", "mnuReportPrint" }) {
        // Each command prints to a file named after it, so the second check cannot read the first
        // one's PDF.
        const QString pdf = m_dir->filePath(QLatin1String(command) + QStringLiteral(".pdf"));
        m_dialogs->onPrint = printToPdf(pdf);
        action(QString::fromLatin1(command))->trigger();
        // The PDF printer keeps the job's title as the document's.
        const QString info = tool(QStringLiteral("pdfinfo"), { pdf }, 30000);
        // The job name is escaped to be matched literally, and the line anchors make a title that
        // is longer than expected fail, as it would if the cut were missing.
        const QRegularExpression line(QStringLiteral("^Title:\\s+%1$").arg(QRegularExpression::escape(job)),
            QRegularExpression::MultilineOption);
        QVERIFY2(line.match(info).hasMatch(), qPrintable(command + QStringLiteral(": ") + info));
    }
}

// Expands to the program's main(), which creates the application object and runs the class. The
// two member functions below are still part of the test, since the declarations in the class are
// what the macro needs.
QTEST_MAIN(TestForm1Output)
void TestForm1Output::dialogsStartInTheirFolder_data()
{
    // The key column names the entry under "folders" that holds the remembered folder. Commands of
    // one kind share an entry: opening and saving a data file, the two table commands, and the
    // four picture formats. The report has its own.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("drawn"); // run from the chart view
    QTest::addColumn<QString>("key");

    QTest::newRow("data file open") << "mnuAveOpen" << false << "data";
    QTest::newRow("data file save") << "mnuAveSave" << false << "data";
    QTest::newRow("herd table") << "mnuHerdOpen" << false << "table";
    QTest::newRow("round's table") << "mnuRoundReport" << false << "table";
    QTest::newRow("bmp") << "mnuPicSave" << true << "chart";
    QTest::newRow("png") << "mnuPicPng" << true << "chart";
    QTest::newRow("svg") << "mnuPicSvg" << true << "chart";
    QTest::newRow("pdf") << "mnuPicPdf" << true << "chart";
    QTest::newRow("report") << "mnuReportPdf" << true << "report";
}

// Each dialog opens where its kind was last chosen (home when that folder is gone) and
// remembers the folder of the file chosen in it.
void TestForm1Output::dialogsStartInTheirFolder()
{
    QFETCH(QString, action);
    QFETCH(bool, drawn);
    QFETCH(QString, key);

    // The settings file's place depends on this variable, so it is pointed into the test folder
    // for the length of the test.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("config"))));
    // A failing check returns from the function at once, so the old value is put back by a guard
    // and not by code at the end. A null old value means the variable was not set, and it is then
    // removed again.
    const auto restore = qScopeGuard([&] {
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    const QString conf = Form1::targetChoiceFile();
    // Stops the test before anything is written if the settings file would lie outside the test
    // folder, where it could be the user's own.
    QVERIFY(conf.startsWith(m_dir->path()));
    const QString before = m_dir->filePath(QStringLiteral("前回"));
    const QString chosen = m_dir->filePath(QStringLiteral("今回"));
    QVERIFY(QDir().mkpath(before) && QDir().mkpath(chosen));
    QVERIFY(writeConfValue(conf, QStringLiteral("folders"), key, before));
    if (drawn)
        draw();

    // Only the folder is created, not a file in it. The opening commands thus get a name that does
    // not exist, and the folder still has to be remembered.
    m_dialogs->answers = { chosen + QStringLiteral("/file") };
    this->action(action)->trigger();
    QVERIFY(!m_dialogs->fileDialogs.isEmpty());
    // The first dialog is the one compared, so further dialogs a command may open do not matter
    // here.
    QCOMPARE(m_dialogs->fileDialogs.first().folder, before);
    QCOMPARE(readConfFile(conf).file.value(QStringLiteral("folders"), key), chosen);

    // Gone since: the next dialog of the kind opens at home.
    QVERIFY(QDir(chosen).removeRecursively());
    // Emptied so that first() below means the dialog of the second run and not the one already
    // checked.
    m_dialogs->fileDialogs.clear();
    m_dialogs->messages.clear();
    this->action(action)->trigger();
    QVERIFY(!m_dialogs->fileDialogs.isEmpty());
    QCOMPARE(m_dialogs->fileDialogs.first().folder, QDir::homePath());
}

#include "test_form1_output.moc"
