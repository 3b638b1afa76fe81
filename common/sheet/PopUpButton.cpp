/*
 * Wraps a QComboBox as a pop-up whose items carry integer tags. The MenuItem list in items_ runs
 * parallel to the rows of the box: the constructor builds it from the rows already there, and
 * adding or clearing changes both sides together. Titles and tags are looked up in items_, while
 * the current selection is read from the box itself. Changes made by code are silent, because the
 * box's signals are blocked around them.
 */
#include <saverkit/PopUpButton.h>

#include "sheet/SheetImpl.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStringList>
#include <QVariant>

namespace saverkit {

// The interface file gives item tags as the pop-up's string property "tags": "0,1,2,3", one
// per item in order; items it does not cover have tag 0.
PopUpButton::PopUpButton(std::unique_ptr<Impl> impl) : Control(std::move(impl))
{
    auto* box = impl_->as<QComboBox>();
    if (!box)
        return;
    // With three items and "0, 5" the tags become 0, 5 and 0: parts are trimmed, and toInt gives 0
    // for text that is not a number.
    const QStringList tags = box->property("tags").toString().split(',', Qt::SkipEmptyParts);
    for (int i = 0; i < box->count(); ++i) {
        const int tag = i < tags.size() ? tags[i].trimmed().toInt() : 0;
        items_.push_back(std::make_unique<MenuItem>(box->itemText(i).toStdString(), tag));
    }
}

PopUpButton::~PopUpButton() = default;

int PopUpButton::numberOfItems() const
{
    return static_cast<int>(items_.size());
}

// The pointer is borrowed from items_ and dies with removeAllItems(); an index out of range, -1
// included, gives null.
MenuItem* PopUpButton::itemAtIndex(int index) const
{
    return index >= 0 && index < numberOfItems() ? items_[index].get() : nullptr;
}

// The first match wins when several items share a tag, as those from addItemWithTitle() do with
// tag 0.
int PopUpButton::indexOfItemWithTag(int tag) const
{
    for (int i = 0; i < numberOfItems(); ++i)
        if (items_[i]->tag() == tag)
            return i;
    return -1;
}

void PopUpButton::selectItemAtIndex(int index)
{
    auto* box = impl_->as<QComboBox>();
    if (!box)
        return;
    const QSignalBlocker quiet(box);
    // An index without an item becomes -1, which leaves the box with nothing selected.
    box->setCurrentIndex(itemAtIndex(index) ? index : -1);
}

// Matches by identity, not by title or tag; null or an item of another pop-up clears the
// selection.
void PopUpButton::selectItem(MenuItem* item)
{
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
    auto* box = impl_->as<QComboBox>();
    return box ? box->currentIndex() : -1;
}

void PopUpButton::removeAllItems()
{
    if (auto* box = impl_->as<QComboBox>()) {
        const QSignalBlocker quiet(box);
        box->clear();
    }
    items_.clear();
}

void PopUpButton::addItemWithTitle(const std::string& title)
{
    auto* box = impl_->as<QComboBox>();
    if (!box)
        return;
    // Filling an empty box can change its current row, so the blocker has to be in place before
    // addItem.
    const QSignalBlocker quiet(box);
    box->addItem(QString::fromStdString(title));
    items_.push_back(std::make_unique<MenuItem>(title, 0));
}

}  // namespace saverkit
