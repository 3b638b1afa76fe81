#include "PreviewArea.h"

#include <QPainter>

#include <cmath>

PreviewArea::PreviewArea(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(320, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QRect PreviewArea::inside() const
{
    // Before the window is laid out, the area has its smallest size.
    const QRect area(QPoint(), size().expandedTo(minimumSize()));
    return area.adjusted(frameWidth, frameWidth, -frameWidth, -frameWidth);
}

QSize PreviewArea::pictureSize() const
{
    const qreal ratio = devicePixelRatioF();
    return QSize(int(std::lround(inside().width() * ratio)), int(std::lround(inside().height() * ratio)));
}

void PreviewArea::setPicture(QImage picture)
{
    picture_ = std::move(picture);
    update();
}

void PreviewArea::resizeEvent(QResizeEvent*)
{
    emit pictureSizeChanged(pictureSize());
}

void PreviewArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The frame: a dark bezel around the screen, visible on light and dark themes alike.
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    painter.fillRect(rect().adjusted(1, 1, -1, -1), palette().color(QPalette::Shadow));
    painter.fillRect(inside(), Qt::black);
    if (picture_.isNull())
        return;
    // A picture of the inside's size lands pixel for pixel; one of another size (while a new
    // preview is being made after a resize) is scaled into it.
    QImage shown = picture_;
    shown.setDevicePixelRatio(devicePixelRatioF());
    if (picture_.size() == pictureSize()) {
        painter.drawImage(inside().topLeft(), shown);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(inside(), picture_);
}
