#pragma once

#include "chart/radarchart.h"
#include "dialogs.h"
#include "files/chartformats.h"
#include "files/datafile.h"
#include "files/herdtable.h"
#include "files/settingsfile.h"
#include "items/itemtable.h"
#include "picturebox.h"
#include "programprinter.h"
#include "report/report.h"
#include "report/round.h"
#include "report/roundreport.h"
#include "shell/splashhold.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

class QAction;
class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QMimeData;
class QPrinter;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStyle;

class QProgressDialog;

namespace velmorquin {

// The main window. It owns every control and all chart state for the whole run; the
// input boxes are the store of the values, read when a command runs. Two views: the
// narrow input view shows only the input panel Frame1 and Command2; the wide chart
// view also shows Picture1, with the panel disabled.
//
// The command handlers are split by area: the data file in form1_datafile.cpp, the
// picture's export and printing in form1_output.cpp, help and about in
// form1_help.cpp, start-up and shutdown in form1_startup.cpp, the herd report in
// form1_report.cpp, dropped files, the Enter key and screen-reader names in
// form1_access.cpp, the herd table and unsaved typing in form1_herdtable.cpp; the target
// set in use and its dialog in form1_targets.cpp.
class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // The captions of Command2 in the two views.
    static QString drawCaption();
    static QString backCaption();
    // The object name of the File menu item that saves the chart in `format`.
    static QString saveActionName(ChartFormat format);

    // The window's outer width in twips, border included.
    int windowWidthTwips() const;
    void setWindowWidthTwips(int width);

    // Run once at start-up: input-view width, separators stretched, picture squared.
    void startupLayout();

    // The input view's texts and choices.
    HerdInputs inputs() const;
    // Puts `in` into the input view. Graph 2 is switched first, as a click would, so
    // its empty boxes take the targets; without `graph2Values` its legend and values
    // stay as they are.
    void setInputs(const HerdInputs &in, bool graph2Values = true);
    // The controls read into the value the chart draws from.
    ChartInputs chartInputs() const;
    // Puts a data file's values into the input view. On any failure it shows one message
    // naming the file and leaves every control as it was.
    bool loadFile(const QString &path);
    // Reads a herd table, checked against the window's goals, and lets the user choose
    // a herd and period to load; any failure is one message and changes nothing.
    void openHerdTable(const ReadResult &file);

    // The start-up sequence. `programFolder` is where the settings file is looked for
    // (the program's own folder when empty); `splashClock` times the splash's hold.
    void Form_Load(const QString &programFolder = QString(), HoldClock &splashClock = steadyHoldClock());

    // The target set the boxes, the chart and the report use: 標準 until one is chosen.
    const TargetSet &targetSet() const { return m_targetSet; }
    // Puts the set remembered from the last run in use, if there is one; when it is gone
    // or cannot be read, 標準 is used and a message says so. Start-up runs it last.
    void restoreTargetSet();
    // Where the chosen set's name is remembered between runs, and the option to keep
    // value labels apart.
    static QString targetChoiceFile();
    // Whether the chart keeps its value labels apart, as the report does.
    bool separateLabels() const;

    // Which of the two views is up. It changes only together with Command2's caption.
    enum class View { Input, Chart };
    View view() const { return m_view; }

    // Builds the item header list, the start-up step that a window prepared without
    // start-up's files and splash still needs.
    void buildItemHeaderList();

    // The two views' window widths and the picture's side, in twips, as start-up's
    // layout kept them.
    struct LayoutWidths
    {
        std::int16_t intFormWidth = 0;
        std::int16_t intFormResize = 0;
        std::int16_t intPictureSize = 0;
    };
    LayoutWidths layoutWidths() const { return { intFormWidth, intFormResize, intPictureSize }; }
    // The settings file start-up chose; empty before start-up.
    const QString &settingsFile() const { return strIniFile; }
    // The data file last chosen for loading or saving; empty after a cancelled dialog.
    const QString &dataFile() const { return strDataFile; }
    // The file dialogs' settings as the last command left them.
    const CommonDialog &commonDialog() const { return CommonDialog1; }

public slots:
    void Command2_Click();
    void Check2_Click();

