/*
 * Shows a canvas on a window and reports the input that should end the run. Damage goes through
 * the X11 presenter where one can be made, otherwise through a backing store that is created at
 * the first full presentation. Exposure presents the whole canvas, which makes up for damage
 * skipped while the window was hidden.
 */
#include "SaverWindow.h"

#include "X11Presenter.h"

#include <QCursor>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <X11/Xlib.h>

#include <cmath>

using namespace saverkit;

namespace {

// Windows get a motion event when they appear under the pointer; only a movement away from
// where the pointer was when the window appeared counts.
constexpr int mouseSlack = 8;

// Rounds outwards so that the region covers every damaged pixel: at ratio 2, x 3 and width 4 give
// left 1 and right 4.
QRect logicalRect(const PixelRect& r, qreal ratio)
{
    const int left = int(std::floor(r.x / ratio)), top = int(std::floor(r.y / ratio));
    const int right = int(std::ceil((r.x + r.width) / ratio)), bottom = int(std::ceil((r.y + r.height) / ratio));
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace

SaverWindow::SaverWindow(bool endsOnInput, QWindow* parent) : QWindow(parent), endsOnInput_(endsOnInput)
{
    if (endsOnInput_)
        setCursor(Qt::BlankCursor);
}

SaverWindow::~SaverWindow() = default;

QSize SaverWindow::deviceSize() const
{
    return size() * devicePixelRatio();
}

void SaverWindow::present(const std::vector<PixelRect>& damage)
{
    if (!canvas_ || damage.empty() || !isExposed() || surfaceType() != RasterSurface)
        return;
    if (presentsOnX11()) {
        x11Presenter_->present(*canvas_, damage);
        return;
    }
    // presentAll makes the store and calls back here with the whole canvas, so the recursion is
    // one level deep.
    if (!backingStore_) {
        presentAll();
        return;
    }
    const qreal ratio = devicePixelRatio();
    QRegion region;
    for (const PixelRect& r : damage)
        region += logicalRect(r, ratio);
    backingStore_->beginPaint(region);
    {
        // The painter must end before endPaint, hence the block.
        QPainter painter(backingStore_->paintDevice());
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The store is painted in logical units; this scale puts one canvas pixel on one device
        // pixel.
        painter.scale(1 / ratio, 1 / ratio);
        // Wraps the canvas memory without copying it.
        const QImage picture(reinterpret_cast<const uchar*>(canvas_->row(0)), canvas_->width(), canvas_->height(),
                             canvas_->stride(), QImage::Format_RGB32);
        for (const PixelRect& r : damage)
            painter.drawImage(QPoint(r.x, r.y), picture, QRect(r.x, r.y, r.width, r.height));
    }
    backingStore_->endPaint();
    backingStore_->flush(region);
}

// The toolkit's backing store waits on the server before every paint and copies twice; on X11
// the canvas goes to the window directly.
bool SaverWindow::presentsOnX11()
{
    // The toolkit may make the native window anew (on another screen): present to that one.
    if (triedX11_ && x11Presenter_ && x11Window_ != winId()) {
        x11Presenter_.reset();
        triedX11_ = false;
    }
    // One attempt per presenter: a failure is remembered, so other platforms do not try again
    // every frame.
    if (!triedX11_) {
        triedX11_ = true;
        x11Window_ = winId();
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 && x11->display())
            x11Presenter_ = X11Presenter::create(DisplayString(x11->display()), x11Window_);
    }
    return x11Presenter_ != nullptr;
}

void SaverWindow::presentAll()
{
    if (!canvas_ || !isExposed() || surfaceType() != RasterSurface)
        return;
    if (presentsOnX11()) {
        x11Presenter_->present(*canvas_, {PixelRect{0, 0, canvas_->width(), canvas_->height()}});
        return;
    }
    if (!backingStore_)
        backingStore_ = std::make_unique<QBackingStore>(this);
    backingStore_->resize(size());
    present({PixelRect{0, 0, canvas_->width(), canvas_->height()}});
}

void SaverWindow::exposeEvent(QExposeEvent*)
{
    // Taken at the first exposure and then kept, so slow movements add up against the same point.
    if (endsOnInput_ && !firstMousePosition_ && isExposed())
        firstMousePosition_ = QCursor::pos(screen());
    presentAll();
    if (isExposed())
        emit exposed();
}

void SaverWindow::resizeEvent(QResizeEvent*)
{
    if (backingStore_)
        backingStore_->resize(size());
    emit deviceSizeChanged(deviceSize());
}

void SaverWindow::keyPressEvent(QKeyEvent*)
{
    if (endsOnInput_)
        emit userActivity();
}

void SaverWindow::mousePressEvent(QMouseEvent*)
{
    if (endsOnInput_)
        emit userActivity();
}

void SaverWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!endsOnInput_)
        return;
    // With the pointer first at (100,100), a move to (104,104) has length 8 and is ignored;
    // (105,104) has length 9 and counts.
    const QPoint position = event->globalPosition().toPoint();
    if (!firstMousePosition_)
        firstMousePosition_ = position;
    else if ((position - *firstMousePosition_).manhattanLength() > mouseSlack)
        emit userActivity();
}

void SaverWindow::wheelEvent(QWheelEvent*)
{
    if (endsOnInput_)
        emit userActivity();
}
