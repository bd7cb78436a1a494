/*
 * Draws a push-button-like widget by painting it fresh into an off-screen image on every paint:
 * face colour, a bevel, an optional focus outline, a picture or plain face, an embossed caption
 * with an optional cross, and an optional corner square split into two filled triangles. Each
 * setter stores its value and asks for a repaint; some also recompute the derived bevel colours,
 * the accelerator shortcut or the auto size. Mouse handlers move FState between up and down and
 * emit OnClick only when a single left press that started here is released inside the widget. A
 * right-button context menu is deferred to the release and opened over whatever control is under
 * the mouse then. The caption's font and line breaks come from FitCaption, cached by ShownCaption
 * until the caption, font, area or style changes.
 */
#include "windows/colorbutton.h"

#include <QApplication>
#include <QBitArray>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QShortcut>
#include <algorithm>
#include <vector>

QColor ColorFromTColor(std::uint32_t bgr)
{
    // Red is taken from the low byte, green from the next and blue from the third; higher bits are
    // ignored, e.g. 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

std::uint32_t TColorFromColor(const QColor &color)
{
    const QRgb rgb = color.rgb();
    // Packs the colour back into the same byte order; alpha is dropped, so a round trip keeps only
    // RGB.
    return std::uint32_t(qRed(rgb)) | (std::uint32_t(qGreen(rgb)) << 8) | (std::uint32_t(qBlue(rgb)) << 16);
}

bool IsActiveColor(const QColor &color)
{
    const std::uint32_t c = TColorFromColor(color);
    // Compares packed values, so the alpha of `color` plays no part.
    return c == KeyColors::Active || c == KeyColors::ActiveMarked;
}

bool IsMarkedColor(const QColor &color)
{
    const std::uint32_t c = TColorFromColor(color);
    return c == KeyColors::Marked || c == KeyColors::ActiveMarked;
}

bool IsMoveColor(const QColor &color)
{
    return TColorFromColor(color) == KeyColors::Move;
}

namespace
{

// The accelerator of a caption: the character after a single "&" ("&&" is a literal "&").
QChar AcceleratorOf(const QString &caption)
{
    // The loop stops one short of the end because a trailing "&" has no character to mark.
    // Example: "Save && &Quit" skips the "&&" pair and returns 'Q'; "A&" returns a null QChar.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption[i + 1];
    }
    return {};
}

QColor Shifted(const QColor &c, int delta)
{
    // Each channel is shifted and clamped to 0..255 and the alpha is not carried, e.g.
    // (200,100,30) shifted by 64 gives (255,164,94).
    auto clamp = [delta](int v) { return std::clamp(v + delta, 0, 255); };
    return QColor(clamp(c.red()), clamp(c.green()), clamp(c.blue()));
}

// A 3D frame of `width` rings: top and left edges in `top`, bottom and right in
// `bottom`, the bottom-left and top-right corner pixels in `bottom`.
void Frame3D(QPainter &p, int w, int h, const QColor &top, const QColor &bottom, int width)
{
    for (int i = 0; i < width; ++i) {
        const int l = i, t = i, r = w - 1 - i, b = h - 1 - i;
        // Ring i is inset by i on every side; once the widget is too small for another ring the
        // loop ends instead of drawing inverted rectangles.
        if (r < l || b < t)
            break;
        p.fillRect(QRect(QPoint(l, t), QPoint(l, b)), top);
        // The top row stops one short of the right edge so the top-right pixel is left for the
        // `bottom` colour; a one-pixel-wide ring has no top row beyond the left column.
        if (r > l)
            p.fillRect(QRect(QPoint(l, t), QPoint(r - 1, t)), top);
        p.fillRect(QRect(QPoint(r, t), QPoint(r, b)), bottom);
        // The bottom row is drawn after the left column, so the bottom-left pixel ends up in
        // `bottom`.
        p.fillRect(QRect(QPoint(l, b), QPoint(r, b)), bottom);
    }
}

// A one-pixel line that leaves out its end point, clipped to the image.
void PixelLine(QImage &image, QPoint from, QPoint to, QRgb color)
{
    int x = from.x(), y = from.y();
    // Integer line stepping with dy kept negative; the loop ends on reaching `to` without plotting
    // it, so equal points draw nothing. Off-image points are skipped but the walk goes on, so a
    // line starting outside can still enter the image.
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    while (x != to.x() || y != to.y()) {
        if (image.rect().contains(x, y))
            image.setPixel(x, y, color);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// Fills the 4-connected area around `seed` up to pixels of the border colour.
void FloodFill(QImage &image, QPoint seed, QRgb border, QRgb fill)
{
    const int w = image.width(), h = image.height();
    if (!image.rect().contains(seed))
        return;
    // Both the border and each pixel read have their alpha forced opaque, so only RGB is compared.
    border |= 0xFF000000u;
    // One bit per pixel makes each pixel handled once, so the fill cannot loop even when the fill
    // colour equals the border or the current colour.
    QBitArray seen(w * h);
    // An explicit stack instead of recursion keeps large areas from growing the call stack.
    std::vector<QPoint> stack{seed};
    while (!stack.empty()) {
        const QPoint pt = stack.back();
        stack.pop_back();
        if (pt.x() < 0 || pt.y() < 0 || pt.x() >= w || pt.y() >= h)
            continue;
        const int index = pt.y() * w + pt.x();
        if (seen.testBit(index))
            continue;
        seen.setBit(index);
        // Border pixels are marked seen but neither filled nor expanded, which is what stops the
        // spread.
        if ((image.pixel(pt) | 0xFF000000u) == border)
            continue;
        image.setPixel(pt, fill);
        stack.push_back(pt + QPoint(1, 0));
        stack.push_back(pt + QPoint(-1, 0));
        stack.push_back(pt + QPoint(0, 1));
        stack.push_back(pt + QPoint(0, -1));
    }
}

} // namespace

TColorButton::TColorButton(QWidget *owner) : QWidget(owner)
{
    // The face starts in the palette's button colour and the bevel colours are derived from it at
    // once, since painting reads them directly.
    FColor = palette().color(QPalette::Button);
    DeriveBevelColors();
    resize(75, 25);
    // Mouse tracking lets moves without a button held reach mouseMoveEvent and so OnMouseMove.
    setMouseTracking(true);
    // A graphic control never takes the keyboard focus by itself.
    setFocusPolicy(Qt::NoFocus);
    // paintEvent covers the whole widget with its image, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TColorButton::~TColorButton() = default;

void TColorButton::Loaded()
{
    // Recomputes the state from the enabled flag alone, dropping any pressed state, and rederives
    // the bevel colours.
    FState = isEnabled() ? StateUp : StateDisabled;
    DeriveBevelColors();
    update();
}

void TColorButton::DeriveBevelColors()
{
    FLightColor = Shifted(FColor, 64);
    FDarkColor = Shifted(FColor, -64);
}

void TColorButton::ApplyAutoSize()
{
    // The widget becomes the picture plus one bevel on each side, e.g. a 32x32 picture with bevel
    // 2 gives 36x36; spacing is not added.
    if (!FPicture.isNull() && FStyle.testFlag(bsAutoSize))
        resize(FPicture.width() + 2 * FBevelSize, FPicture.height() + 2 * FBevelSize);
}

void TColorButton::UpdateAccelerator()
{
    // The shortcut is rebuilt from scratch each time, and the old one is deleted first, so at most
    // one exists.
    const QChar key = FStyle.testFlag(bsSpeedKey) ? AcceleratorOf(FCaption) : QChar();
    delete FAccelerator;
    FAccelerator = nullptr;
    if (key.isNull())
        return;
    // QKeySequence::mnemonic reads the same "&" marker from the caption, so the shortcut's key
    // matches what AcceleratorOf found.
    FAccelerator = new QShortcut(QKeySequence::mnemonic(FCaption), this);
    FAccelerator->setContext(Qt::WindowShortcut);
    // Enabled is checked when the key fires, not when the shortcut is made, so disabling needs no
    // rebuild.
    auto fire = [this] {
        if (isEnabled())
            Click();
    };
    connect(FAccelerator, &QShortcut::activated, this, fire);
    // An ambiguous activation, when another shortcut in the window has the same key, still clicks
    // instead of being dropped.
    connect(FAccelerator, &QShortcut::activatedAmbiguously, this, fire);
}

void TColorButton::SetAlignment(TAlignment value)
{
    // Every setter returns early on an unchanged value so that repeated assignment causes no
    // repaint.
    if (value == FAlignment)
        return;
    FAlignment = value;
    update();
}

void TColorButton::SetBevelStyle(TButtonBevel value)
{
    if (value == FBevelStyle)
        return;
    FBevelStyle = value;
    update();
}

void TColorButton::SetBevelSize(int value)
{
    // Clamped to at least 1, so 0 or a negative size becomes 1.
    value = std::max(value, 1);
    if (value == FBevelSize)
        return;
    FBevelSize = value;
    ApplyAutoSize();
    update();
}

void TColorButton::SetColor(const QColor &value)
{
    if (value == FColor)
        return;
    FColor = value;
    DeriveBevelColors();
    update();
}

void TColorButton::SetSpacing(int value)
{
    // Clamped to at least 0.
    value = std::max(value, 0);
    if (value == FSpacing)
        return;
    FSpacing = value;
    update();
}

void TColorButton::SetStyle(TButtonStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    // bsSpeedKey decides whether an accelerator exists and bsAutoSize whether the size follows the
    // picture, so both are reapplied.
    UpdateAccelerator();
    ApplyAutoSize();
    update();
}

void TColorButton::SetFontStyle(TFontStyle value)
{
    if (value == FFontStyle)
        return;
    FFontStyle = value;
    update();
}

void TColorButton::SetPicture(const QPixmap &value)
{
    // No equality check here: every call reapplies the auto size and repaints.
    FPicture = value;
    ApplyAutoSize();
    update();
}

void TColorButton::SetDown(bool value)
{
    // The guard looks only at FDown; if the mouse has changed FState since, setting the same FDown
    // again leaves FState as it is.
    if (value == FDown)
        return;
    FDown = value;
    FState = value ? StateDown : StateUp;
    update();
}

void TColorButton::SetValue(bool value)
{
    // Ignored unless the style is multi-state, and setting the current Value() does nothing.
    if (!FStyle.testFlag(bsMultiState) || value == Value())
        return;
    FState = value ? StateDown : StateUp;
    update();
}

void TColorButton::SetCaption(const QString &value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    UpdateAccelerator();
    update();
}

void TColorButton::SetFontColor(const QColor &value)
{
    if (value == FFontColor)
        return;
    FFontColor = value;
    update();
}

void TColorButton::SetEnableLine(int value)
{
    if (value == FEnableLine)
        return;
    FEnableLine = value;
    // Values above 2 disable the widget; PaintCross draws only for non-zero values, so 1 or 2 give
    // an enabled key with a cross and 3 a disabled one with a cross.
    setEnabled(value <= 2);
    update();
}

void TColorButton::SetColorLine(const QColor &value)
{
    if (value == FColorLine)
        return;
    FColorLine = value;
    update();
}

void TColorButton::SetHeightLine(int value)
{
    if (value == FHeightLine)
        return;
    FHeightLine = value;
    update();
}

void TColorButton::SetDeltaX(int value)
{
    if (value == FDeltaX)
        return;
    FDeltaX = value;
    update();
}

void TColorButton::SetDeltaY(int value)
{
    if (value == FDeltaY)
        return;
    FDeltaY = value;
    update();
}

void TColorButton::SetEnableSquare(bool value)
{
    if (value == FEnableSquare)
        return;
    FEnableSquare = value;
    update();
}

void TColorButton::SetDeltaSX(int value)
{
    if (value == FDeltaSX)
        return;
    FDeltaSX = value;
    update();
}

void TColorButton::SetDeltaSY(int value)
{
    if (value == FDeltaSY)
        return;
    FDeltaSY = value;
    update();
}

void TColorButton::SetColorSt(const QColor &value)
{
    if (value == FColorSt)
        return;
    FColorSt = value;
    update();
}

void TColorButton::SetColorHt(const QColor &value)
{
    if (value == FColorHt)
        return;
    FColorHt = value;
    update();
}

void TColorButton::SetColorSquareText(const QColor &value)
{
    if (value == FColorSquareText)
        return;
    FColorSquareText = value;
    update();
}

void TColorButton::SetSquareText(const QString &value)
{
    if (value == FSquareText)
        return;
    FSquareText = value;
    update();
}

void TColorButton::SetHint(const QString &value)
{
    FHint = value;
    // Both hint setters recompute the tooltip, so the order in which they are called does not
    // matter.
    setToolTip(FShowHint ? FHint : QString());
}

void TColorButton::SetShowHint(bool value)
{
    FShowHint = value;
    setToolTip(FShowHint ? FHint : QString());
}

void TColorButton::Click()
{
    // Emits OnClick directly without changing FState; accelerators and DialogChar come through
    // here.
    emit OnClick(this);
}

bool TColorButton::DialogChar(QChar c)
{
    // Returns true only when it clicked, so the caller can tell whether the character was taken.
    if (!FStyle.testFlag(bsSpeedKey) || !isEnabled())
        return false;
    const QChar key = AcceleratorOf(FCaption);
    // The match ignores case, so 'q' fires a caption marked "&Quit".
    if (key.isNull() || key.toUpper() != c.toUpper())
        return false;
    Click();
    return true;
}

// ---- mouse ----

void TColorButton::LeftPress(QMouseEvent *event, bool doubleClick)
{
    // Signal handlers may delete this widget, so after each emit the guard is checked before any
    // member is touched.
    QPointer<TColorButton> self(this);
    const QPoint pos = event->position().toPoint();
    // A double click does not start a click of its own: only one OnClick per pair.
    FClicked = !doubleClick;
    // On a double click OnDblClick comes before OnMouseDown.
    if (doubleClick)
        emit OnDblClick(this);
    if (!self)
        return;
    emit OnMouseDown(this, Qt::LeftButton, event->buttons(), event->modifiers(), pos);
    if (!self || !isEnabled())
        return;
    // In multi-state style a press on a down key pops it up; every other press puts the key down.
    if (FStyle.testFlag(bsMultiState) && FState == StateDown)
        FState = StateUp;
    else
        FState = StateDown;
    update();
}

void TColorButton::mousePressEvent(QMouseEvent *event)
{
    // Accepted so the press does not travel on to the parent.
    event->accept();
    // Other buttons are dropped entirely.
    if (event->button() == Qt::LeftButton)
        LeftPress(event, false);
}

void TColorButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        LeftPress(event, true);
}

void TColorButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // A right release with a deferred menu opens it at the release point, over whatever control is
    // there now.
    if (event->button() == Qt::RightButton && FContextPending) {
        FContextPending = false;
        OpenContextMenuAt(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    QPointer<TColorButton> self(this);
    const QPoint pos = event->position().toPoint();
    const bool clicked = FClicked;
    // Cleared before any signal, so a later release cannot produce a second click from the same
    // press.
    FClicked = false;
    // Dragging off before release gives no OnClick, but OnMouseUp is still emitted.
    if (clicked && rect().contains(pos)) {
        emit OnClick(this);
        if (!self)
            return;
    }
    emit OnMouseUp(this, Qt::LeftButton, event->buttons(), event->modifiers(), pos);
    if (!self || !isEnabled())
        return;
    // A multi-state key keeps the state its press gave it; any other key pops back up.
    if (!FStyle.testFlag(bsMultiState)) {
        FState = StateUp;
        update();
    }
}

void TColorButton::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint pos = event->position().toPoint();
    // Only a left press holds the mouse on this key. Qt keeps any pressed widget
    // as the receiver, so a move with another button held belongs to the key
    // beside it that is under the cursor.
    if (!event->buttons().testFlag(Qt::LeftButton) && !rect().contains(pos) && parentWidget()) {
        // childAt in parent coordinates finds the sibling under the cursor; a point over nothing
        // or over a widget of another class drops the move.
        auto *other = qobject_cast<TColorButton *>(parentWidget()->childAt(mapToParent(pos)));
        if (!other || other == this)
            return;
        // The position is mapped into the sibling's own coordinates, so its handlers see local
        // points.
        emit other->OnMouseMove(other, event->buttons(), event->modifiers(),
                                other->mapFromParent(mapToParent(pos)));
        return;
    }
    emit OnMouseMove(this, event->buttons(), event->modifiers(), pos);
}

void TColorButton::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // Where the platform asks for the menu on the press, a menu opened now
    // would take the mouse from a right-button move over the keys: it opens
    // at the release, over the control the mouse is on then.
    if (event->reason() == QContextMenuEvent::Mouse && (QGuiApplication::mouseButtons() & Qt::RightButton)) {
        FContextPending = true;
        return;
    }
    // A keyboard-invoked menu gets (-1,-1), which tells handlers there is no mouse point.
    const QPoint pos = event->reason() == QContextMenuEvent::Mouse ? event->pos() : QPoint(-1, -1);
    ShowContextMenu(pos, event->globalPos());
}

void TColorButton::ShowContextMenu(QPoint pos, QPoint globalPos)
{
    QPointer<TColorButton> self(this);
    bool handled = false;
    // A handler can set `handled` to suppress the menu; the popup opens only when FPopupMenu is
    // set.
    emit OnContextPopup(this, pos, &handled);
    if (!self || handled || !FPopupMenu)
        return;
    FPopupMenu->popup(globalPos);
}

void TColorButton::OpenContextMenuAt(QPoint globalPos)
{
    // Nothing under the mouse, for example outside every window of the application, means no menu.
    QWidget *under = QApplication::widgetAt(globalPos);
    if (!under)
        return;
    if (auto *key = qobject_cast<TColorButton *>(under)) {
        key->ShowContextMenu(key->mapFromGlobal(globalPos), globalPos);
        return;
    }
    // Not over a key: the control under the mouse offers its own menu.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, under->mapFromGlobal(globalPos), globalPos);
    // A synthetic mouse-reason event is delivered synchronously, as if the press had happened over
    // that control.
    QCoreApplication::sendEvent(under, &menu);
}

// ---- notifications ----

void TColorButton::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
        // Keeps FState in step with the enabled flag; a disabled key always paints flat with an
        // engraved caption.
        FState = isEnabled() ? StateUp : StateDisabled;
        update();
        break;
    case QEvent::FontChange:
        // The font string is part of the caption cache key, so a repaint is enough to refit the
        // caption.
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void TColorButton::focusInEvent(QFocusEvent *event)
{
    FFocused = true;
    update();
    QWidget::focusInEvent(event);
}

void TColorButton::focusOutEvent(QFocusEvent *event)
{
    FFocused = false;
    update();
    QWidget::focusOutEvent(event);
}

void TColorButton::resizeEvent(QResizeEvent *event)
{
    // The size is part of the caption cache key, so the next paint refits the text to the new
    // area.
    update();
    QWidget::resizeEvent(event);
}

// ---- paint ----

void TColorButton::paintEvent(QPaintEvent *)
{
    const QImage image = PaintImage();
    QPainter p(this);
    p.drawImage(0, 0, image);
}

QImage TColorButton::PaintImage()
{
    // The state is resynced with the enabled flag on every paint in case a change arrived without
    // an EnabledChange.
    if (!isEnabled())
        FState = StateDisabled;
    else if (FState == StateDisabled)
        FState = StateUp;

    // A zero-size widget still gets a 1x1 image instead of a null one.
    const int w = std::max(width(), 1), h = std::max(height(), 1);
    QImage image(w, h, QImage::Format_RGB32);
    {
        QPainter p(&image);
        p.fillRect(0, 0, w, h, FColor);

        if (FBevelStyle != bbNone) {
            // Up with bbRaised or down with bbLowered draws light top-left edges; the other two
            // pairs draw dark ones, so pressing flips the bevel.
            const bool raised = (FState == StateUp && FBevelStyle == bbRaised) ||
                                (FState == StateDown && FBevelStyle == bbLowered);
            Frame3D(p, w, h, raised ? FLightColor : FDarkColor, raised ? FDarkColor : FLightColor,
                    FBevelSize);
        }

        // The face is the area inside the bevel and is invalid when the widget is smaller than two
        // bevels.
        const QRect face(FBevelSize, FBevelSize, w - 2 * FBevelSize, h - 2 * FBevelSize);
        if (FFocused && FStyle.testFlag(bsShowFocus) && isEnabled()) {
            // Inset by spacing minus one, e.g. a face at (2,2) of 71x21 with spacing 4 gives (5,5)
            // of 65x15.
            const QRect focus = face.adjusted(FSpacing - 1, FSpacing - 1, 1 - FSpacing, 1 - FSpacing);
            if (focus.isValid()) {
                QPen pen(Qt::white, 0);
                pen.setDashPattern({1, 1});
                p.setPen(pen);
                // XOR with white inverts the pixels under the dots, so the outline shows on any
                // face colour; normal composition is restored right after.
                p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                // With a zero-width pen drawRect covers one pixel past the right and bottom, so
                // the rectangle is shrunk by one.
                p.drawRect(focus.adjusted(0, 0, -1, -1));
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
        }

        if (!FPicture.isNull()) {
            const int inset = FBevelSize + FSpacing;
            QRect target;
            if (FStyle.testFlag(bsStretch)) {
                target = face;
            } else if (FStyle.testFlag(bsCenter)) {
                target = QRect((w - FPicture.width()) / 2, (h - FPicture.height()) / 2, FPicture.width(),
                               FPicture.height());
            } else {
                // FAlignment is read as a 3x3 grid: %3 picks left, centre or right and /3 picks
                // top, middle or bottom, e.g. 5 is right-middle. Centring uses the whole widget,
                // not the face.
                const int column = FAlignment % 3, row = FAlignment / 3;
                const int x = column == 0   ? inset
                              : column == 1 ? (w - FPicture.width()) / 2
                                            : w - inset - FPicture.width();
                const int y = row == 0   ? inset
                              : row == 1 ? (h - FPicture.height()) / 2
                                         : h - inset - FPicture.height();
                target = QRect(x, y, FPicture.width(), FPicture.height());
            }
            p.drawPixmap(target, FPicture);
        } else if (face.isValid()) {
            p.fillRect(face, FColor);
        }

        // Disabled text is engraved with a light copy one pixel down-right under a dark one;
        // raised and lowered put light and dark copies on opposite diagonals under the font
        // colour.
        if (!FCaption.isEmpty()) {
            if (!isEnabled()) {
                PaintCaption(p, 1, 1, FLightColor);
                PaintCaption(p, 0, 0, FDarkColor);
            } else if (FFontStyle == fnRaised) {
                PaintCaption(p, -1, -1, FLightColor);
                PaintCaption(p, 1, 1, FDarkColor);
                PaintCaption(p, 0, 0, FFontColor);
            } else if (FFontStyle == fnLowered) {
                PaintCaption(p, 1, 1, FLightColor);
                PaintCaption(p, -1, -1, FDarkColor);
                PaintCaption(p, 0, 0, FFontColor);
            } else {
                PaintCaption(p, 0, 0, FFontColor);
            }
        }
    }
    // The square is drawn after the painter above is closed, since PaintSquare reads and writes
    // pixels directly and opens its own painter.
    if (FEnableSquare)
        PaintSquare(image);
    return image;
}

void TColorButton::PaintCross(QPainter &p)
{
    if (FEnableLine == 0)
        return;
    const int w = width(), h = height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // Width is at least one pixel; save and restore keep this pen and render hint from reaching
    // the caption text.
    p.setPen(QPen(FColorLine, std::max(FHeightLine, 1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Two diagonals inset by the deltas, e.g. 75x25 with deltas 5 and 3 gives (5,3)-(70,22) and
    // (70,3)-(5,22).
    p.drawLine(FDeltaX, FDeltaY, w - FDeltaX, h - FDeltaY);
    p.drawLine(w - FDeltaX, FDeltaY, FDeltaX, h - FDeltaY);
    p.restore();
}

void TColorButton::PaintCaption(QPainter &p, int dx, int dy, const QColor &color)
{
    // Each caption pass draws the cross again first, so it lies over earlier shadow passes and
    // under the text.
    PaintCross(p);

    const int h = height();
    const QRect area = CaptionArea();
    const int column = FAlignment % 3, row = FAlignment / 3;

    int flags = column == 0 ? Qt::AlignLeft : column == 1 ? Qt::AlignHCenter : Qt::AlignRight;
    if (FStyle.testFlag(bsMultiLine))
        flags |= Qt::TextWordWrap;
    else
        flags |= Qt::TextSingleLine;
    if (FStyle.testFlag(bsSpeedKey))
        flags |= Qt::TextShowMnemonic;

    // Only whole lines: a caption never shows a line cut in half.
    const TCaptionFit fit = ShownCaption();
    p.setFont(fit.Font);
    const QFontMetrics metrics(fit.Font);
    // The last line needs no leading after it, e.g. 2 lines with spacing 16 and leading 1 are 31
    // pixels tall.
    const int textHeight = int(fit.Lines.size()) * metrics.lineSpacing() - metrics.leading();
    int top = area.top();
    if (row == 1)
        top = (h - FBevelSize - textHeight) / 2;
    else if (row == 2)
        top = area.bottom() + 1 - textHeight;
    // A block taller than the area starts at its top, so it runs off the bottom rather than the
    // top.
    top = std::max(top, area.top());

    p.setPen(color);
    p.setBackgroundMode(Qt::TransparentMode);
    // Lines arrive already broken by ShownCaption, so each is drawn single-line with wrapping
    // removed, keeping horizontal alignment and mnemonic underline.
    const int lineFlags = (flags & ~(Qt::TextWordWrap | Qt::TextSingleLine)) | Qt::TextSingleLine | Qt::AlignTop;
    for (const QString &line : fit.Lines) {
        // dx and dy shift the whole block for the emboss copies.
        p.drawText(QRect(area.left() + dx, top + dy, area.width(), metrics.height()), lineFlags, line);
        top += metrics.lineSpacing();
    }
}

QRect TColorButton::CaptionArea() const
{
    const int inset = FBevelSize + FSpacing;
    // Inset by bevel plus spacing on each side, e.g. 75x25 with bevel 2 and spacing 4 gives (6,6)
    // of 63x13.
    return QRect(inset, inset, width() - 2 * inset, height() - 2 * inset);
}

TColorButton::TCaptionFit TColorButton::ShownCaption() const
{
    const QRect area = CaptionArea();
    // A NUL separates the caption from the font text, and every style bit is included, so any
    // style change refits.
    const QString key = FCaption + QChar(0) + font().toString() + QStringLiteral("|%1x%2|%3")
                                                                     .arg(area.width())
                                                                     .arg(area.height())
                                                                     .arg(int(FStyle));
    if (key != FFitKey) {
        FFit = FitCaption(FCaption, font(), area.size(), FStyle.testFlag(bsMultiLine), FStyle.testFlag(bsSpeedKey));
        FFitKey = key;
    }
    return FFit;
}

namespace
{

// The caption's lines at `width`; wide: how many are wider than it.
QStringList wrapCaption(const QString &caption, const QFont &font, int width, QTextOption::WrapMode mode, int &wide)
{
    QStringList lines;
    wide = 0;
    QTextOption option;
    option.setWrapMode(mode);
    const QFontMetrics metrics(font);
    // Each "\n" starts a paragraph and an empty paragraph keeps a blank line.
    for (const QString &paragraph : caption.split(u'\n')) {
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            QString text = paragraph.mid(line.textStart(), line.textLength());
            // Trailing spaces are trimmed before measuring so a break after a space is not counted
            // as too wide.
            while (text.endsWith(u' '))
                text.chop(1);
            // Under word wrap a single word longer than `width` stays on one line; such lines are
            // counted so the caller can try a smaller font.
            if (metrics.horizontalAdvance(text) > width)
                ++wide;
            lines << text;
        }
        layout.endLayout();
    }
    return lines;
}

int linesThatFit(const QFontMetrics &metrics, int height)
{
    // The last line needs no leading, hence height plus leading; at least one line is allowed,
    // e.g. height 13, spacing 16, leading 1 gives 14/16 = 0, then 1.
    return std::max(1, (height + metrics.leading()) / std::max(metrics.lineSpacing(), 1));
}

} // namespace

TColorButton::TCaptionFit TColorButton::FitCaption(const QString &caption, const QFont &font, const QSize &area,
                                                   bool multiLine, bool mnemonic)
{
    const int width = std::max(area.width(), 1);
    const int elideFlags = mnemonic ? int(Qt::TextShowMnemonic) : 0;
    // A pixel-sized font is turned into points at 0.75 points per pixel so both kinds shrink in
    // the same unit.
    const qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    // Half the size but not below 6 points, and never above the starting size: 9 gives 6, 16 gives
    // 8, 5 stays 5.
    const qreal smallest = std::min(size, std::max<qreal>(6.0, size * 0.5));
    const auto sized = [&font](qreal points) {
        QFont f = font;
        if (font.pointSizeF() > 0)
            f.setPointSizeF(points);
        else
            f.setPixelSize(std::max(1, qRound(points / 0.75)));
        return f;
    };
    QString flat = caption;
    if (!multiLine)
        flat.replace(u'\n', u' ');
    // The key font first, then smaller ones, while the words fit whole.
    for (qreal points = size;; points = std::max(smallest, points - 1.0)) {
        const QFont f = sized(points);
        const QFontMetrics metrics(f);
        int wide = 0;
        const QStringList lines = multiLine ? wrapCaption(flat, f, width, QTextOption::WordWrap, wide)
                                            : QStringList{flat};
        if (!multiLine)
            wide = metrics.horizontalAdvance(flat) > width ? 1 : 0;
        if (wide == 0 && lines.size() <= linesThatFit(metrics, area.height()))
            return {f, lines};
        if (points <= smallest)
            break;
    }
    // Too long even so: the smallest font, broken anywhere, cut with an ellipsis.
    const QFont f = sized(smallest);
    const QFontMetrics metrics(f);
    if (!multiLine)
        return {f, {metrics.elidedText(flat, Qt::ElideRight, width, elideFlags)}};
    int wide = 0;
    QStringList lines = wrapCaption(flat, f, width, QTextOption::WrapAtWordBoundaryOrAnywhere, wide);
    const int fit = linesThatFit(metrics, area.height());
    if (lines.size() > fit) {
        const QString rest = lines.mid(fit - 1).join(u' ');
        lines = lines.mid(0, fit - 1);
        lines << metrics.elidedText(rest, Qt::ElideRight, width, elideFlags);
    }
    return {f, lines};
}

void TColorButton::PaintSquare(QImage &image)
{
    const int sx = FDeltaSX, sy = FDeltaSY;
    // The outline takes the colour of the top-left pixel, and the fills stop only at that colour,
    // so they are bounded only where the lines close an area.
    const QRgb outline = image.pixel(0, 0);

    // These lines outline the lower-right triangle of the corner rectangle, split by its
    // anti-diagonal; the seed sits three pixels inside its right angle.
    PixelLine(image, {sx, sy}, {0, sy}, outline);
    PixelLine(image, {sx, sy}, {sx, 0}, outline);
    PixelLine(image, {sx, 0}, {0, sy}, outline);
    FloodFill(image, {sx - 3, sy - 3}, outline, FColorSt.rgb());

    // The matching upper-left triangle shares the anti-diagonal and is filled from (3,3).
    PixelLine(image, {0, 0}, {sx, 0}, outline);
    PixelLine(image, {0, 0}, {0, sy}, outline);
    PixelLine(image, {0, sy}, {sx, 0}, outline);
    FloodFill(image, {3, 3}, outline, FColorHt.rgb());

    if (FSquareText.isEmpty())
        return;
    QFont letter(QStringLiteral("Times New Roman"));
    letter.setBold(true);
    // Integer sixths of sy times four, turned into pixels at 96 per 72 rounded, e.g. sy 24 gives
    // 16 points and (1536+36)/72 = 21 pixels.
    const int points = (sy / 6) * 4;
    if (points > 0)
        letter.setPixelSize((points * 96 + 36) / 72);
    else
        letter.setPixelSize(std::max(font().pixelSize(), QFontMetrics(font()).height()));
    QPainter p(&image);
    p.setFont(letter);
    const QFontMetrics metrics(letter);
    const int tw = metrics.horizontalAdvance(FSquareText), th = metrics.height();
    // The text is centred on the middle of the corner rectangle.
    const int x = sx / 2 - tw / 2, y = sy / 2 - th / 2;
    p.setPen(FColorSquareText);
    p.setBackgroundMode(Qt::TransparentMode);
    p.drawText(QRect(x, y, tw, th), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FSquareText);
}
