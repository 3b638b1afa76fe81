#pragma once

#include "TempDir.h"
#include <saverkit/ScreenSaverDefaults.h>
#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/HostServices.h>
#include <saverkit/host/SheetPresentation.h>
#include <saverkit/testing/TestHooks.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace saverkit {
class Window;
}

// The sheet's widgets, found by object name and driven the way a user drives them: typing,
// clicking, choosing.
namespace sheetui {

template<class W = QWidget> W* widget(saverkit::Window* sheet, const char* name)
{
    QWidget* root = saverkit::Application::sheetWidget(sheet);
    W* found = root ? root->findChild<W*>(name) : nullptr;
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The view's options sheet, as the host asks for it.
inline saverkit::Window* openSheet(saverkit::ScreenSaverView& view)
{
    saverkit::Window* sheet = view.configureSheet();
    EXPECT_NE(sheet, nullptr);
    return sheet;
}

inline std::string text(saverkit::Window* sheet, const char* name)
{
    QWidget* w = widget(sheet, name);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text().toStdString();
    return "(not a text)";
}

inline void type(saverkit::Window* sheet, const char* name, const char* typed)
{
    auto* edit = widget<QLineEdit>(sheet, name);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, typed);
}

inline void click(saverkit::Window* sheet, const char* name)
{
    QTest::mouseClick(widget<QAbstractButton>(sheet, name), Qt::LeftButton);
}

inline bool checked(saverkit::Window* sheet, const char* name)
{
    return widget<QAbstractButton>(sheet, name)->isChecked();
}

// Picks an item with the keyboard, as a user can.
inline void choose(saverkit::Window* sheet, const char* name, int index)
{
    auto* box = widget<QComboBox>(sheet, name);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}

// The sheet on screen at the size it settles to can be neither stretched nor shrunk.
inline bool hasFixedSize(saverkit::Window* sheet)
{
    QWidget* root = saverkit::Application::sheetWidget(sheet);
    root->show();
    QCoreApplication::processEvents();
    return !root->minimumSize().isEmpty() && root->minimumSize() == root->maximumSize()
        && root->size() == root->minimumSize();
}

// The labels of the sheet's settings form, row by row, each with the outlets of its row.
inline std::vector<std::pair<std::string, QStringList>> formRows(saverkit::Window* sheet)
{
    std::vector<std::pair<std::string, QStringList>> rows;
    auto* form = saverkit::Application::sheetWidget(sheet)->findChild<QFormLayout*>("settingsForm");
    EXPECT_NE(form, nullptr);
    for (int row = 0; form && row < form->rowCount(); ++row) {
        QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
        auto* text = label ? qobject_cast<QLabel*>(label->widget()) : nullptr;
        QStringList outlets;
        std::vector<QLayoutItem*> items{field};
        while (!items.empty()) {
            QLayoutItem* item = items.back();
            items.pop_back();
            if (!item)
                continue;
            if (item->widget())
                outlets << item->widget()->objectName();
            if (QLayout* inner = item->layout())
                for (int i = 0; i < inner->count(); ++i)
                    items.push_back(inner->itemAt(i));
        }
        rows.emplace_back(text ? text->text().toStdString() : "", outlets);
    }
    return rows;
}

}  // namespace sheetui

// Sheets of real views on a settings store in a fresh temporary folder and a clock the test
// sets.
class SheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saverkit::HostServices::setConfigDirectory(configDir.str());
        saverkit::TestHooks::resetAllDefaults();
        saverkit::TestHooks::useFixedClock(now);
    }

    void TearDown() override
    {
        saverkit::HostServices::useLiveClock();
        saverkit::TestHooks::resetAllDefaults();
    }

    std::string storeFile(const char* module) const { return readFile(configDir.file(std::string(module) + ".ini")); }

    TempDir configDir;
    std::time_t now = 1000000;
};
