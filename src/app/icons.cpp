/*
 * Draws the program's icons in code. Each glyph has a small routine that draws in a 32-unit
 * square, and Draw picks the routine for a Glyph. MakeIcon runs Draw on four transparent pixmaps
 * of 16, 24, 32 and 48 pixels, scaling the painter so the same coordinates fill each one, and
 * collects them in one QIcon. Only the App glyph comes from an image, an SVG resource; the others
 * are paths, lines and ellipses in a few shared colours.
 */
#include "app/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSvgRenderer>

namespace marvolt {

namespace {

// Colours used by more than one glyph.
const QColor kBlue(0x2f, 0x5f, 0xa8);
const QColor kRed(0xc0, 0x30, 0x30);
const QColor kGreen(0x2e, 0x8b, 0x3a);

// The program's own design, the one installed into the icon theme, so the tray shows what the
// desktop's menus show.
void DrawProgram(QPainter& p) {
    // The design is rendered into the 32-unit square, and the painter's scale then stretches it
    // over the whole pixmap.
    QSvgRenderer design(QStringLiteral(":/marvolt-scanner.svg"));
    design.render(&p, QRectF(0, 0, 32, 32));
}

// A car seen from the side, in a 32-unit square.
void DrawCar(QPainter& p, const QColor& body) {
    // Body and roof form one closed outline, so a single fill and border cover the whole car; the
    // windows and wheels are painted over it.
    QPainterPath shape;
    shape.moveTo(3, 21);
    shape.lineTo(3, 16);
    shape.lineTo(8, 15);
    shape.lineTo(12, 9);
    shape.lineTo(22, 9);
    shape.lineTo(26, 15);
    shape.lineTo(29, 16);
    shape.lineTo(29, 21);
    shape.closeSubpath();
    p.setPen(QPen(body.darker(150), 1.2));
    p.setBrush(body);
    p.drawPath(shape);
    p.setBrush(QColor(0xd5, 0xe4, 0xf2));
    p.drawRect(QRectF(13, 11, 4, 4));
    p.drawRect(QRectF(18.5, 11, 4, 4));
    p.setBrush(QColor(0x33, 0x33, 0x33));
    // The wheel centres sit half a unit below the body's bottom edge at 21, so the wheels stick
    // out beneath it.
    p.drawEllipse(QPointF(9, 21.5), 3.2, 3.2);
    p.drawEllipse(QPointF(23, 21.5), 3.2, 3.2);
}

void DrawPlus(QPainter& p, const QColor& colour) {
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 6), QPointF(16, 26));
    p.drawLine(QPointF(6, 16), QPointF(26, 16));
}

// The cross is the two diagonals of the given box, so the caller sets its size and place.
void DrawCross(QPainter& p, const QColor& colour, const QRectF& box) {
    p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
}

void DrawPencil(QPainter& p) {
    QPainterPath pencil;
    pencil.moveTo(6, 26);
    pencil.lineTo(8, 19);
    pencil.lineTo(22, 5);
    pencil.lineTo(27, 10);
    pencil.lineTo(13, 24);
    pencil.closeSubpath();
    p.setPen(QPen(QColor(0x6b, 0x4a, 0x10), 1.2));
    p.setBrush(QColor(0xf0, 0xb8, 0x30));
    p.drawPath(pencil);
}

void DrawCheck(QPainter& p) {
    p.setPen(QPen(kGreen, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(6, 17), QPointF(13, 24), QPointF(26, 8)}));
}

void DrawGear(QPainter& p) {
    p.setPen(QPen(kBlue.darker(130), 1));
    p.setBrush(kBlue);
    // Each tooth is the same rectangle, 5 units wide, reaching from 14 to 8 units above the centre
    // and turned by tooth times 45 degrees. save and restore undo the translation and rotation, so
    // each tooth starts from the unturned square.
    for (int tooth = 0; tooth < 8; ++tooth) {
        p.save();
        p.translate(16, 16);
        p.rotate(tooth * 45.0);
        p.drawRect(QRectF(-2.5, -14, 5, 6));
        p.restore();
    }
    // The body's radius of 10 reaches past the inner ends of the teeth at 8, so teeth and body
    // join; the small white circle then makes the hole.
    p.drawEllipse(QPointF(16, 16), 10, 10);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 4, 4);
}

void DrawInfo(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(16, 16), 13, 13);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 9.5), 2.3, 2.3);
    p.drawRoundedRect(QRectF(14, 13.5, 4, 11), 1, 1);
}

