/*
 * Builds the main toolbar from one ordered table: a zero id adds a separator, the two combo ids
 * add their combo widgets, and every other id gets an action whose icon is painted in code and
 * whose trigger calls the runner with that id. Each non-separator action stores its id as data,
 * which ButtonAction searches in toolbar order. The mode combo is filled for the first generation
 * at the end of construction, and ResetModeCombo refills it when the generation changes.
 */
#include "CToolBarMain.h"

#include <QAction>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <cmath>

#include "CIPComboBox.h"
#include "CSelectModeComboBox.h"
#include "CommandPrompts.h"
#include "ShellIds.h"

namespace qrex {
namespace {

// One table row: a command id and the text used as action text and object name; id 0 with null
// text marks a separator.
struct ButtonDef {
    qrplat::UINT id;
    const char* text;
};

// A function-local static, so the table is built once on first use and shared by the constructor
// and ButtonOrder.
const std::vector<ButtonDef>& Buttons() {
    static const std::vector<ButtonDef> kButtons = {
        {ID_IP_COMBO, "IP"},
        {ID_MODE_COMBO, "Mode"},
        {0, nullptr},
        {ID_GRAPH_3D, "3D Mode"},
        {ID_GRAPH_2D, "2D Mode"},
        {ID_GRAPH_ZOOM, "Zoom Mode"},
        {ID_GRAPH_MARKER, "Marker Mode"},
        {ID_GRAPH_BAND_POWER, "Band Power Mode"},
        {ID_SPECTRUM_UNDO, "Undo"},
        {0, nullptr},
        {ID_VIEW_SPECTRUM, "Spectrum"},
        {ID_VIEW_POWER, "Power"},
        {ID_VIEW_GPS, "GPS"},
        {ID_VIEW_IQ, "IQ"},
        {ID_VIEW_GOOGLE_MAP, "Google Map"},
        {ID_VIEW_BAIDU_MAP, "Baidu Map"},
        {ID_TILE_HORIZONTAL, "Horizontal"},
        {0, nullptr},
        {ID_AUTO_RANGE, "Auto Range"},
        {0, nullptr},
        {ID_SIMULTANEOUS, "Simultaneous"},
        {ID_AGC, "AGC"},
    };
    return kButtons;
}

// Mode combo items per generation, three for the first and six for the second, so the same index
// names a different mode in each list.
const QStringList& ModeItems(bool secondGeneration) {
    static const QStringList kFirst = {QStringLiteral("Capture"), QStringLiteral("Play"), QStringLiteral("Full Band")};
    static const QStringList kSecond = {QStringLiteral("Capture (HF Normal)"), QStringLiteral("Capture (HF Low Noise)"),
                                        QStringLiteral("Capture (LF Normal)"), QStringLiteral("Capture (LF AM)"),
                                        QStringLiteral("FullBand (HF Normal)"), QStringLiteral("Play")};
    return secondGeneration ? kSecond : kFirst;
}

// --- button faces, drawn here on a 24 x 24 grid

const QColor kInk(0x20, 0x3A, 0x5C);
const QColor kTrace(0x0E, 0x7A, 0xE8);
const QColor kWarm(0xE8, 0x7A, 0x0E);

// Builds a peak curve with one point per unit of x from x0 to x1 inclusive: a Gaussian of height
// peak centred on the midpoint and rising upward from base (smaller y), plus a 1.2 ripple wherever
// the integer part of x is a multiple of 3. For Trace(2, 22, 20, 12) the centre is 12, so x = 12
// gives u = 0 and y = 20 - 12 - 1.2 = 6.8, while x = 2 gives u of about -4.5, an exponential near
// 0 and y = 20.
QPainterPath Trace(double x0, double x1, double base, double peak) {
    QPainterPath path;
    for (double x = x0; x <= x1; x += 1) {
        const double u = (x - (x0 + x1) / 2) / 2.2;
        const double y = base - peak * std::exp(-u * u) - ((static_cast<int>(x) % 3) == 0 ? 1.2 : 0);
        // The first point starts the path; the exact double comparison holds because x begins
        // equal to x0.
        if (x == x0) {
            path.moveTo(x, y);
        } else {
            path.lineTo(x, y);
        }
    }
    return path;
}

// Draws bold text centred in the whole 24 x 24 face; the font and pen stay set on the painter
// afterwards.
void DrawText(QPainter& p, const QString& text, int pixelSize, const QColor& color) {
    QFont font = p.font();
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, text);
}

// Paints the face for one command id on the 24 x 24 grid; an id without a case leaves the face
// transparent.
void DrawFace(QPainter& p, qrplat::UINT id) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const QPen ink(kInk, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QPen trace(kTrace, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (id) {
        case ID_GRAPH_3D:
            DrawText(p, QStringLiteral("3D"), 11, kInk);
            break;
        case ID_GRAPH_2D:
            DrawText(p, QStringLiteral("2D"), 11, kInk);
            break;
        case ID_GRAPH_ZOOM:
            // Lens of radius 6 centred at (10, 10); the handle starts at (14.5, 14.5), about 6.4
            // from the centre, just outside the rim.
            p.setPen(QPen(kInk, 2));
            p.drawEllipse(QPointF(10, 10), 6, 6);
            p.drawLine(QPointF(14.5, 14.5), QPointF(21, 21));
            break;
        case ID_GRAPH_MARKER:
            p.setPen(trace);
            p.drawPath(Trace(2, 22, 20, 12));
            p.setPen(Qt::NoPen);
            p.setBrush(kWarm);
            p.drawPolygon(QPolygonF({QPointF(12, 7), QPointF(8, 1), QPointF(16, 1)}));
            break;
        case ID_GRAPH_BAND_POWER:
            p.setPen(Qt::NoPen);
            // The trace colour at alpha 70 shades the band from x = 7 to x = 17, which the two
            // warm lines below then edge.
            p.setBrush(QColor(kTrace.red(), kTrace.green(), kTrace.blue(), 70));
            p.drawRect(QRectF(7, 3, 10, 18));
            p.setPen(trace);
            p.setBrush(Qt::NoBrush);
            p.drawPath(Trace(2, 22, 20, 12));
            p.setPen(QPen(kWarm, 1.4));
            p.drawLine(QPointF(7, 3), QPointF(7, 21));
            p.drawLine(QPointF(17, 3), QPointF(17, 21));
            break;
        case ID_SPECTRUM_UNDO: {
            p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
            QPainterPath arc;
            arc.moveTo(6, 10);
            arc.cubicTo(10, 4, 21, 6, 19, 15);
            arc.cubicTo(18, 19, 13, 20, 10, 19);
            p.drawPath(arc);
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            p.drawPolygon(QPolygonF({QPointF(3, 6), QPointF(10, 7), QPointF(5, 13)}));
            break;
        }
        case ID_VIEW_SPECTRUM:
            p.setPen(QPen(kInk, 1));
            p.drawRect(QRectF(2.5, 2.5, 19, 19));
            p.setPen(trace);
            p.drawPath(Trace(4, 20, 19, 13));
            break;
        case ID_VIEW_POWER:
            p.setPen(QPen(kInk, 1));
            p.drawRect(QRectF(2.5, 2.5, 19, 19));
            p.setPen(QPen(kWarm, 1.6));
            p.drawPolyline(QPolygonF({QPointF(4, 16), QPointF(8, 12), QPointF(11, 14), QPointF(15, 7),
                                      QPointF(18, 10), QPointF(20, 6)}));
            break;
        case ID_VIEW_GPS: {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xC0, 0x30, 0x30));
            QPainterPath pin;
            pin.moveTo(12, 22);
            pin.cubicTo(4, 12, 4, 3, 12, 3);
            pin.cubicTo(20, 3, 20, 12, 12, 22);
            p.drawPath(pin);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(12, 9.5), 3, 3);
            break;
        }
        case ID_VIEW_IQ:
            p.setPen(QPen(kInk, 1));
            p.drawLine(QPointF(12, 2), QPointF(12, 22));
            p.drawLine(QPointF(2, 12), QPointF(22, 12));
            p.setPen(Qt::NoPen);
            p.setBrush(kTrace);
            for (const QPointF& c : {QPointF(7, 7), QPointF(17, 7), QPointF(7, 17), QPointF(17, 17)}) {
                p.drawEllipse(c, 2.2, 2.2);
            }
            break;
        case ID_VIEW_GOOGLE_MAP:
        case ID_VIEW_BAIDU_MAP: {
            // Both map buttons share the folded-map outline and differ only in the colour of the
            // two fold lines.
            const QColor land = id == ID_VIEW_GOOGLE_MAP ? QColor(0x3C, 0x9A, 0x50) : QColor(0x3C, 0x6C, 0xC8);
            p.setPen(QPen(kInk, 1));
            p.setBrush(QColor(0xE8, 0xF0, 0xF8));
            p.drawPolygon(QPolygonF({QPointF(2, 5), QPointF(8, 3), QPointF(16, 5), QPointF(22, 3), QPointF(22, 19),
                                     QPointF(16, 21), QPointF(8, 19), QPointF(2, 21)}));
            p.setPen(QPen(land, 1.8));
            p.drawLine(QPointF(8, 3), QPointF(8, 19));
            p.drawLine(QPointF(16, 5), QPointF(16, 21));
            break;
        }
        case ID_TILE_HORIZONTAL:
            p.setPen(QPen(kInk, 1.2));
            p.setBrush(QColor(0xDD, 0xE6, 0xF0));
            p.drawRect(QRectF(3, 3, 18, 8));
            p.drawRect(QRectF(3, 13, 18, 8));
            break;
        case ID_AUTO_RANGE:
            p.setPen(QPen(kInk, 1.8, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(12, 3), QPointF(12, 21));
            p.setPen(Qt::NoPen);
            p.setBrush(kWarm);
            p.drawPolygon(QPolygonF({QPointF(12, 1), QPointF(7, 8), QPointF(17, 8)}));
            p.drawPolygon(QPolygonF({QPointF(12, 23), QPointF(7, 16), QPointF(17, 16)}));
            break;
        case ID_SIMULTANEOUS:
            p.setPen(trace);
            // Two offset peaks: the first centred at x = 10, the second at x = 14 and drawn lower
            // on the grid.
            p.drawPath(Trace(2, 18, 16, 10));
            p.setPen(QPen(kWarm, 1.6));
            p.drawPath(Trace(6, 22, 21, 10));
            break;
        case ID_AGC:
            DrawText(p, QStringLiteral("AGC"), 9, kInk);
            break;
        default:
            break;
    }
}

