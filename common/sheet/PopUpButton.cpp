/*
 * Keeps a list of MenuItem objects in step with the widget's entries, so that an index means the
 * same in both. The items are read once at construction, and adding or clearing changes both
 * sides. The selection is not stored here but asked of the widget each time.
 */
#include <saverkit/PopUpButton.h>

#include "sheet/SheetImpl.h"

namespace saverkit {

PopUpButton::PopUpButton(std::unique_ptr<Impl> impl) : Control(std::move(impl))
{
    for (MenuItem& item : impl_->menuItems())
        items_.push_back(std::make_unique<MenuItem>(std::move(item)));
}

PopUpButton::~PopUpButton() = default;

int PopUpButton::numberOfItems() const
{
    return static_cast<int>(items_.size());
}

MenuItem* PopUpButton::itemAtIndex(int index) const
{
    // The null for an index out of range also serves selectedItem, whose index is -1 when nothing
    // is selected.
    return index >= 0 && index < numberOfItems() ? items_[index].get() : nullptr;
}

int PopUpButton::indexOfItemWithTag(int tag) const
{
    // With duplicate tags the first item wins.
    for (int i = 0; i < numberOfItems(); ++i)
        if (items_[i]->tag() == tag)
            return i;
    return -1;
}

void PopUpButton::selectItemAtIndex(int index)
{
    impl_->selectIndex(itemAtIndex(index) ? index : -1);
}

void PopUpButton::selectItem(MenuItem* item)
{
    // Stays -1 for null or an item of another menu, which then clears the selection.
    int index = -1;
    for (int i = 0; i < numberOfItems(); ++i)
        if (items_[i].get() == item)
            index = i;
    selectItemAtIndex(index);
}

MenuItem* PopUpButton::selectedItem() const
{
    return itemAtIndex(indexOfSelectedItem());
}

int PopUpButton::indexOfSelectedItem() const
{
    return impl_->selectedIndex();
}

void PopUpButton::removeAllItems()
{
    impl_->removeAllItems();
    items_.clear();
}

void PopUpButton::addItemWithTitle(const std::string& title)
{
    // The item is listed only if the widget took it, or the indexes would drift apart.
    if (impl_->addItem(title))
        items_.push_back(std::make_unique<MenuItem>(title, 0));
}

}  // namespace saverkit
