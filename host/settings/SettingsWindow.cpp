/*
 * Builds the settings window and links three things: the module list, a live preview and the
 * daemon's options. A list row equals the module's index in modules_, with one row after them for
 * "Random", and selectModule is where a preview is made for a row. While a preview exists, timer_
 * drives tick, which advances it and hands its picture to the preview area; a resize goes through
 * fitTimer_ to fitPreview, which selects the same row again. Saving passes the list's selection to
 * DaemonOptions, and closing with edited fields goes through a question whose answer calls close a
 * second time.
 */
#include "SettingsWindow.h"

#include "DaemonOptions.h"
#include "HostError.h"
#include "ModulePreview.h"
#include "PreviewArea.h"
#include "daemon/HostSettings.h"
#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/SheetPresentation.h>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

using namespace saverkit;

namespace {

// Draws a frame around the current item while the list has the keyboard focus: the selection's
// colour alone does not say where the focus is.
class FocusFrameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base class paints the item first, so the frame lies on top of the selection's
    // background. A selected item takes the highlighted text's colour, because a frame in the
    // highlight colour would vanish against it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (!(option.state & QStyle::State_HasFocus))
            return;
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        painter->setPen(
            QPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Highlight), 1, Qt::DotLine));
        // A one-pixel pen draws an outline one pixel wider and higher than its rectangle, hence -2
        // on the far sides. For a 100 x 20 item at (0, 0) the outline covers columns 1 to 98 and
        // rows 1 to 18, one pixel inside the item all round.
        painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        painter->restore();
    }
};

}  // namespace