// The pixmap is kImageSize square, matching the 24-unit grid, and starts transparent so only the
// drawn strokes show.
QIcon MakeIcon(qrplat::UINT id) {
    QPixmap face(CToolBarMain::kImageSize, CToolBarMain::kImageSize);
    face.fill(Qt::transparent);
    QPainter p(&face);
    DrawFace(p, id);
    return QIcon(face);
}

}  // namespace

CToolBarMain::CToolBarMain(const QString& title, qrplat::WndHandle mainWnd, CommandRunner run, QWidget* parent)
    : QToolBar(title, parent) {
    setIconSize(QSize(kImageSize, kImageSize));
    // Table order is toolbar order, and ButtonOrder returns the same sequence.
    for (const ButtonDef& def : Buttons()) {
        if (def.id == 0) {
            addSeparator();
            continue;
        }
        QAction* action = nullptr;
        // The combos are children of the toolbar and kept for IPCombo and ModeCombo; they post
        // their own commands rather than going through run.
        if (def.id == ID_IP_COMBO) {
            m_pIPCombo = new CIPComboBox(def.id, mainWnd, this);
            action = addWidget(m_pIPCombo);
        } else if (def.id == ID_MODE_COMBO) {
            m_pModeCombo = new CSelectModeComboBox(def.id, mainWnd, this);
            action = addWidget(m_pModeCombo);
        } else {
            action = addAction(MakeIcon(def.id), QString::fromLatin1(def.text));
            ApplyCommandPrompt(action, def.id);
            // The id is copied into the lambda so each action keeps its own value; run is captured
            // by value too.
            const qrplat::UINT id = def.id;
            connect(action, &QAction::triggered, this, [run, id] { run(id); });
            // Every button gets the same fixed size, kButtonSize, around its 24-pixel icon.
            if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action))) {
                button->setFixedSize(kButtonSize, kButtonSize);
            }
        }
        // The id stored as data is the key ButtonAction matches; the object name comes from the
        // table text.
        action->setData(def.id);
        action->setObjectName(QString::fromLatin1(def.text));
    }
    // Must follow the loop: it dereferences m_pModeCombo, which exists only after the table's mode
    // row has been processed.
    ResetModeCombo(false);
}

