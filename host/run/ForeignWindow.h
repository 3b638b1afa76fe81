#pragma once

#include <QObject>
#include <QSize>

#include <functional>

class QSocketNotifier;
struct _XDisplay;

// A window of another client, handed to us by id (a screen locker's). Watched on a connection
// of our own, so that its resizes and its destruction reach us whatever Qt does with it.
class ForeignWindow : public QObject {
    Q_OBJECT
public:
    // Throws UsageError when there is no display or no such window. Needs no application
    // object, so a bad id is reported before Qt starts.
    explicit ForeignWindow(unsigned long windowId);
    ~ForeignWindow() override;

    // Starts reporting resized() and gone(); needs the application object.
    void startWatching();

    unsigned long id() const { return id_; }
    QSize size() const { return size_; }  // in device pixels

signals:
    void resized(QSize size);
    void gone();

private:
    void readEvents();

    unsigned long id_;
    QSize size_;
    _XDisplay* display_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
};

// Parses a window id as lockers pass it: decimal or 0x-prefixed hexadecimal.
unsigned long parseWindowId(const std::string& option, const std::string& text);
