#pragma once

#include "files/herdtable.h"
#include "items/targetset.h"

#include <QList>
#include <QString>
#include <QStringList>

// A small round whose figures are worked out by hand in test_round.cpp: six herds over
// three years, and a set of goals with levels on every item.
namespace velmorquin {

// Goal, intervention level and lower limit by item, written out here so that the
// expected figures below follow from this page alone. Items 2 and 4 have lower limits;
// items 1 and 2 are better near their goals, the others lower.
inline TargetSet levelSet()
{
    TargetSet set;
    set.name = QStringLiteral("巡回用");
    const char *rows[kItemCount][3]
        = { { "15", "", "" }, { "160", "180", "" }, { "60", "70", "40" }, { "380", "440", "" },
              { "24", "26", "22" }, { "100", "160", "" }, { "1.6", "2.0", "" }, { "80", "100", "" } };
    for (int i = 0; i < kItemCount; ++i) {
        set.items[size_t(i)]
            = { QString::fromUtf8(rows[i][0]), QString::fromUtf8(rows[i][1]), QString::fromUtf8(rows[i][2]),
                  i == 1 || i == 2 ? ItemDirection::NearerIsBetter : ItemDirection::LowerIsBetter };
    }
    return set;
}

// `values` by item, 0 to 7, separated by commas; an empty cell stays empty.
inline HerdTableRow row(const QString &herd, const QString &period, const QString &values)
{
    HerdTableRow r;
    r.herd = herd;
    r.period = period;
    const QStringList cells = values.split(u',');
    for (int i = 0; i < kItemCount; ++i)
        r.values[size_t(i)] = cells.value(i);
    return r;
}

inline HerdTableHerd herd(const QString &name, const QStringList &periodValues, int firstYear = 2024)
{
    HerdTableHerd h{ name, {}, {} };
    for (int k = 0; k < periodValues.size(); ++k)
        h.periods.append(row(name, QString::number(firstYear + k), periodValues[k]));
    return h;
}

// Six herds, 2024 to 2026, not in the cover's order. Against levelSet() the latest
// period gives (worked out by hand, item by item):
//   さくら   marks 4: 450 > 440, 21 < 22, 210 beyond twice 100, 2.1 > 2.0
//   かわせ   marks 2: 190 > 180, 38 < 40; item 0 empty
//   たかはし marks 2: 72 > 70, 105 > 100
//   牧場2    marks 2: 445 > 440, 2.05 > 2.0; item 0 at 0
//   牧場10   marks 2: 27 > 26, 165 > 160; item 0 at 0 the year before
//   あおば   no mark
inline QList<HerdTableHerd> sixHerds()
{
    return {
        herd(QStringLiteral("あおば"),
            { QStringLiteral("15,158,58,400,26,95,1.6,68"), QStringLiteral("16,155,58,400,26,95,1.6,68"),
                QStringLiteral("15,150,60,400,24,90,1.5,70") }),
        herd(QStringLiteral("牧場10"),
            { QStringLiteral("16,165,50,420,25,160,1.9,100"), QStringLiteral("0,165,50,420,25,160,1.9,100"),
                QStringLiteral("17,170,50,420,27,165,1.9,95") }),
        herd(QStringLiteral("たかはし"),
            { QStringLiteral("14,160,48,390,24,100,1.6,100"), QStringLiteral("14,160,48,390,24,100,1.6,100"),
                QStringLiteral("14,160,72,390,24,100,1.6,105") }),
        herd(QStringLiteral("牧場2"),
            { QStringLiteral("15,170,55,450,23,115,2.1,80"), QStringLiteral("15,170,55,450,23,115,2.1,80"),
                QStringLiteral("0,165,55,445,23,110,2.05,80") }),
        herd(QStringLiteral("さくら"),
            { QStringLiteral("16,165,70,430,23,150,2.0,90"), QStringLiteral("16,165,70,430,23,150,2.0,90"),
                QStringLiteral("16,170,65,450,21,210,2.1,90") }),
        herd(QStringLiteral("かわせ"),
            { QStringLiteral("14,180,45,390,22,120,1.7,90"), QStringLiteral("15,180,45,390,22,120,1.7,90"),
                QStringLiteral(",190,38,380,25,120,1.8,85") }),
    };
}

// The same herds as a herd table's rows, herd by herd.
inline QList<HerdTableRow> sixHerdRows()
{
    QList<HerdTableRow> rows;
    for (const HerdTableHerd &h : sixHerds())
        rows += h.periods;
    return rows;
}

// A herd of a set's own items: each period's cells separated by commas, in the set's order.
inline HerdTableHerd ownHerd(const QString &name, const QStringList &periodValues, int firstYear = 2025)
{
    HerdTableHerd h{ name, {}, {} };
    for (int k = 0; k < periodValues.size(); ++k) {
        HerdTableRow r;
        r.herd = name;
        r.period = QString::number(firstYear + k);
        const QStringList cells = periodValues[k].split(u',');
        r.ownValues.assign(cells.begin(), cells.end());
        h.periods.append(r);
    }
    return h;
}

// Three herds of rates, rateSet()'s items in its order; test_round.cpp works out their
// round's table by hand: さくら 6 marks in her one period 2026, かわせ 2 and worse on 5
// items, あおば none and better on all 7.
inline QList<HerdTableHerd> threeRateHerds()
{
    return {
        ownHerd(QStringLiteral("あおば"),
            { QStringLiteral("18,60,40,45,12,120,80"), QStringLiteral("22,65,45,50,8,110,70") }),
        ownHerd(QStringLiteral("さくら"), { QStringLiteral("0,35,20,30,25,170,105") }, 2026),
        ownHerd(QStringLiteral("かわせ"),
            { QStringLiteral("20,70,50,55,10,115,75"), QStringLiteral("16,70,24,28,10,130,90") }),
    };
}

} // namespace velmorquin