const std::vector<qrplat::UINT>& CToolBarMain::ButtonOrder() {
    // Built once from the table with separators kept as 0, so positions line up with the toolbar
    // layout.
    static const std::vector<qrplat::UINT> kOrder = [] {
        std::vector<qrplat::UINT> order;
        for (const ButtonDef& def : Buttons()) order.push_back(def.id);
        return order;
    }();
    return kOrder;
}

void CToolBarMain::ResetModeCombo(bool secondGeneration) {
    // Clearing leaves no current item, so index 0 is set explicitly after the refill.
    m_pModeCombo->clear();
    m_pModeCombo->addItems(ModeItems(secondGeneration));
    m_pModeCombo->setCurrentIndex(0);
}

QAction* CToolBarMain::ButtonAction(qrplat::UINT id) const {
    // Returns the first action in toolbar order carrying the id, or null when none does;
    // separators are skipped, so asking for 0 yields null.
    for (QAction* action : actions()) {
        if (!action->isSeparator() && action->data().toUInt() == id) return action;
    }
    return nullptr;
}

// All non-separator actions in toolbar order, the two combo widget actions included.
std::vector<QAction*> CToolBarMain::ButtonActions() const {
    std::vector<QAction*> out;
    for (QAction* action : actions()) {
        if (!action->isSeparator()) out.push_back(action);
    }
    return out;
}

}  // namespace qrex
