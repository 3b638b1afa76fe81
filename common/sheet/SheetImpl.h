#pragma once

// Private to common/sheet: the Qt side of the controls and of the sheet window.

#include "sheet/SheetWindow.h"
#include <saverkit/Control.h>

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace saverkit {

struct Control::Impl {
    explicit Impl(QWidget* w) : widget(w) {}
    ~Impl()
    {
        for (const auto& connection : connections)
            QObject::disconnect(connection);
    }
    template<class W> W* as() const { return qobject_cast<W*>(widget.data()); }

    QPointer<QWidget> widget;
    std::vector<QMetaObject::Connection> connections;  // the control's own, cut when it goes
};

struct SheetWindow::Impl {
    ~Impl()
    {
        delete widget.data();  // widgets first: nothing may reach a control while they go
        controls.clear();
    }

    QPointer<QWidget> widget;
    std::vector<std::unique_ptr<Control>> controls;
};

}  // namespace saverkit
