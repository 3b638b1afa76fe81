/*
 * Loads a .ui file for an owner and wires its widgets to the owner's outlets and actions in two
 * phases. The owner first names what it wants to a Connector, which looks up the widgets and notes
 * the assignments; connectActions then matches the widgets' action properties. Only if no problem
 * was noted does commit write the outlets and connect the signals. The sheet owns the control
 * objects and the owner keeps the sheet, so the outlets stay valid as long as it does.
 */
#include <saverkit/SheetOwner.h>

#include "sheet/SheetImpl.h"
#include <saverkit/Bundle.h>
#include <saverkit/CheckBox.h>
#include <saverkit/ColorWell.h>
#include <saverkit/Log.h>
#include <saverkit/PopUpButton.h>
#include <saverkit/Slider.h>
#include <saverkit/TextField.h>
#include <saverkit/host/FileAccess.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QUiLoader>

#include <map>
#include <typeinfo>

namespace saverkit {

namespace {

bool isTextField(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QLabel*>(w);
}
bool isCheckBox(QWidget* w)
{
    return qobject_cast<QCheckBox*>(w);
}
bool isPopUp(QWidget* w)
{
    return qobject_cast<QComboBox*>(w);
}
bool isSlider(QWidget* w)
{
    return qobject_cast<QAbstractSlider*>(w);
}
// Any button other than a check box can serve as a colour well.
bool isColorWell(QWidget* w)
{
    return qobject_cast<QAbstractButton*>(w) && !qobject_cast<QCheckBox*>(w);
}

// Collects what the owner names; applies it only when every name was found, so an owner is
// either fully connected or not at all.
class Connector final : public SheetConnector {
public:
    Connector(QWidget* root, SheetWindow& sheet) : root_(root), sheet_(sheet) {}

    void window(Window*& outlet) override { windowOutlet_ = &outlet; }
    void outlet(const char* name, TextField*& o) override { bind(name, o, isTextField, "text field"); }
    void outlet(const char* name, CheckBox*& o) override { bind(name, o, isCheckBox, "check box"); }
    void outlet(const char* name, PopUpButton*& o) override { bind(name, o, isPopUp, "pop-up button"); }
    void outlet(const char* name, Slider*& o) override { bind(name, o, isSlider, "slider"); }
    void outlet(const char* name, ColorWell*& o) override { bind(name, o, isColorWell, "colour well"); }
    // Naming an action twice keeps the later method.
    void action(const char* name, Action method) override { actions_[name] = std::move(method); }

    // Every button, pop-up and slider whose "action" property names an action sends it.
    void connectActions()
    {
        // An action property on root itself is not looked at, as findChildren returns descendants
        // only.
        for (QWidget* widget : root_->findChildren<QWidget*>()) {
            const QString name = widget->property("action").toString();
            if (name.isEmpty())
                continue;
            auto found = actions_.find(name.toStdString());
            if (found == actions_.end()) {
                problem("no action " + name.toStdString() + " for " + widget->objectName().toStdString());
                continue;
            }
            pendingActions_.push_back({widget, found->second});
        }
    }

    bool complete() const { return problems_.empty(); }
    const std::string& problems() const { return problems_; }

    // Outlets are set before signals are connected, so an action method finds them filled.
    void commit()
    {
        if (windowOutlet_)
            *windowOutlet_ = &sheet_;
        for (auto& assign : assignments_)
            assign();
        for (auto& [widget, method] : pendingActions_)
            connect(widget, method);
    }

private:
    // Looks the widget up by object name and checks its kind before wrapping it. The control goes
    // to the sheet at once, but the owner's outlet is just remembered by reference until commit(),
    // so it must still exist then. A missing slider called speed is noted as "no slider speed".
    template<class C> void bind(const char* name, C*& outlet, bool (*isKind)(QWidget*), const char* kind)
    {
        QWidget* widget = root_->findChild<QWidget*>(QString::fromUtf8(name));
        if (!widget || !isKind(widget)) {
            problem(std::string(widget ? "not a " : "no ") + kind + " " + name);
            return;
        }
        auto control = std::make_unique<C>(std::make_unique<Control::Impl>(widget));
        C* raw = control.get();
        sheet_.impl().controls.push_back(std::move(control));
        assignments_.push_back([&outlet, raw] { outlet = raw; });
    }

