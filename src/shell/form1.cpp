#include "form1.h"

#include "chart/chartfont.h"
#include "chart/messages.h"
#include "charttext.h"
#include "controlstyle.h"
#include "items/palette.h"
#include "layout.h"
#include "numberinput.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>

#include <algorithm>

namespace velmorquin {

namespace {

// The limit applies to typing only. A longer text that a data file brings is kept
// whole, and typing cannot lengthen it; once it is shortened to the limit, the limit
// holds again.
void limitTyping(QLineEdit *box, int limit)
{
    box->setMaxLength(limit);
    // Setting the limit lays the whole text out again, so it is set only when it changes.
    QObject::connect(box, &QLineEdit::textChanged, box, [box, limit](const QString &text) {
        const int wanted = std::max(limit, int(text.size()));
        if (box->maxLength() != wanted)
            box->setMaxLength(wanted);
    });
}

// QLineEdit's own limit, for the boxes that set none of their own.
constexpr int kDefaultTypingLimit = 32767;

using layout::TwipsLine;
using layout::TwipsRect;

// The form's own font: the Japanese system's default for a form, 9 points.
constexpr double kFormFontPoints = 9;
constexpr double kValueFontPoints = 12;
// QLineEdit keeps two pixels between its frame and the text on either side.
constexpr int kValueBoxPadding = 2;

void setTextColor(QWidget *widget, quint32 bgr)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, palette::toQColor(bgr));
    pal.setColor(QPalette::Text, palette::toQColor(bgr));
    widget->setPalette(pal);
}

void setBackground(QWidget *widget, QPalette::ColorRole role, quint32 bgr)
{
    QPalette pal = widget->palette();
    pal.setColor(role, palette::toQColor(bgr));
    widget->setPalette(pal);
}

// Check boxes and option buttons are designed one text line high, less than the
// indicator needs here; they keep their left and top and grow to fit.
QRect fitted(QWidget *widget, const TwipsRect &r, double dpi)
{
    QRect px = layout::toPx(r, dpi);
    px.setHeight(std::max(px.height(), widget->sizeHint().height()));
    return px;
}

// An option button grown to fit stays centred on its designed box, so that its caption,
// drawn in the middle of the button, stands level with the label beside it at the same
// top rather than lower by half the growth. (ControlStyle keeps its indicator whole.)
QRect centredOnDesign(QWidget *widget, const TwipsRect &r, double dpi)
{
    const QRect design = layout::toPx(r, dpi);
    QRect px = fitted(widget, r, dpi);
    px.moveTop(design.top() - (px.height() - design.height()) / 2);
    return px;
}

QLabel *newLabel(QWidget *container, const char *name, const QString &caption, const TwipsRect &r, double dpi)
{
    auto *l = new QLabel(caption, container);
    l->setObjectName(QString::fromLatin1(name));
    l->move(layout::toPx(r, dpi).topLeft());
    l->adjustSize();
    return l;
}

// A box's own typing limit, held as for the legends after a longer loaded text.
QLineEdit *newTextBox(QWidget *container, const QString &name, const TwipsRect &r, double dpi,
    int typingLimit = kDefaultTypingLimit)
{
    auto *t = new QLineEdit(container);
    t->setObjectName(name);
    t->setGeometry(layout::toPx(r, dpi));
    limitTyping(t, typingLimit);
    return t;
}

QGroupBox *newFrame(QWidget *container, const char *name, const TwipsRect &r, double dpi, QStyle *style)
{
    auto *frame = new QGroupBox(container);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setGeometry(layout::toPx(r, dpi));
    frame->setStyle(style);
    return frame;
}

QRadioButton *newOption(QWidget *container, const char *name, const QString &caption, const TwipsRect &r,
    double dpi, QStyle *style)
{
    auto *o = new QRadioButton(caption, container);
    o->setObjectName(QString::fromLatin1(name));
    o->setStyle(style);
    o->setGeometry(centredOnDesign(o, r, dpi));
    return o;
}

} // namespace

