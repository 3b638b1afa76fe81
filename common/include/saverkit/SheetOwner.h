#pragma once

#include <functional>
#include <memory>
#include <string>

namespace saverkit {

class Window;
class SheetWindow;
class TextField;
class CheckBox;
class PopUpButton;
class Slider;
class ColorWell;

// What an owner tells the loader: where the sheet window goes, which widget (by object name)
// fills which outlet, and which method each action name calls.
class SheetConnector {
public:
    using Action = std::function<void(void* sender)>;
    virtual ~SheetConnector() = default;

    virtual void window(Window*& outlet) = 0;
    virtual void outlet(const char* name, TextField*& outlet) = 0;
    virtual void outlet(const char* name, CheckBox*& outlet) = 0;
    virtual void outlet(const char* name, PopUpButton*& outlet) = 0;
    virtual void outlet(const char* name, Slider*& outlet) = 0;
    virtual void outlet(const char* name, ColorWell*& outlet) = 0;
    // `name` as the interface file writes it, with its colon: "closeSheet_save:".
    virtual void action(const char* name, Action method) = 0;
};

// A view with an options sheet. The loaded sheet belongs to it and goes with it.
class SheetOwner {
public:
    SheetOwner();
    virtual ~SheetOwner();
    SheetOwner(const SheetOwner&) = delete;
    SheetOwner& operator=(const SheetOwner&) = delete;
    virtual void connectSheet(SheetConnector& connector) = 0;

private:
    friend Window* loadNibNamed(const std::string& name, SheetOwner& owner);
    std::unique_ptr<SheetWindow> loadedSheet_;
};

// The four actions every options sheet sends, to the view's methods of the same names.
template<class View> void connectSheetActions(SheetConnector& connector, View& view)
{
    connector.action("updateConfigureSheet:", [&view](void* sender) { view.updateConfigureSheet(sender); });
    connector.action("closeSheet_save:", [&view](void* sender) { view.closeSheet_save(sender); });
    connector.action("closeSheet_cancel:", [&view](void* sender) { view.closeSheet_cancel(sender); });
    connector.action("checkUpdates:", [&view](void* sender) { view.checkUpdates(sender); });
}

// Loads Resources/<name>.ui of the bundle that holds the owner's class, once per owner: later
// calls return the sheet already loaded. Every outlet and action the owner names must be in
// the file with the right kind of widget; otherwise nothing is connected, the problem is
// logged in one line and the result is null (the next call tries again).
Window* loadNibNamed(const std::string& name, SheetOwner& owner);

}  // namespace saverkit