SettingsWindow::SettingsWindow(std::vector<BundleInfo> modules, TestRun testRun, QWidget* parent)
    : QWidget(parent), modules_(std::move(modules)), testRun_(std::move(testRun))
{
    setWindowTitle("Screen Savers");
    list_ = new QListWidget;
    list_->setObjectName("modules");
    list_->setItemDelegate(new FocusFrameDelegate(list_));
    for (const BundleInfo& module : modules_) {
        auto* item = new QListWidgetItem(QString::fromStdString(module.folderName + "  " + module.version), list_);
        if (!module.problem.empty()) {
            // A module with a problem stays in the list, greyed out, because leaving it out would
            // shift the later rows away from their indexes in modules_.
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
            item->setToolTip(QString::fromStdString(module.problem));
        }
    }
    // As wide as its longest name, room for a scroll bar included, so no name is ever cut.
    const int namesWidth = list_->sizeHintForColumn(0) + 2 * list_->frameWidth()
        + list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    list_->setMinimumWidth(namesWidth);
    // The maximum may not fall below the minimum: names needing 180 pixels allow 180 to 220, names
    // needing 300 fix the width at 300.
    list_->setMaximumWidth(std::max(220, namesWidth));
    auto* random = new QListWidgetItem("Random", list_);
    random->setToolTip("A module picked at random each time the saver starts");
    previewArea_ = new PreviewArea;
    previewArea_->setObjectName("preview");
    optionsButton_ = new QPushButton("Options…");
    optionsButton_->setObjectName("options");
    testButton_ = new QPushButton("Test");
    testButton_->setObjectName("test");
    status_ = new QLabel;
    status_->setObjectName("status");
    daemonOptions_ = new DaemonOptions;
    auto* saveButton = new QPushButton("Save");
    saveButton->setObjectName("saveDaemon");
    saveButton->setToolTip("Save the selected module and these options for the daemon");
    saveState_ = new QLabel;
    saveState_->setObjectName("saveState");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(status_, 1);
    buttons->addWidget(optionsButton_);
    buttons->addWidget(testButton_);
    auto* daemonButtons = new QHBoxLayout;
    daemonButtons->addStretch(1);
    daemonButtons->addWidget(saveState_);
    daemonButtons->addWidget(saveButton);
    auto* right = new QVBoxLayout;
    right->addWidget(previewArea_, 1);
    right->addLayout(buttons);
    right->addWidget(daemonOptions_);
    right->addLayout(daemonButtons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(right, 1);

    // Connected only now, when the labels, buttons and preview area that selectModule uses exist.
    connect(list_, &QListWidget::currentRowChanged, this, &SettingsWindow::selectModule);
    connect(optionsButton_, &QPushButton::clicked, this, &SettingsWindow::showOptions);
    connect(testButton_, &QPushButton::clicked, this, &SettingsWindow::testModule);
    connect(saveButton, &QPushButton::clicked, this, &SettingsWindow::saveDaemonOptions);
    connect(daemonOptions_, &DaemonOptions::edited, saveState_, &QLabel::clear);
    // The list follows a changed stored module only if it stood on the old one. With "a" stored
    // and selected, a change to "b" selects "b"; if the user is looking at "c", the selection
    // stays there.
    connect(daemonOptions_, &DaemonOptions::storedModuleChanged, this, [this](const std::string& before) {
        if (selectedModule() == before)
            selectDaemonModule(daemonOptions_->module());
    });
    connect(&timer_, &QTimer::timeout, this, &SettingsWindow::tick);
    fitTimer_.setSingleShot(true);
    fitTimer_.setInterval(150);
    // Starting a running timer restarts it, so fitPreview runs 150 ms after the last size change
    // of a drag. The signal's size is dropped; fitPreview asks the area for the current one.
    connect(previewArea_, &PreviewArea::pictureSizeChanged, &fitTimer_, qOverload<>(&QTimer::start));
    connect(&fitTimer_, &QTimer::timeout, this, &SettingsWindow::fitPreview);

    optionsButton_->setEnabled(false);
    testButton_->setEnabled(false);
    // Whole-number division: 1000 / 30 gives a 33 ms interval.
    timer_.start(1000 / framesPerSecond);
}

SettingsWindow::~SettingsWindow()
{
    timer_.stop();
    preview_.reset();  // the view (and its sheet) go before the window's widgets
}

void SettingsWindow::selectModule(int index)
{
    // Keeps the list and the preview on one row. When the rows already agree, the code below makes
    // the preview anew, which fitPreview relies on.
    if (list_->currentRow() != index) {
        list_->setCurrentRow(index);  // comes back here through the list's signal
        return;
    }
    // The open sheet belongs to the current preview's view and would be destroyed with it.
    if (sheetIsOpen())
        return;
    // The old preview goes before the new one is made, so two never run together. If making the
    // new one throws UsageError, preview_ stays null and both buttons end up disabled.
    preview_.reset();
    previewArea_->setPicture({});
    status_->clear();
    const bool usable = index >= 0 && index < int(modules_.size()) && modules_[index].problem.empty();
    if (usable) {
        try {
            const QSize size = previewArea_->pictureSize();
            preview_ = std::make_unique<ModulePreview>(modules_[index], size.width(), size.height());
        } catch (const UsageError& error) {
            status_->setText(QString::fromStdString(oneLine(error.what())));
        }
    } else if (index >= 0 && index < int(modules_.size())) {
        status_->setText(QString::fromStdString(oneLine(modules_[index].problem)));
    } else if (modules_.empty()) {
        status_->setText("No screen savers are installed.");
    } else if (index == int(modules_.size())) {
        status_->setText("A module picked at random each time the saver starts.");
    }
    optionsButton_->setEnabled(preview_ && preview_->view().hasConfigureSheet());
    testButton_->setEnabled(preview_ != nullptr);
}

// The first module with a matching name wins. True means that the name is listed, even if its
// preview could not be made; false leaves the selection as it was.
bool SettingsWindow::selectDaemonModule(const std::string& module)
{
    if (module == randomModule) {
        selectModule(int(modules_.size()));
        return true;
    }
    for (std::size_t i = 0; i < modules_.size(); ++i)
        if (isNamed(modules_[i], module)) {
            selectModule(int(i));
            return true;
        }
    return false;
}

const std::string& SettingsWindow::daemonModule() const
{
    return daemonOptions_->module();
}

// With three modules, rows 0 to 2 give their names and row 3 gives "random". With no current row
// (-1) the stored module is returned, so saving then keeps it.
std::string SettingsWindow::selectedModule() const
{
    const int row = list_->currentRow();
    if (row >= 0 && row < int(modules_.size()))
        return modules_[std::size_t(row)].moduleName;
    return row == int(modules_.size()) ? std::string(randomModule) : daemonOptions_->module();
}

bool SettingsWindow::saveDaemonOptions()
{
    // Cleared first, so that an earlier "Saved" does not remain beside a save that failed.
    saveState_->clear();
    if (!daemonOptions_->save(selectedModule()))
        return false;
    saveState_->setText("Saved");
    return true;
}

// The module selection is the preview's as well, so only the fields count as changes to ask
// about: looking at modules is no change.
void SettingsWindow::closeEvent(QCloseEvent* event)
{
    if (closeAnswered_ || !daemonOptions_->hasChanges(daemonOptions_->module())) {
        event->accept();
        return;
    }
    // The close is refused for now, since open() returns at once and the answer arrives later in
    // answerUnsavedChanges. The box is made once, owned by this window, and used again for later
    // closes.
    event->ignore();
    if (!unsavedChanges_) {
        unsavedChanges_ = new QMessageBox(QMessageBox::Question, "Screen Savers",
                                          "Save the changes to the daemon's options before closing?",
                                          QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
        unsavedChanges_->setObjectName("unsavedChanges");
        unsavedChanges_->setDefaultButton(QMessageBox::Save);
        connect(unsavedChanges_, &QMessageBox::finished, this, &SettingsWindow::answerUnsavedChanges);
    }
    unsavedChanges_->open();
}

// Cancel, or a Save that fails, leaves the window open with the fields as they are. Discard, or a
// Save that succeeds, closes it.
void SettingsWindow::answerUnsavedChanges(int button)
{
    if (button == QMessageBox::Cancel || (button == QMessageBox::Save && !saveDaemonOptions()))
        return;
    if (button != QMessageBox::Save && button != QMessageBox::Discard)
        return;
    // close() calls closeEvent before it returns, so the flag is needed just for that call.
    // Resetting it lets a window shown again ask about new changes.
    closeAnswered_ = true;
    close();
    closeAnswered_ = false;
}

// Escape closes the window, as it closes a preferences dialog.
void SettingsWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cancel))
        close();
    else
        QWidget::keyPressEvent(event);
}

// Looks for a visible top-level window among the descendants. The unsaved-changes box is one too,
// but it does not belong to the preview, so it is left out.
bool SettingsWindow::sheetIsOpen() const
{
    for (const QWidget* child : findChildren<QWidget*>())
        if (child->isWindow() && child->isVisible() && child != unsavedChanges_)
            return true;
    return false;
}

void SettingsWindow::fitPreview()
{
    // Equal sizes end here, because making the preview again would needlessly start the module
    // over.
    if (!preview_ || sheetIsOpen() || preview_->picture().size() == previewArea_->pictureSize())
        return;
    selectModule(list_->currentRow());
}

void SettingsWindow::showOptions()
{
    if (!preview_)
        return;
    Window* sheet = preview_->view().configureSheet();
    if (!Application::beginSheet(sheet, this))
        status_->setText("This module's options sheet could not be loaded.");
}

void SettingsWindow::testModule()
{
    // Calling an empty std::function throws, so a window made without a test run ignores the
    // button.
    if (preview_ && testRun_)
        testRun_(preview_->info());
}

void SettingsWindow::tick()
{
    if (!preview_)
        return;
    preview_->tick();
    previewArea_->setPicture(preview_->picture());
}