    void mnuAveOpen_Click();
    void mnuAveSave_Click();
    void mnuHerdOpen_Click();
    void mnuPrevHerd_Click();
    void mnuNextHerd_Click();
    void mnuPicSave_Click();
    void mnuPicPrint_Click();
    void mnuPicPreview_Click();
    void mnuPicCopy_Click();
    void mnuReportPdf_Click();
    void mnuReportPrint_Click();
    void mnuRoundReport_Click();
    void mnuExit_Click();
    void mnuShowHelp_Click();
    void mnuShowAbout_Click();
    void mnuTargets_Click();
    // Turns the option to keep value labels apart on or off, and remembers it.
    void mnuSeparateLabels_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildControls();
    // buildControls' steps, in the order the controls are created, which is the order
    // they paint in where they overlap.
    void buildItemRows(QWidget *client, QStyle *controlStyle);
    void buildTextPanel(QStyle *controlStyle);
    void buildCommandAndPicture(QWidget *client, QStyle *controlStyle);
    void buildLines(QWidget *client);
    // One row of the menu bar's table: a menu, an item of the menu above it, or a
    // separator there.
    struct MenuRow
    {
        enum Kind { Menu, Item, Separator };
        Kind kind = Item;
        const char *name = nullptr; // the object name
        const char *caption = nullptr;
        const char *shortcut = nullptr; // in portable text, "Ctrl+O"
        std::optional<View> only = std::nullopt; // enabled in this view alone; otherwise always
        QAction *Form1::*member = nullptr; // where the item is kept, if it is
        void (Form1::*handler)() = nullptr;
        std::optional<ChartFormat> saves = std::nullopt; // the item saves the chart in this format
        bool checkable = false; // an option the item turns on and off
    };
    static std::span<const MenuRow> menuRows();
    void buildMenus();
    // Each item that belongs to one view enabled in it alone.
    void enableMenus(View view);
    void chainTabOrder();
    void drawBranch();
    void backBranch();
    // A file dialog opened in the folder last chosen for `kind`, which then remembers the
    // chosen file's folder. Empty after a cancel.
    QString chooseFile(FolderKind kind, CommonDialog::FileDialog dialog, const QString &filter,
        const QString &suggested = {});
    // The save dialog for one kind of file, then the bytes `encode` makes written there.
    // `suggested` is the name the dialog opens with.
    // The round's three ends, each as its answer in the round's box names it.
    void saveRoundPdf(const Round &round, const TargetSet &set, const QString &suggested);
    void printRoundReport(const Round &round, const TargetSet &set);
    void saveRoundTable(const Round &round, const TargetSet &set, const QString &suggested);
    // Sets up the dialog that counts the herds as their pages are drawn; what it returns
    // moves it on, keeps the window answering, and stops once キャンセル was pressed.
    static RoundProgress roundProgress(QProgressDialog &dialog, qsizetype herds);
    // Short rounds draw without the progress dialog ever showing.
    static constexpr int kRoundProgressDelayMs = 500;
    void saveAs(FolderKind kind, ChartFormat format, const std::function<QByteArray()> &encode,
        const QString &suggested);
    // The name a save dialog suggests: the title, and graph 1's period for a table's herd.
    QString suggestedName(const QString &suffix) const;
    // The chart saved in `format` through its save dialog.
    void saveChart(ChartFormat format);
    // The page the report items save or print: the inputs and the last data file.
    ReportPage reportPage() const;
    // The printer the report is printed on, the only place it is taken from.

    // Shows `set`'s goals as the targets; each herd-average box that still holds the old
    // set's goal for its item takes the new one.
    void useTargetSet(const TargetSet &set);
    void sayChoiceFileNotRegular();

    void setAccessibleNames();
    // Lets the input view take a data file dropped anywhere on it, the boxes included.
    void acceptFileDrops();
    // The local file a drop carries, when the window can load it now; else empty.
    QString droppableFile(const QMimeData *mime) const;
    bool handleDrop(QDropEvent *event);
    // What a drop loads once it has ended: a herd table opens the chooser, any other
    // file is a data file.
    void dropFile(const QString &path);