QString Form1::drawCaption()
{
    return QStringLiteral("次へ >>");
}

QString Form1::backCaption()
{
    return QStringLiteral("<< 戻る");
}

Form1::Form1(QWidget *parent)
    : QMainWindow(parent)
    , m_dpi(logicalDpiY())
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(programFont(kFormFontPoints, false, m_dpi));
    setBackground(this, QPalette::Window, palette::kWindowBackground);
    setAutoFillBackground(true);

    buildMenus();
    buildControls();
    chainTabOrder();
    setAccessibleNames();
    acceptFileDrops();
    watchTyping();

    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Check2, &QCheckBox::toggled, this, &Form1::Check2_Click);

    setWindowWidthTwips(layout::kClientWidth + layout::kBorderWidth);
}

Form1::~Form1() = default;

// The menu bar, in order: a menu row opens a menu, its items and separators follow.
// Every item is built, named, switched between the views and connected from its row.
std::span<const Form1::MenuRow> Form1::menuRows()
{
    using enum MenuRow::Kind;
    static constexpr MenuRow rows[] = {
        { .kind = Menu, .name = "mnuFile", .caption = "ﾌｧｲﾙ(&F)" },
        { .name = "mnuAveOpen",
            .caption = "牛群平均値を読み込む(&O)",
            .shortcut = "Ctrl+O",
            .only = View::Input,
            .member = &Form1::mnuAveOpen,
            .handler = &Form1::mnuAveOpen_Click },
        { .name = "mnuAveSave",
            .caption = "牛群平均値を保存する(&S)",
            .shortcut = "Ctrl+S",
            .only = View::Input,
            .handler = &Form1::mnuAveSave_Click },
        { .kind = Separator, .name = "mnuSeparator1" },
        { .name = "mnuPicSave",
            .caption = "グラフをbmpファイルとして保存(&V)",
            .only = View::Chart,
            .saves = ChartFormat::Bmp },
        { .name = "mnuPicPrint",
            .caption = "グラフの印刷(&P)",
            .shortcut = "Ctrl+P",
            .only = View::Chart,
            .handler = &Form1::mnuPicPrint_Click },
        { .kind = Separator, .name = "mnuSeparator2" },
        { .name = "mnuPicPng",
            .caption = "グラフをpngファイルとして保存(&G)",
            .only = View::Chart,
            .saves = ChartFormat::Png },
        { .name = "mnuPicSvg",
            .caption = "グラフをsvgファイルとして保存(&E)",
            .only = View::Chart,
            .saves = ChartFormat::Svg },
        { .name = "mnuPicPdf",
            .caption = "グラフをpdfファイルとして保存(&D)",
            .only = View::Chart,
            .saves = ChartFormat::Pdf },
        { .name = "mnuPicPreview",
            .caption = "印刷プレビュー(&R)",
            .only = View::Chart,
            .handler = &Form1::mnuPicPreview_Click },
        { .name = "mnuPicCopy",
            .caption = "グラフをコピー(&C)",
            .shortcut = "Ctrl+C",
            .only = View::Chart,
            .member = &Form1::mnuPicCopy,
            .handler = &Form1::mnuPicCopy_Click },
        { .name = "mnuReportPdf",
            .caption = "レポートをpdfファイルとして保存(&T)",
            .only = View::Chart,
            .member = &Form1::mnuReportPdf,
            .handler = &Form1::mnuReportPdf_Click },
        { .name = "mnuReportPrint",
            .caption = "レポートを印刷(&Y)",
            .only = View::Chart,
            .member = &Form1::mnuReportPrint,
            .handler = &Form1::mnuReportPrint_Click },
        { .kind = Separator, .name = "mnuSeparator3" },
        { .name = "mnuExit", .caption = "終了(&X)", .handler = &Form1::mnuExit_Click },

        // The round's work at the desk.
        { .kind = Menu, .name = "mnuTools", .caption = "ﾂｰﾙ(&T)" },
        { .name = "mnuHerdOpen",
            .caption = "牛群一覧を開く(&L)…",
            .only = View::Input,
            .handler = &Form1::mnuHerdOpen_Click },
        // The chart view only, and only while a herd table's herd is up (enableStepping).
        { .name = "mnuPrevHerd",
            .caption = "前の牧場(&B)",
            .shortcut = "PgUp",
            .only = View::Chart,
            .member = &Form1::mnuPrevHerd,
            .handler = &Form1::mnuPrevHerd_Click },
        { .name = "mnuNextHerd",
            .caption = "次の牧場(&N)",
            .shortcut = "PgDown",
            .only = View::Chart,
            .member = &Form1::mnuNextHerd,
            .handler = &Form1::mnuNextHerd_Click },
        { .kind = Separator, .name = "mnuSeparator4" },
        // Either view: the round's report does not depend on the chart drawn.
        { .name = "mnuRoundReport",
            .caption = "牛群一覧からレポート(&M)…",
            .handler = &Form1::mnuRoundReport_Click },
        { .kind = Separator, .name = "mnuSeparator5" },
        { .name = "mnuTargets",
            .caption = "目標値の設定(&K)…",
            .only = View::Input,
            .member = &Form1::mnuTargets,
            .handler = &Form1::mnuTargets_Click },
        // Between drawings only, so that the chart shown, saved and printed is one.
        { .name = "mnuSeparateLabels",
            .caption = "数値ラベルを重ならないように配置(&W)",
            .only = View::Input,
            .member = &Form1::mnuSeparateLabels,
            .handler = &Form1::mnuSeparateLabels_Click,
            .checkable = true },

        { .kind = Menu, .name = "mnuHelp", .caption = "ﾍﾙﾌﾟ(&H)" },
        { .name = "mnuShowHelp", .caption = "ヘルプ(&C)", .handler = &Form1::mnuShowHelp_Click },
        { .name = "mnuShowAbout", .caption = "ﾊﾞｰｼﾞｮﾝ情報(&A)", .handler = &Form1::mnuShowAbout_Click },
    };
    // A chart format without its save item (or with two) does not compile.
    constexpr auto savesEveryFormatOnce = [] {
        for (int f = 0; f < kChartFormatCount; ++f) {
            int items = 0;
            for (const MenuRow &row : rows)
                items += row.saves && chartFormatIndex(*row.saves) == f ? 1 : 0;
            if (items != 1)
                return false;
        }
        return true;
    };
    static_assert(savesEveryFormatOnce(), "one save item in the menus for every chart format");
    return rows;
}

