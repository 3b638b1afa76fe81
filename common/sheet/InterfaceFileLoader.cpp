// The sheet library's entry point: an interface file loaded by Qt's UI loader, its widgets
// connected to what the owner names.
#include "sheet/SheetLibrary.h"

#include "sheet/WidgetControl.h"
#include "sheet/WidgetSheetWindow.h"
#include <saverkit/CheckBox.h>
#include <saverkit/ColorWell.h>
#include <saverkit/PopUpButton.h>
#include <saverkit/SheetOwner.h>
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

namespace saverkit {

namespace {

bool isTextField(QWidget* w)
{
    // A label counts as well, since WidgetControl reads and writes the text of both.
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
bool isColorWell(QWidget* w)
{
    // QCheckBox derives from QAbstractButton, so it has to be ruled out by hand. Other buttons can
    // serve as a well.
    return qobject_cast<QAbstractButton*>(w) && !qobject_cast<QCheckBox*>(w);
}

// Collects what the owner names; applies it only when every name was found, so an owner is
// either fully connected or not at all.
class Connector final : public SheetConnector {
public:
    Connector(QWidget* root, WidgetSheetWindow& sheet) : root_(root), sheet_(sheet) {}

    // Only the address is kept; commit writes through it, so a failed load leaves the owner's
    // pointer as it was.
    void window(Window*& outlet) override { windowOutlet_ = &outlet; }
    void outlet(const char* name, TextField*& o) override { bind(name, o, isTextField, "text field"); }
    void outlet(const char* name, CheckBox*& o) override { bind(name, o, isCheckBox, "check box"); }
    void outlet(const char* name, PopUpButton*& o) override { bind(name, o, isPopUp, "pop-up button"); }
    void outlet(const char* name, Slider*& o) override { bind(name, o, isSlider, "slider"); }
    void outlet(const char* name, ColorWell*& o) override { bind(name, o, isColorWell, "colour well"); }
    void action(const char* name, Action method) override { actions_[name] = std::move(method); }

    // Every button, pop-up and slider whose "action" property names an action sends it.
    void connectActions()
    {
        // Searches the whole tree below the root, but not the root itself.
        for (QWidget* widget : root_->findChildren<QWidget*>()) {
            const QString name = widget->property("action").toString();
            // A widget without the property gives an invalid variant, which reads as an empty
            // string.
            if (name.isEmpty())
                continue;
            auto found = actions_.find(name.toStdString());
            if (found == actions_.end()) {
                // Goes on after a miss, so that the report names each action that was not found.
                problem("no action " + name.toStdString() + " for " + widget->objectName().toStdString());
                continue;
            }
            pendingActions_.push_back({widget, found->second});
        }
    }

    bool complete() const { return problems_.empty(); }
    const std::string& problems() const { return problems_; }

    // To be called only when complete() holds. Outlets are written before signals are connected,
    // so an action finds its outlets set from the first signal on.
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
    // Looks the widget up by object name, checks its kind and builds the control at once; only
    // writing the outlet waits for commit. For a slider named "speed", a missing widget reports
    // "no slider speed" and a combo box of that name "not a slider speed".
    template<class C> void bind(const char* name, C*& outlet, bool (*isKind)(QWidget*), const char* kind)
    {
        QWidget* widget = root_->findChild<QWidget*>(QString::fromUtf8(name));
        if (!widget || !isKind(widget)) {
            problem(std::string(widget ? "not a " : "no ") + kind + " " + name);
            return;
        }
        auto control = std::make_unique<C>(std::make_unique<WidgetControl>(widget));
        // Taken before the move below, which leaves the unique_ptr empty. The sheet owns the
        // control from then on.
        C* raw = control.get();
        sheet_.adopt(std::move(control));
        // The outlet is captured by reference, so the owner's pointer must still exist when commit
        // runs.
        assignments_.push_back([&outlet, raw] { outlet = raw; });
    }

    static void connect(QWidget* widget, const Action& method)
    {
        // The action is copied into the lambda, because the connection outlives the Connector. The
        // method receives null as its argument.
        auto send = [method] { method(nullptr); };
        // The widget is also the context object, so a connection ends with its widget. A widget of
        // none of these three kinds stays unconnected and is not reported.
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            QObject::connect(button, &QAbstractButton::clicked, button, send);
        else if (auto* box = qobject_cast<QComboBox*>(widget))
            QObject::connect(box, &QComboBox::currentIndexChanged, box, send);
        else if (auto* slider = qobject_cast<QAbstractSlider*>(widget))
            QObject::connect(slider, &QAbstractSlider::valueChanged, slider, send);
    }

    // Joins the messages with commas, so that several problems still fit in one line.
    void problem(const std::string& text) { problems_ += (problems_.empty() ? "" : ", ") + text; }

    QWidget* root_;
    WidgetSheetWindow& sheet_;
    Window** windowOutlet_ = nullptr;
    std::vector<std::function<void()>> assignments_;
    std::map<std::string, Action> actions_;
    std::vector<std::pair<QWidget*, Action>> pendingActions_;
    std::string problems_;
};

// Returns a widget without a parent, which the caller must take over, or null with the reason in
// `error`.
QWidget* loadInterfaceFile(const std::string& path, std::string& error)
{
    // Qt cannot create widgets without a QApplication; a plain QCoreApplication fails this cast
    // too.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        error = "no application to show it in";
        return nullptr;
    }
    // An interface file is a few kilobytes; a larger one is not ours.
    constexpr std::size_t maxInterfaceBytes = 4 << 20;
    const FileAccess::Contents contents = FileAccess::readRegularFile(path, maxInterfaceBytes);
    // An empty path counts as a missing file, whatever the read above returned.
    if (path.empty() || contents.result == FileAccess::Contents::absent) {
        error = "no interface file";
        return nullptr;
    }
    if (contents.result != FileAccess::Contents::read) {
        error = path + " " + contents.problem();
        return nullptr;
    }
    QByteArray bytes = QByteArray::fromStdString(contents.bytes);
    // QBuffer works on `bytes` itself and does not copy it, so the array must live until the load
    // is done.
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    QUiLoader loader;
    QWidget* root = loader.load(&file, nullptr);
    if (!root)
        error = loader.errorString().toStdString();
    return root;
}

}  // namespace

// Works in stages: load the widgets, let the owner name its outlets and actions, match the
// actions, then commit. `sheet` is assigned only at the very end, so it stays untouched on
// failure.
extern "C" __attribute__((visibility("default"))) void
saverkitLoadSheet(const std::string& path, SheetOwner& owner, std::unique_ptr<SheetWindow>& sheet, std::string& problem)
{
    QWidget* root = loadInterfaceFile(path, problem);
    if (!root)
        return;
    // The window owns the root from here on, so the early return below also destroys the widgets
    // and the controls adopted so far.
    auto loaded = std::make_unique<WidgetSheetWindow>(root);
    Connector connector(root, *loaded);
    // Must come before connectActions, which looks names up among the actions the owner registers
    // here.
    owner.connectSheet(connector);
    connector.connectActions();
    if (!connector.complete()) {
        problem = connector.problems();
        return;
    }
    connector.commit();
    sheet = std::move(loaded);
}

}  // namespace saverkit
