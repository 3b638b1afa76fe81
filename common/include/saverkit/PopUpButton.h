#pragma once

#include <saverkit/Control.h>

#include <memory>
#include <string>
#include <vector>

namespace saverkit {

class MenuItem {
public:
    MenuItem(std::string title, int tag) : title_(std::move(title)), tag_(tag) {}
    const std::string& title() const { return title_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

private:
    std::string title_;
    int tag_;
};

// A pop-up menu of titled items, each with a tag (the interface file gives the tags of its
// items; an item added later has tag 0). Titles may repeat: every item keeps its index.
class PopUpButton : public Control {
public:
    explicit PopUpButton(std::unique_ptr<Impl> impl);
    ~PopUpButton() override;

    int numberOfItems() const;
    MenuItem* itemAtIndex(int index) const;  // null out of range
    int indexOfItemWithTag(int tag) const;   // -1 when no item has it
    // An index out of range (-1 included) leaves no item selected.
    void selectItemAtIndex(int index);
    void selectItem(MenuItem* item);  // null, or an item of another menu: none selected
    MenuItem* selectedItem() const;   // null when none is selected
    int indexOfSelectedItem() const;  // -1 when none is selected
    void removeAllItems();
    void addItemWithTitle(const std::string& title);

private:
    std::vector<std::unique_ptr<MenuItem>> items_;
};

}  // namespace saverkit