QString Form1::saveActionName(ChartFormat format)
{
    for (const MenuRow &row : menuRows()) {
        if (row.saves == format)
            return QString::fromLatin1(row.name);
    }
    return QString();
}

void Form1::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));

    QMenu *menu = nullptr;
    for (const MenuRow &row : menuRows()) {
        const QString name = QString::fromLatin1(row.name);
        if (row.kind == MenuRow::Menu) {
            menu = bar->addMenu(QString::fromUtf8(row.caption));
            menu->setObjectName(name);
            continue;
        }
        QAction *action = row.kind == MenuRow::Separator ? menu->addSeparator()
                                                         : menu->addAction(QString::fromUtf8(row.caption));
        action->setObjectName(name);
        action->setCheckable(row.checkable);
        m_menuActions.append(action);
        if (row.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
        if (row.member)
            this->*row.member = action;
        if (row.handler)
            connect(action, &QAction::triggered, this, row.handler);
        if (const std::optional<ChartFormat> format = row.saves)
            connect(action, &QAction::triggered, this, [this, format] { saveChart(*format); });
    }
}

void Form1::enableMenus(View view)
{
    qsizetype next = 0;
    for (const MenuRow &row : menuRows()) {
        if (row.kind == MenuRow::Menu)
            continue;
        QAction *action = m_menuActions[next++];
        if (row.only)
            action->setEnabled(*row.only == view);
    }
}

