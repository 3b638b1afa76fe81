#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class XConnection;

// The keyboard and the pointer held by the daemon alone, so that the input that ends the saver
// reaches no application. Where another client holds them (an open menu, a game), the grab is
// tried again for a while, and the log says so once; the caller keeps the screen covered.
class InputGrab : public QObject {
    Q_OBJECT
public:
    // `cursor` is shown while the pointer is held.
    InputGrab(XConnection& connection, unsigned long cursor);
    ~InputGrab() override;

    void hold();
    void release();
    bool held() const { return keyboard_ && pointer_; }
    // Whether another client holds the keyboard now: a grab of ours is refused. Only
    // meaningful while this holds nothing.
    bool keyboardHeldByAnother();

signals:
    // A key, a button or a movement came to the held input.
    void inputSeen();

private:
    void tryGrabs();

    XConnection& connection_;
    unsigned long cursor_;
    bool wanted_ = false;
    bool keyboard_ = false, pointer_ = false;
    bool reported_ = false;
    QTimer retry_;
    std::chrono::steady_clock::time_point since_;
};