    // Notes every edit the user makes in a box a load replaces.
    void watchTyping();
    // True when nothing typed since the last load or save would be lost, or the user
    // agrees to lose it.
    bool typingMayBeReplaced();
    // One herd's period into graph 1 and the one before into graph 2.
    bool loadHerd(const HerdTableHerd &herd, qsizetype period);
    // The herd `by` places on in the table last chosen from, its latest period against
    // the one before, drawn at once; a box at either end.
    void stepHerd(int by);
    // The step items on in the chart view while a table's herd is up.
    void enableStepping();
    void endStepping();

    // The longest text a box takes from a file. A box lays out its whole text whenever
    // it changes, so this is what keeps a load under half a second and a few megabytes
    // (see docs/performance.md); a file with a longer text is refused.
    static constexpr qsizetype kLongestLoadedText = 65536;

    // Return or Enter in a text box: on to the next box, or the draw command after the
    // last one. True when the key was used.
    bool enterPressed(QLineEdit *box);

    // The legend box and the value boxes of one data set.
    struct DataSetBoxes
    {
        QLineEdit *legend;
        const std::array<QLineEdit *, kItemCount> *values;
    };
    DataSetBoxes dataSetBoxes(size_t set) const;

    // Sets the view and Command2's caption, which says which way the button goes.
    void setView(View view);

    // Indexed by item.
    std::array<QLineEdit *, kItemCount> Text1{};
    std::array<QLineEdit *, kItemCount> Text2{};
    std::array<QLineEdit *, kItemCount> Text7{};
    QLineEdit *Text3 = nullptr;
    QLineEdit *Text4 = nullptr;
    QLineEdit *Text8 = nullptr;
    QCheckBox *Check2 = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    QRadioButton *Option3 = nullptr;
    QRadioButton *Option4 = nullptr;
    QPushButton *Command2 = nullptr;
    PictureBox *Picture1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QGroupBox *Frame2 = nullptr;

    // The labels whose captions name other controls to a screen reader, and Label12,
    // shown with graph 2.
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label11 = nullptr;
    QLabel *Label12 = nullptr;
    QLabel *Label13 = nullptr;
    QLabel *Label14 = nullptr;
    QLabel *Label15 = nullptr;

    QFrame *Line1 = nullptr;
    QFrame *Line2 = nullptr;
    QFrame *Line3 = nullptr;
    QFrame *Line4 = nullptr;

    // The items that commands look at themselves.
    QAction *mnuAveOpen = nullptr;
    QAction *mnuPicCopy = nullptr;
    QAction *mnuReportPdf = nullptr;
    QAction *mnuReportPrint = nullptr;
    QAction *mnuTargets = nullptr;
    QAction *mnuPrevHerd = nullptr;
    QAction *mnuNextHerd = nullptr;
    QAction *mnuSeparateLabels = nullptr;
    // Every item and separator, in the order of menuRows().
    QList<QAction *> m_menuActions;

    CommonDialog CommonDialog1{ this };
    // The printer the print command and the preview start from, kept for the run.
    ProgramPrinter Printer;

    QString strIniFile;
    QString strDataFile;
    std::int16_t intFormWidth = 0;
    std::int16_t intFormResize = 0;
    std::int16_t intPictureSize = 0;
    QStringList vntItem;

    RadarChart chart;
    View m_view = View::Input;

    double m_dpi;
    // The data file last loaded or saved, named on the report.
    QString m_lastDataFile;
    // Some box a load replaces was edited since the last load or save.
    bool m_typedSinceLoad = false;
    TargetSet m_targetSet = standardSet();
    // velmorquin.conf that is not a regular file is said once a start.
    bool m_choiceFileNotRegularSaid = false;
    // The herd table the herd on screen came from, and where in it: what Page Down and
    // Page Up step through. Nothing once a data file is loaded or the user types.
    struct HerdSteps
    {
        QList<HerdTableHerd> herds;
        qsizetype at = 0;
    };
    std::optional<HerdSteps> m_steps;
};

} // namespace velmorquin