void Form1::buildControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    // Exact colours for the button and the frames, and captions level with the labels.
    // On the style the rest of the window has, not the platform's default one.
    auto *controlStyle = new ControlStyle(QStyleFactory::create(style()->name()));
    controlStyle->setParent(this);

    buildItemRows(client, controlStyle);
    buildTextPanel(controlStyle);
    buildCommandAndPicture(client, controlStyle);
    buildLines(client);

    setInputs(startupInputs());
    Text2[itemInRow(1)]->setFocus();
}

// Frame1 with its two column labels and, for every item, its caption, its target and
// a value box for each data set.
void Form1::buildItemRows(QWidget *client, QStyle *controlStyle)
{
    using namespace layout;
    const double dpi = m_dpi;
    Frame1 = newFrame(client, "Frame1", kFrame1, dpi, controlStyle);

    Label1 = newLabel(Frame1, "Label1", QStringLiteral("目標数値"), kLabel1, dpi);
    setTextColor(Label1, palette::kGreen);
    Label2 = newLabel(Frame1, "Label2", QStringLiteral("牛群平均値"), kLabel2, dpi);

    const QFont valueFont = programFont(kValueFontPoints, false, dpi);
    for (int i = 0; i < kItemCount; ++i) {
        const ItemInfo &item = itemTable()[i];
        const int top = rowTop(item.screenRow);
        const RowLabel &size = kRowLabels[item.screenRow - 1];
        QLabel *caption = newLabel(Frame1, item.label, itemCaption(i), { kItemLabelLeft, top, 0, 0 }, dpi);
        caption->setToolTip(itemMeaning(i));
        if (size.wraps) {
            caption->setWordWrap(true);
            caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            caption->setGeometry(toPx({ kItemLabelLeft, top, size.width, size.height }, dpi));
        }

        const auto valueBox = [&](const char *array, int left, quint32 color) {
            QLineEdit *box = newTextBox(Frame1, QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(i),
                { left, top, kValueBoxWidth, kValueBoxHeight }, dpi);
            box->setFont(valueFont);
            box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The box was sized for narrower digits than this face has; giving back the
            // line edit's inner padding keeps a three-digit target whole.
            box->setTextMargins(-kValueBoxPadding, 0, -kValueBoxPadding, 0);
            setTextColor(box, color);
            return box;
        };
        Text1[i] = valueBox("Text1", kText1Left, palette::kGreen);
        Text1[i]->setText(itemTarget(i));
        Text1[i]->setReadOnly(true);
        // The targets never change, so Tab passes them by; a click still selects.
        Text1[i]->setFocusPolicy(Qt::ClickFocus);
        Text2[i] = valueBox("Text2", kText2Left, kDataSetStyles[0].color);
        Text7[i] = valueBox("Text7", kText7Left, kDataSetStyles[1].color);
        Text7[i]->hide();
        acceptNumberInput(Text2[i]);
        acceptNumberInput(Text7[i]);
    }
}

