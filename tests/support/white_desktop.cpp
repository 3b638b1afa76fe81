// A white full-screen window, the "desktop" of a compositor that draws none of its own: what the
// saver must hide and what comes back when it ends. Runs until it is killed.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

namespace {

class WhiteWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::white); }
};

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    WhiteWindow window;
    window.setTitle("desktop");
    window.showFullScreen();
    return app.exec();
}
