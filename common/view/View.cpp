/*
 * Keeps the view tree: a parent owns its subviews, and each child holds a plain pointer back to
 * its parent. A view finds its window by climbing those pointers until an ancestor has one set.
 */
#include <saverkit/View.h>

#include <algorithm>

namespace saverkit {

View::View() = default;
View::~View() = default;

void View::setFrameSize(Size newSize)
{
    frame_.size = newSize;
}

void View::addSubview(std::unique_ptr<View> subview)
{
    if (!subview)
        return;
    subview->superview_ = this;
    subviews_.push_back(std::move(subview));
}

// Destroys the view, so the caller's pointer is dead afterwards; a view without a parent is left
// alone.
void View::removeFromSuperview()
{
    View* parent = superview_;
    if (!parent)
        return;
    auto& siblings = parent->subviews_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; });
    if (it == siblings.end())
        return;
    // Ownership is taken out before the erase, so the destructor runs only once the parent's list
    // is consistent again.
    std::unique_ptr<View> self = std::move(*it);
    siblings.erase(it);
    self->superview_ = nullptr;
    // `self` goes out of scope here and destroys this view; nothing may touch members after.
}

Window* View::window() const
{
    if (window_)
        return window_;
    return superview_ ? superview_->window() : nullptr;
}

}  // namespace saverkit