// Frame2 with Check2, the title and the legends, then the two option groups.
void Form1::buildTextPanel(QStyle *controlStyle)
{
    using namespace layout;
    const double dpi = m_dpi;
    Frame2 = newFrame(Frame1, "Frame2", kFrame2, dpi, controlStyle);

    // Created after Frame2 so that it paints over the frame's top edge it overlaps.
    Check2 = new QCheckBox(QStringLiteral("グラフを2本描く"), Frame1);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setGeometry(fitted(Check2, kCheck2, dpi));

    Label15 = newLabel(Frame2, "Label15", QStringLiteral("タイトル："), kLabel15, dpi);
    Text8 = newTextBox(Frame2, QStringLiteral("Text8"), kText8, dpi);
    Label11 = newLabel(Frame2, "Label11", QStringLiteral("グラフ1の説明："), kLabel11, dpi);
    setTextColor(Label11, kDataSetStyles[0].color);
    Text3 = newTextBox(Frame2, QStringLiteral("Text3"), kText3, dpi, kLegendMaxLength);
    Label12 = newLabel(Frame2, "Label12", QStringLiteral("グラフ2の説明："), kLabel12, dpi);
    setTextColor(Label12, kDataSetStyles[1].color);
    Label12->hide();
    Text4 = newTextBox(Frame2, QStringLiteral("Text4"), kText4, dpi, kLegendMaxLength);
    Text4->hide();

    // The two option groups: a borderless frame, its label, then "show" and "hide".
    struct OptionGroup
    {
        const char *frame;
        const TwipsRect &place;
        const char *labelName;
        const char *caption;
        QLabel *&label;
        const char *showName;
        QRadioButton *&show;
        const char *hideName;
        QRadioButton *&hide;
    };
    const OptionGroup groups[] = {
        { "Frame3", kFrame3, "Label13", "数値ラベル：", Label13, "Option1", Option1, "Option2", Option2 },
        { "Frame4", kFrame4, "Label14", "項目ラベル：", Label14, "Option3", Option3, "Option4", Option4 },
    };
    for (const OptionGroup &g : groups) {
        auto *frame = new QWidget(Frame2);
        frame->setObjectName(QString::fromLatin1(g.frame));
        frame->setGeometry(toPx(g.place, dpi));
        g.label = newLabel(frame, g.labelName, QString::fromUtf8(g.caption), kOptionLabel, dpi);
        g.show = newOption(frame, g.showName, QStringLiteral("表示"), kOptionShow, dpi, controlStyle);
        g.hide = newOption(frame, g.hideName, QStringLiteral("非表示"), kOptionHide, dpi, controlStyle);
    }
}

