/*
 * Keeps the latest picture and repaints it on black whenever it changes; a null picture leaves the
 * area black.
 */
#include "PreviewArea.h"

#include <QPainter>

PreviewArea::PreviewArea(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(320, 200);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PreviewArea::setPicture(QImage picture)
{
    picture_ = std::move(picture);
    update();
}

void PreviewArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (picture_.isNull())
        return;
    // A 320x200 picture in a 640x480 area becomes 640x400, with 40 black rows above and below.
    QSize scaled = picture_.size().scaled(size(), Qt::KeepAspectRatio);
    QRect target(QPoint(), scaled);
    target.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture_);
}