void DrawBubble(QPainter& p) {
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(3, 5, 26, 17), 4, 4);
    QPainterPath tail;
    tail.moveTo(8, 21);
    tail.lineTo(7, 28);
    tail.lineTo(15, 21);
    tail.closeSubpath();
    p.setPen(QPen(kGreen.darker(140), 1.2));
    p.setBrush(kGreen);
    // Uniting the two paths gives one outline, so no border line is drawn where the tail meets the
    // bubble.
    p.drawPath(bubble.united(tail));
    p.setPen(QPen(Qt::white, 2));
    // Three white dots at x 10, 16 and 22 across the middle of the bubble.
    for (const qreal x : {10.0, 16.0, 22.0}) {
        p.drawPoint(QPointF(x, 13.5));
    }
}

void DrawBalloon(QPainter& p) {
    p.setPen(QPen(QColor(0x80, 0x80, 0x40), 1.2));
    p.setBrush(QColor(0xff, 0xf4, 0xb0));
    p.drawRoundedRect(QRectF(3, 4, 26, 16), 3, 3);
    p.setBrush(kBlue);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(10, 24, 12, 5));
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.5));
    p.drawLine(QPointF(7, 10), QPointF(25, 10));
    p.drawLine(QPointF(7, 14), QPointF(20, 14));
}

void DrawEnvelope(QPainter& p) {
    p.setPen(QPen(kBlue.darker(130), 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3, 8, 26, 17));
    p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(16, 18), QPointF(29, 8)}));
}

void DrawSpeaker(QPainter& p) {
    QPainterPath speaker;
    speaker.moveTo(4, 12);
    speaker.lineTo(10, 12);
    speaker.lineTo(17, 6);
    speaker.lineTo(17, 26);
    speaker.lineTo(10, 20);
    speaker.lineTo(4, 20);
    speaker.closeSubpath();
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1.2));
    p.setBrush(QColor(0x66, 0x66, 0x66));
    p.drawPath(speaker);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt takes arc angles in sixteenths of a degree. Each arc starts at -50 degrees and spans 100,
    // so both open to the right of the speaker, the second one wider.
    p.drawArc(QRectF(14, 10, 8, 12), -50 * 16, 100 * 16);
    p.drawArc(QRectF(13, 6, 14, 20), -50 * 16, 100 * 16);
}

// A sheet with table lines and an arrow leaving it.
void DrawSheetOut(QPainter& p) {
    p.setPen(QPen(kBlue.darker(130), 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 3, 17, 24));
    p.setPen(QPen(QColor(0x88, 0x88, 0x88), 1));
    // Three horizontal lines and one vertical line give the table's rows and column.
    for (const qreal y : {9.0, 14.0, 19.0}) {
        p.drawLine(QPointF(7, y), QPointF(18, y));
    }
    p.drawLine(QPointF(12, 7), QPointF(12, 23));
    p.setPen(QPen(kGreen, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(16, 22), QPointF(28, 22));
    p.drawPolyline(QPolygonF({QPointF(24, 18), QPointF(28, 22), QPointF(24, 26)}));
}

// Every Glyph value has a case. RemoveCar is the only glyph drawn by two routines: a grey car,
// then a small red cross in its top right corner.
void Draw(QPainter& p, Glyph glyph) {
    switch (glyph) {
        case Glyph::App:
            DrawProgram(p);
            break;
        case Glyph::Add:
            DrawPlus(p, kGreen);
            break;
        case Glyph::Edit:
            DrawPencil(p);
            break;
        case Glyph::Delete:
            // Delete's cross spans 18 units and False's spans 14; both are centred on 16.
            DrawCross(p, kRed, QRectF(7, 7, 18, 18));
            break;
        case Glyph::Configuration:
            DrawGear(p);
            break;
        case Glyph::About:
            DrawInfo(p);
            break;
        case Glyph::RemoveCar:
            DrawCar(p, QColor(0x99, 0x99, 0x99));
            DrawCross(p, kRed, QRectF(17, 3, 12, 12));
            break;
        case Glyph::ExportCards:
            DrawSheetOut(p);
            break;
        case Glyph::Sms:
            DrawBubble(p);
            break;
        case Glyph::TrayHint:
            DrawBalloon(p);
            break;
        case Glyph::Email:
            DrawEnvelope(p);
            break;
        case Glyph::Sound:
            DrawSpeaker(p);
            break;
        case Glyph::True:
            DrawCheck(p);
            break;
        case Glyph::False:
            DrawCross(p, kRed, QRectF(9, 9, 14, 14));
            break;
    }
}

}  // namespace

QIcon MakeIcon(Glyph glyph) {
    QIcon icon;
    // Example: at 24 pixels the scale is 0.75, so the gear's centre at 16 lands on pixel 12.
    for (const int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        // A new QPixmap's contents are undefined, so it is cleared to transparent before drawing.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 32.0, size / 32.0);
        Draw(painter, glyph);
        // Ends the painting, so the drawing is complete before the icon takes the pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace marvolt