void Form1::buildCommandAndPicture(QWidget *client, QStyle *controlStyle)
{
    using namespace layout;
    const double dpi = m_dpi;
    Command2 = new QPushButton(client);
    setView(View::Input);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(toPx(kCommand2, dpi));
    Command2->setToolTip(QStringLiteral("グラフを描画する"));
    setBackground(Command2, QPalette::Button, palette::kButtonBackground);
    Command2->setStyle(controlStyle);

    Picture1 = new PictureBox(dpi, client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(toPx(kPicture1, dpi));
    Picture1->setFont(programFont(kValueFontPoints, true, dpi));
}

// The sunken separators: a dark line with a light one beside it, under the menu and
// left of the picture.
void Form1::buildLines(QWidget *client)
{
    using namespace layout;
    const auto line = [&](const char *name, QPalette::ColorRole colour, const TwipsLine &l) {
        auto *f = new QFrame(client);
        f->setObjectName(QString::fromLatin1(name));
        f->setFrameShape(QFrame::NoFrame);
        QPalette pal = f->palette();
        pal.setColor(QPalette::Window, palette().color(colour));
        f->setPalette(pal);
        f->setAutoFillBackground(true);
        f->setGeometry(lineToPx(l, m_dpi));
        return f;
    };
    Line1 = line("Line1", QPalette::Dark, kLine1);
    Line2 = line("Line2", QPalette::Light, kLine2);
    Line3 = line("Line3", QPalette::Dark, kLine3);
    Line4 = line("Line4", QPalette::Light, kLine4);
}

void Form1::chainTabOrder()
{
    QList<QWidget *> chain;
    for (int row = 1; row <= kItemCount; ++row)
        chain.append(Text2[itemInRow(row)]);
    for (int row = 1; row <= kItemCount; ++row)
        chain.append(Text7[itemInRow(row)]);
    chain << Check2 << Text8 << Text3 << Text4 << Option1 << Option2 << Option3 << Option4 << Command2;
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

int Form1::windowWidthTwips() const
{
    return int(std::lround(pxToTwips(width(), m_dpi))) + layout::kBorderWidth;
}

void Form1::setWindowWidthTwips(int width)
{
    const int client = twipsToPx(width - layout::kBorderWidth, m_dpi);
    const int height = menuBar()->sizeHint().height() + twipsToPx(layout::kClientHeight, m_dpi);
    setFixedSize(client, height);
}

void Form1::startupLayout()
{
    intFormWidth = layout::kInputViewWidth;
    intFormResize = std::int16_t(windowWidthTwips());
    intPictureSize = std::int16_t(Picture1->widthTwips());
    setWindowWidthTwips(intFormWidth);

    TwipsLine line1 = layout::kLine1;
    TwipsLine line2 = layout::kLine2;
    line1.x2 = intFormResize;
    line2.x2 = intFormResize;
    Line1->setGeometry(layout::lineToPx(line1, m_dpi));
    Line2->setGeometry(layout::lineToPx(line2, m_dpi));

    TwipsLine line3 = layout::kLine3;
    TwipsLine line4 = layout::kLine4;
    line3.y2 = layout::kCommand2.top + layout::kCommand2.height;
    line4.y2 = line3.y2;
    Line3->setGeometry(layout::lineToPx(line3, m_dpi));
    Line4->setGeometry(layout::lineToPx(line4, m_dpi));

    Picture1->setSizeTwips(intPictureSize, intPictureSize);
}

ChartInputs Form1::chartInputs() const
{
    ChartInputs inputs = ChartInputs::of(this->inputs(), m_targetSet);
    inputs.itemHeaders = vntItem;
    inputs.separateLabels = separateLabels();
    return inputs;
}

void Form1::setView(View view)
{
    m_view = view;
    Command2->setText(view == View::Input ? drawCaption() : backCaption());
    enableMenus(view);
    enableStepping();
    // A screen reader reads what the button does now; the tooltip stays as it is.
    Command2->setAccessibleDescription(
        view == View::Input ? QStringLiteral("グラフを描画する") : QStringLiteral("入力画面に戻る"));
}

void Form1::Command2_Click()
{
    // The caption mirrors the view, so this is the caption's own decision.
    if (m_view == View::Input)
        drawBranch();
    else
        backBranch();
}

void Form1::drawBranch()
{
    // The boxes do not change while the chart is drawn: read them once.
    const ChartInputs inputs = chartInputs();
    if (const auto missing = firstMissingValue(inputs)) {
        showMessage(this, missingValueMessage());
        // Straight to the box to fix, its text selected so that typing replaces it.
        QLineEdit *box = (*dataSetBoxes(missing->set).values)[size_t(missing->item)];
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        return;
    }

    Frame1->setEnabled(false);
    Frame2->setEnabled(false);
    setWindowWidthTwips(intFormResize);
    setView(View::Chart);

    chart.DrawChart(Picture1->surface(), inputs,
        [this](const QString &text) { showMessage(this, text, DialogBackend::Icon::Exclamation); });
    Picture1->setAccessibleDescription(chartDescription(inputs));

    // The panel just disabled may have held the focus (Enter in its last box draws):
    // the button that goes back keeps the keyboard going.
    Command2->setFocus(Qt::OtherFocusReason);
}

void Form1::backBranch()
{
    Frame1->setEnabled(true);
    Frame2->setEnabled(true);
    setWindowWidthTwips(intFormWidth);
    setView(View::Input);
    Picture1->clear();
    Picture1->setAccessibleDescription(QString());
    Text2[itemInRow(1)]->setFocus();
}

void Form1::Check2_Click()
{
    const bool on = Check2->isChecked();
    for (int i = 0; i < kItemCount; ++i) {
        if (on && Text7[i]->text().isEmpty())
            Text7[i]->setText(Text1[i]->text());
        Text7[i]->setVisible(on);
    }
    Label12->setVisible(on);
    Text4->setVisible(on);
}

} // namespace velmorquin
