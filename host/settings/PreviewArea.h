#pragma once

#include <QImage>
#include <QWidget>

// Shows the preview's picture as a small screen: in a visible frame, pixel for pixel in the
// device pixels of the frame's inside, which is the size the preview is made at.
class PreviewArea : public QWidget {
    Q_OBJECT
public:
    explicit PreviewArea(QWidget* parent = nullptr);
    void setPicture(QImage picture);
    const QImage& picture() const { return picture_; }
    // The size of the inside of the frame, in device pixels: the picture size that shows
    // without scaling.
    QSize pictureSize() const;

    static constexpr int frameWidth = 2;

signals:
    // The inside of the frame now has room for a picture of another size.
    void pictureSizeChanged(QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect inside() const;

    QImage picture_;
};
