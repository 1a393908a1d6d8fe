// The yardstick for a headless export: a Qt program that starts the offscreen platform,
// draws one line of Japanese text into an image (which loads the fonts, as any chart
// must) and ends. With --no-text it only starts the platform and ends.

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstring>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--no-text") == 0)
        return 0;
    QImage image(472, 472, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font;
    font.setFamilies({ QStringLiteral("IPAPGothic") });
    font.setPixelSize(16);
    painter.setFont(font);
    painter.drawText(20, 40, QStringLiteral("年間管理情報 160"));
    return 0;
}
