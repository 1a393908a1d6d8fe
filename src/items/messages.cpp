/*
 * Puts the wording of the target levels and of the target rules in one place, so that callers
 * choose a sentence by calling a function and pass in what varies. The sentences with a gap have a
 * single %1 filled by one arg() call, so a percent sign inside an item's or a set's name is not
 * expanded again.
 */
#include "items/messages.h"

namespace velmorquin {

QString goalWord()
{
    return QStringLiteral("目標");
}

QString interventionWord()
{
    return QStringLiteral("要注意");
}

QString lowerWord()
{
    return QStringLiteral("下限");
}

// Also the answer to a goal that cannot be read as a number, because itemProblem reads such a text
// as 0.
QString goalNotPositiveMessage(const QString &item)
{
    return QStringLiteral("「%1」の目標は0より大きい数にしてください。").arg(item);
}

QString interventionNotNumberMessage(const QString &item)
{
    return QStringLiteral("「%1」の要注意水準が数として読めません。").arg(item);
}

QString interventionNotAboveMessage(const QString &item)
{
    return QStringLiteral("「%1」の要注意水準は目標より大きい値にしてください。").arg(item);
}

QString interventionNotBelowMessage(const QString &item)
{
    return QStringLiteral("「%1」は高いほど良い項目なので、要注意水準は目標より小さい値にしてください。")
        .arg(item);
}

QString lowerOnHigherMessage(const QString &item)
{
    return QStringLiteral("「%1」は高いほど良い項目なので下限は決められません。").arg(item);
}

QString lowerNotNumberMessage(const QString &item)
{
    return QStringLiteral("「%1」の下限が数として読めません。").arg(item);
}

QString lowerNotBelowMessage(const QString &item)
{
    return QStringLiteral("「%1」の下限は目標より小さい値にしてください。").arg(item);
}

QString goalTooLargeMessage(const QString &item)
{
    return QStringLiteral("「%1」の目標は大きすぎて扱えません。").arg(item);
}

QString interventionTooLargeMessage(const QString &item)
{
    return QStringLiteral("「%1」の要注意水準は大きすぎて扱えません。").arg(item);
}

QString lowerTooLargeMessage(const QString &item)
{
    return QStringLiteral("「%1」の下限は大きすぎて扱えません。").arg(item);
}

QString setNameEmptyMessage()
{
    return QStringLiteral("目標セットの名前を入力してください。");
}

// The limit is in code points, as userSetNameProblem counts them, so a surrogate pair is one
// character.
QString setNameTooLongMessage(qsizetype longest)
{
    return QStringLiteral("目標セットの名前は%1文字以内にしてください。").arg(longest);
}

// The limit is for the whole file name, suffix included, so the name itself has fewer bytes.
QString setNameTooManyBytesMessage(qsizetype longestBytes)
{
    return QStringLiteral("目標セットの名前が長すぎます（ファイル名が %1 バイトを超えます）。")
        .arg(longestBytes);
}

QString setNameSlashMessage()
{
    return QStringLiteral("目標セットの名前に「/」は使えません。");
}

QString setNameControlMessage()
{
    return QStringLiteral("目標セットの名前に制御文字は使えません。");
}

QString setNameUnwritableMessage()
{
    return QStringLiteral("目標セットの名前に使えない文字があります。");
}

QString setNameDotMessage()
{
    return QStringLiteral("目標セットの名前を「.」で始めることはできません。");
}

QString setNameBuiltInMessage(const QString &name)
{
    return QStringLiteral("「%1」は組み込みの目標セットの名前のため使えません。").arg(name);
}

} // namespace velmorquin
