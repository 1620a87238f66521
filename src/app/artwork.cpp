// The pictures the calculator draws for itself: the start-up title card and the icon.
#include "app/artwork.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#ifndef CALVORIN_VERSION
#define CALVORIN_VERSION "1.0.0"
#endif

namespace {

// The colours of the card, from the sixteen of the old display palette.
const QColor dark_red(128, 0, 0);
const QColor frame_white(255, 255, 255);
const QColor ink(0, 0, 0);

QFont card_font(const char* family, int pixel_size, bool bold)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    font.setStyleHint(QFont::Serif);
    return font;
}

}  // namespace

QImage splash_picture()
{
    QImage picture(splash_width, splash_height, QImage::Format_RGB32);
    picture.fill(frame_white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The white frame, a black rule inside it, the dark red field.
    const QRect field = picture.rect().adjusted(16, 16, -16, -16);
    p.fillRect(field, dark_red);
    p.setPen(QPen(ink, 3));
    p.drawRect(field.adjusted(1, 1, -2, -2));
    p.setPen(QPen(ink, 1));
    p.drawRect(field.adjusted(10, 10, -11, -11));

    // The name, underlined by a rule of its own width.
    const QFont title = card_font("Liberation Serif", 96, true);
    p.setFont(title);
    p.setPen(ink);
    const QFontMetrics tm(title);
    const QString name = QStringLiteral("CALVORIN");
    const int name_width = tm.horizontalAdvance(name);
    const int name_x = (splash_width - name_width) / 2;
    const int baseline = 150;
    p.drawText(name_x, baseline, name);
    p.fillRect(QRect(name_x, baseline + 16, name_width, 7), ink);

    const QFont subtitle = card_font("Liberation Serif", 40, false);
    p.setFont(subtitle);
    const QString words = QStringLiteral("Fixed Income Calculator");
    const int words_width = QFontMetrics(subtitle).horizontalAdvance(words);
    p.drawText((splash_width - words_width) / 2, 248, words);

    // Black on the dark red as the rest of the card, but bold and large enough to read.
    QFont small = card_font("Liberation Serif", 20, true);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    p.setFont(small);
    const QString version = QStringLiteral("Version " CALVORIN_VERSION);
    const int version_width = QFontMetrics(small).horizontalAdvance(version);
    p.drawText(field.right() - 22 - version_width, field.bottom() - 22, version);
    return picture;
}

QImage icon_picture(int size)
{
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // A small title card: white frame, dark red field, a black C with its underline.
    const qreal frame = qMax<qreal>(1.0, size / 14.0);
    const QRectF outer(0.5, 0.5, size - 1.0, size - 1.0);
    p.setPen(QPen(ink, qMax<qreal>(1.0, size / 32.0)));
    p.setBrush(frame_white);
    p.drawRoundedRect(outer, size / 8.0, size / 8.0);
    const QRectF field = outer.adjusted(frame, frame, -frame, -frame);
    p.setPen(Qt::NoPen);
    p.setBrush(dark_red);
    p.drawRoundedRect(field, size / 12.0, size / 12.0);

    QFont letter = card_font("Liberation Serif", qRound(size * 0.72), true);
    p.setFont(letter);
    p.setPen(ink);
    const QRectF letter_box(field.left(), field.top() - size * 0.06, field.width(),
                            field.height());
    p.drawText(letter_box, Qt::AlignCenter, QStringLiteral("C"));
    const qreal rule = qMax<qreal>(1.0, size / 16.0);
    p.fillRect(QRectF(field.left() + field.width() * 0.24, field.bottom() - field.height() * 0.2,
                      field.width() * 0.52, rule),
               ink);
    return picture;
}

QIcon app_icon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(icon_picture(size)));
    return icon;
}
