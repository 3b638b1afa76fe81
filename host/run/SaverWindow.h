#pragma once

#include <saverkit/host/Canvas.h>

#include <QBackingStore>
#include <QPoint>
#include <QWindow>

#include <memory>
#include <optional>

class X11Presenter;

// A window that shows one view. For a view that draws into its canvas it presents only the
// damaged pixels: on X11 straight from the canvas (X11Presenter), elsewhere through a backing
// store; a view with an OpenGL subview draws on the window itself (see OpenGLWindowContext).
// One view unit is one device pixel.
class SaverWindow : public QWindow {
    Q_OBJECT
public:
    explicit SaverWindow(bool endsOnInput, QWindow* parent = nullptr);
    ~SaverWindow() override;

    QSize deviceSize() const;
    // The canvas shown, or null for a view that draws through OpenGL.
    void setCanvas(saverkit::Canvas* canvas) { canvas_ = canvas; }
    // Copies these canvas rectangles to the screen.
    void present(const std::vector<saverkit::PixelRect>& damage);

signals:
    // The user pressed a key, clicked or moved the mouse (when the window ends on input).
    void userActivity();
    void deviceSizeChanged(QSize size);
    // The window system shows the window (again): it may be drawn on now.
    void exposed();

protected:
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void presentAll();
    bool presentsOnX11();

    bool endsOnInput_;
    saverkit::Canvas* canvas_ = nullptr;
    std::unique_ptr<QBackingStore> backingStore_;
    std::unique_ptr<X11Presenter> x11Presenter_;
    bool triedX11_ = false;
    WId x11Window_ = 0;  // the native window the presenter draws on
    std::optional<QPoint> firstMousePosition_;
};
