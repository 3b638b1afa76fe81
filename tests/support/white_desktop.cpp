// A white full-screen window on every screen, the "desktop" of a compositor whose own is not
// plain: what the saver must hide and what comes back when it ends. Runs until it is killed.
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>

#include <memory>
#include <vector>

namespace {

class WhiteWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::white); }
};

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::vector<std::unique_ptr<WhiteWindow>> windows;
    for (QScreen* screen : QGuiApplication::screens()) {
        auto& window = windows.emplace_back(std::make_unique<WhiteWindow>());
        window->setTitle("desktop");
        window->setScreen(screen);
        window->setGeometry(screen->geometry());
        window->showFullScreen();
    }
    return app.exec();
}