    // The method is copied into the lambda because the Connector is gone when later signals
    // arrive. The widget is also the context object, so the connection ends with it.
    static void connect(QWidget* widget, const Action& method)
    {
        auto send = [method] { method(nullptr); };
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            QObject::connect(button, &QAbstractButton::clicked, button, send);
        else if (auto* box = qobject_cast<QComboBox*>(widget))
            QObject::connect(box, &QComboBox::currentIndexChanged, box, send);
        else if (auto* slider = qobject_cast<QAbstractSlider*>(widget))
            QObject::connect(slider, &QAbstractSlider::valueChanged, slider, send);
    }

    void problem(const std::string& text) { problems_ += (problems_.empty() ? "" : ", ") + text; }

    QWidget* root_;
    SheetWindow& sheet_;
    Window** windowOutlet_ = nullptr;
    std::vector<std::function<void()>> assignments_;
    std::map<std::string, Action> actions_;
    std::vector<std::pair<QWidget*, Action>> pendingActions_;
    std::string problems_;
};

QWidget* loadInterfaceFile(const std::string& path, std::string& error)
{
    // Qt cannot create widgets without a QApplication, so this is checked before anything is
    // loaded.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        error = "no application to show it in";
        return nullptr;
    }
    // An interface file is a few kilobytes; a larger one is not ours.
    constexpr std::size_t maxInterfaceBytes = 4 << 20;
    const FileAccess::Contents contents = FileAccess::readRegularFile(path, maxInterfaceBytes);
    if (path.empty() || contents.result == FileAccess::Contents::absent) {
        error = "no interface file";
        return nullptr;
    }
    if (contents.result != FileAccess::Contents::read) {
        error = path + " " + contents.problem();
        return nullptr;
    }
    // The buffer reads from bytes without copying, so bytes must outlive the load.
    QByteArray bytes = QByteArray::fromStdString(contents.bytes);
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    QUiLoader loader;
    // Loaded without a parent, so root belongs to the caller.
    QWidget* root = loader.load(&file, nullptr);
    if (!root)
        error = loader.errorString().toStdString();
    return root;
}

}  // namespace

Window* loadNibNamed(const std::string& name, SheetOwner& owner)
{
    // An owner has one sheet: a second call returns it, whatever name is passed.
    if (owner.loadedSheet_)
        return owner.loadedSheet_.get();

    const std::string path = Bundle::bundleForClass(typeid(owner)).pathForResource(name, "ui");
    std::string error;
    QWidget* root = loadInterfaceFile(path, error);
    if (!root) {
        logMessage("options sheet %s: %s", name.c_str(), error.c_str());
        return nullptr;
    }

    auto impl = std::make_unique<SheetWindow::Impl>();
    impl->widget = root;
    auto sheet = std::make_unique<SheetWindow>(std::move(impl));
    Connector connector(root, *sheet);
    owner.connectSheet(connector);
    connector.connectActions();
    // Leaving here destroys the sheet and its controls; no outlet has been written, so the owner
    // is left without pointers into them.
    if (!connector.complete()) {
        logMessage("options sheet %s: %s", name.c_str(), connector.problems().c_str());
        return nullptr;
    }
    connector.commit();
    // Moving the unique_ptr leaves the SheetWindow in place, so the pointers commit() handed out
    // remain good.
    owner.loadedSheet_ = std::move(sheet);
    return owner.loadedSheet_.get();
}

}  // namespace saverkit
