/*
 * Holds the fixed table of the eight items and finds an item by screen row or by a column header.
 * The text getters decode a literal from the table and index with at(), so an item out of range
 * throws std::out_of_range. Header lookup reduces the header and the captions to keys by the same
 * steps, then compares the keys.
 */
#include "itemtable.h"

namespace velmorquin {

namespace {

// The entries must stand in item order: the getters go by position, while the searches return the
// index field.
constexpr std::array<ItemInfo, kItemCount> kItems{ {
    { 0, 8, "Label5", "未経産牛初回受精平均月齢：", "[未経産牛初回受精平均月齢]", "15", 0,
        "未経産牛が初めて授精を受けた時の月齢の平均（か月）", true },
    { 1, 1, "Label4", "平均搾乳日数：", "[平均搾乳日数]", "160", 45,
        "搾乳中の経産牛の、分娩日から検定日までの日数の平均（日）", false },
    { 2, 2, "Label3", "平均乾乳日数：", "[平均乾乳日数]", "60", 90,
        "乾乳した経産牛の、乾乳開始から次の分娩までの日数の平均（日）", false },
    { 3, 3, "Label10", "平均分娩間隔：", "[平均分娩間隔]", "380", 135,
        "経産牛の前回分娩から今回分娩までの日数の平均（日）", false },
    { 4, 4, "Label9", "平均初産月齢：", "[平均初産月齢]", "24", 180,
        "初産牛が初めて分娩した時の月齢の平均（か月）", false },
    { 5, 5, "Label8", "平均空胎日数：", "[平均空胎日数]", "100", 225,
        "受胎した経産牛の、分娩から受胎までの日数の平均（日）", false },
    { 6, 6, "Label7", "受胎までに要した平均受精回数：", "[受胎までに要した平均受精回数]", "1.6", 270,
        "受胎した牛1頭が受胎までに受けた授精の回数の平均（回）", false },
    { 7, 7, "Label6", "分娩後初回受精平均日数：", "[分娩後初回受精平均日数]", "80", 315,
        "初回授精を受けた経産牛の、分娩から初回授精までの日数の平均（日）", false },
} };

} // namespace

const std::array<ItemInfo, kItemCount> &itemTable()
{
    return kItems;
}

int itemInRow(int screenRow)
{
    for (const ItemInfo &item : kItems) {
        if (item.screenRow == screenRow)
            return item.index;
    }
    return -1;
}

QString itemCaption(int item)
{
    return QString::fromUtf8(kItems.at(item).caption);
}

QString withoutColon(const QString &caption)
{
    return caption.endsWith(u'：') ? caption.chopped(1) : caption;
}

QString itemHeader(int item)
{
    return QString::fromUtf8(kItems.at(item).header);
}

QString itemTarget(int item)
{
    return QString::fromUtf8(kItems.at(item).target);
}

QString itemMeaning(int item)
{
    return QString::fromUtf8(kItems.at(item).meaning);
}

namespace {

bool isOpening(QChar c)
{
    return c == u'(' || c == u'（';
}

bool isClosing(QChar c)
{
    return c == u')' || c == u'）';
}

// What itemNamedBy compares.
QString nameKey(const QString &name)
{
    QString key;
    key.reserve(name.size());
    for (const QChar c : name) {
        if (!c.isSpace())
            key.append(c);
    }
    // One unit: the text between the last parenthesis and the closing one, not empty.
    if (!key.isEmpty() && isClosing(key.back())) {
        // Starting one before the closing parenthesis, the scan stops at the nearest parenthesis
        // of either kind. In 平均空胎日数(日) it stops at 6, below 7, and the key is cut to six
        // characters. "()", nested parentheses and a name that is nothing but a parenthesis stay
        // whole.
        qsizetype open = key.size() - 2;
        while (open >= 0 && !isOpening(key[open]) && !isClosing(key[open]))
            --open;
        if (open > 0 && open < key.size() - 2 && isOpening(key[open]))
            key.truncate(open);
    }
    // Removed wherever it stands, since one caption has it in the middle: 受胎までに要した平均受精回数.
    key.remove(QStringLiteral("平均"));
    key.replace(QStringLiteral("授精"), QStringLiteral("受精"));
    return key;
}

} // namespace

int itemNamedBy(const QString &header)
{
    const QString key = nameKey(header);
    for (const ItemInfo &item : kItems) {
        const QString caption = withoutColon(QString::fromUtf8(item.caption));
        // The bracketed header must match exactly; an empty key, as from a blank header, names no
        // item.
        if (header == QString::fromUtf8(item.header) || (!key.isEmpty() && key == nameKey(caption)))
            return item.index;
    }
    return -1;
}

QStringList buildItemHeaders()
{
    QStringList headers;
    headers.reserve(kItemCount);
    for (int i = 0; i < kItemCount; ++i)
        headers.append(itemHeader(i));
    return headers;
}

} // namespace velmorquin
