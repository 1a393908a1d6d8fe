#include "systemreason.h"

#include <cerrno>

namespace velmorquin {

// Our own table rather than strerror(): the C library answers in the locale's language,
// which is English on most systems, and every text the program shows is Japanese.
QString systemReason(int errnum)
{
    switch (errnum) {
    case 0:
        return QStringLiteral("原因は分かりません。");
    case ENOENT:
        return QStringLiteral("ファイルまたはフォルダがありません。");
    case EACCES:
    case EPERM:
        return QStringLiteral("アクセスが許可されていません。");
    case EROFS:
        return QStringLiteral("読み取り専用のファイルシステムです。");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("ディスクに空き領域がありません。");
    case EISDIR:
        return QStringLiteral("フォルダです。");
    case ENOTDIR:
        return QStringLiteral("パスの途中にフォルダでないものがあります。");
    case ENAMETOOLONG:
        return QStringLiteral("ファイル名が長すぎます。");
    case ELOOP:
        return QStringLiteral("シンボリックリンクが多すぎます。");
    case EFBIG:
        return QStringLiteral("ファイルが大きすぎます。");
    case EPIPE:
        return QStringLiteral("読み出す側がパイプを閉じました。");
    case EIO:
        return QStringLiteral("入出力エラーが発生しました。");
    default:
        return QStringLiteral("システムエラーが発生しました（エラー番号 %1）。").arg(errnum);
    }
}

} // namespace velmorquin
