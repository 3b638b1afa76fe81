/*
 * Drives the settings window through its own widgets, found by object name, and checks what it
 * shows, previews and stores. The fixture points the bundle search at this build's bundles,
 * discovers them, and shows a window whose callback records the modules it is asked to test. A
 * test then selects rows, edits fields and clicks buttons, and reads the labels or the stored file
 * back. Tests about stored options or another display prepare the file or the environment first
 * and replace the window, so that the new one starts from them.
 */
#include "SheetTest.h"

#include "BundleLoader.h"
#include "OwnXServer.h"
#include "Process.h"
#include "TempDir.h"
#include "daemon/DisplayClaim.h"
#include "daemon/WaylandSessionClaim.h"
#include "daemon/XConnection.h"
#include "settings/ModulePreview.h"
#include "settings/PreviewArea.h"
#include "settings/SettingsWindow.h"

#include <saverkit/ScreenSaverView.h>
#include <saverkit/host/HostServices.h>

#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <unistd.h>

using namespace saverkit;

namespace {

using namespace sheetui;

// The settings window on the bundles this build made.
class SettingsWindowTest : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        HostServices::useLiveClock();
        // Set before discoverBundles() runs, so that the search finds this build's bundles; the 1
        // replaces a value inherited from the caller's environment.
        setenv("SAVERHOST_SAVERS", SAVER_BUNDLE_BUILD_DIR, 1);
        modules = discoverBundles();
        // The callback writes to a member of the fixture, so the window must not outlive it. Tests
        // that make their own window and do not press Test pass nullptr.
        window = std::make_unique<SettingsWindow>(modules,
                                                  [this](const BundleInfo& m) { tested.push_back(m.moduleName); });
        window->show();
    }

    void TearDown() override
    {
        // The window and its preview go first, while the environment and the base fixture they
        // were made under still stand.
        window.reset();
        unsetenv("SAVERHOST_SAVERS");
        SheetTest::TearDown();
    }

    // Gives the position in discovery order, which is also the module's row in the list, since
    // "Random" comes after the modules. An unknown name is reported but does not stop the test:
    // the result is then modules.size(), the row of "Random".
    int indexOf(const char* moduleName) const
    {
        auto found = std::find_if(modules.begin(), modules.end(),
                                  [&](const BundleInfo& m) { return m.moduleName == moduleName; });
        EXPECT_NE(found, modules.end()) << moduleName;
        return int(found - modules.begin());
    }

    // Waits for the preview's timer to show a picture with something drawn on it.
    bool previewShowsAPicture() const
    {
        // qWaitFor() runs the event loop between its checks, so the preview's timer can fire; a
        // plain sleep would never let a picture arrive. A null picture counts as not yet drawn.
        // The mask leaves the alpha out, so an opaque black picture (0xFF000000) counts as empty
        // too, and the wait goes on for up to 20 seconds.
        return QTest::qWaitFor(
            [this] {
                const QImage& picture = window->previewArea()->picture();
                if (picture.isNull())
                    return false;
                for (int y = 0; y < picture.height(); ++y)
                    for (int x = 0; x < picture.width(); ++x)
                        if ((picture.pixel(x, y) & 0xFFFFFF) != 0)
                            return true;
                return false;
            },
            20000);
    }

    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(name); }

    std::vector<BundleInfo> modules;
    // Assigning a new window makes it before the old one is destroyed, so for a moment both exist.
    std::unique_ptr<SettingsWindow> window;
    // The module names the callback received, in the order of the clicks.
    std::vector<std::string> tested;
};

TEST_F(SettingsWindowTest, ListsTheModulesAndPreviewsTheSelectedOne)
{
    auto* list = window->findChild<QListWidget*>("modules");
    ASSERT_NE(list, nullptr);
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    // contains() compares whole entries, so the name, the two spaces and the version must all
    // match.
    EXPECT_TRUE(names.contains("Crawlgrid  1.0.2")) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains("Astrowhirl  1.1.2")) << names.join(", ").toStdString();

    for (const char* module : {"crawlgrid", "astrowhirl"}) {
        window->selectModule(indexOf(module));
        // An ASSERT, because the next lines dereference the preview.
        ASSERT_NE(window->preview(), nullptr) << module;
        EXPECT_TRUE(window->preview()->view().isPreview());
        EXPECT_TRUE(previewShowsAPicture()) << module;
        // A small screen of the preview area's own size, pixel for pixel.
        EXPECT_EQ(window->previewArea()->picture().size(), window->previewArea()->pictureSize());
    }
}

TEST_F(SettingsWindowTest, OptionsShowsTheSheetOnTheWindowAndSavingAppliesToThePreview)
{
    window->selectModule(indexOf("crawlgrid"));
    ASSERT_TRUE(previewShowsAPicture());
    QTest::mouseClick(button("options"), Qt::LeftButton);
    // The pointer is kept and read again after the second configureSheet() below, so the test
    // relies on the view handing out one and the same sheet.
    Window* sheet = window->preview()->view().configureSheet();
    QWidget* sheetWidget = Application::sheetWidget(sheet);
    ASSERT_NE(sheetWidget, nullptr);
    EXPECT_TRUE(sheetWidget->isVisible());
    EXPECT_EQ(sheetWidget->parentWidget(), window.get());
    EXPECT_EQ(sheetWidget->windowModality(), Qt::WindowModal);
    // A dialog of the window: it closes, it does not minimise or maximise.
    EXPECT_EQ(sheetWidget->windowType(), Qt::Dialog);
    // The two hints are joined in one mask, so the check fails if either of them is set.
    EXPECT_FALSE(sheetWidget->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    type(sheet, "IBantSizeField", "9");
    click(sheet, "saveButton");
    EXPECT_FALSE(sheetWidget->isVisible());
    // The line end is part of the search, so that a stored 90 would not pass for 9.
    EXPECT_NE(storeFile("crawlgrid").find("antSize=9\n"), std::string::npos);
    // The running preview took the new cell size: its sheet refills from its memory.
    window->preview()->view().configureSheet();
    EXPECT_EQ(text(sheet, "IBantSizeField"), "9");
}

TEST_F(SettingsWindowTest, AtItsSmallestEveryModuleNameShowsWhole)
{
    // Qt holds a window to its minimum size, so asking for one pixel gives the smallest size the
    // layout allows.
    window->resize(1, 1);
    // Lets the pending resize and layout events run before any width is read.
    QCoreApplication::processEvents();
    auto* list = window->findChild<QListWidget*>("modules");
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->count(), 0);
    for (int i = 0; i < list->count(); ++i) {
        const QString name = list->item(i)->text();
        // The name needs 4 pixels beyond its own width: one that is 120 pixels wide asks for a
        // viewport of at least 124.
        EXPECT_GE(list->viewport()->width(), list->fontMetrics().horizontalAdvance(name) + 2 * 2) << name.toStdString();
    }
}

// Where the keyboard focus is shows on the list, not only which row is selected.
TEST_F(SettingsWindowTest, TheModuleListShowsTheFocus)
{
    auto* list = window->findChild<QListWidget*>("modules");
    window->selectModule(indexOf("crawlgrid"));
    window->activateWindow();
    // A widget gets the keyboard focus only in an active window; without this wait hasFocus()
    // below could be false.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Moves the focus away from the list, so that the first picture shows the same selected row
    // without it.
    button("test")->setFocus();
    const QImage unfocused = list->viewport()->grab().toImage();
    list->setFocus();
    ASSERT_TRUE(list->hasFocus());
    const QImage focused = list->viewport()->grab().toImage();
    // A dotted frame inside the current row, in the selection's text colour, as only the focus
    // draws it (the selection's own colour changes a little with the focus too).
    const QRect row = list->visualItemRect(list->currentItem());
    const QRgb frame = list->palette().color(QPalette::HighlightedText).rgb();
    // Counts the pixels in exactly the frame's colour along one line, one pixel below the row's
    // top and two pixels in from its ends. For a row 200 pixels wide starting at 0, right() is
    // 199, so x runs from 2 to 196, which is 195 pixels. Every second one dotted gives about 97,
    // well over the 50 asked for below, while an unfocused row must give none.
    const auto frameDots = [&](const QImage& image) {
        int dots = 0;
        for (int x = row.left() + 2; x < row.right() - 2; ++x)
            dots += image.pixel(x, row.top() + 1) == frame;
        return dots;
    };
    EXPECT_GT(frameDots(focused), row.width() / 4);
    EXPECT_EQ(frameDots(unfocused), 0);
}

TEST_F(SettingsWindowTest, TestRunsTheSelectedModule)
{
    window->selectModule(indexOf("astrowhirl"));
    QTest::mouseClick(button("test"), Qt::LeftButton);
    // Comparing the whole vector also shows that one click calls the callback once, and with the
    // module's name, not the text of its row.
    EXPECT_EQ(tested, std::vector<std::string>{"astrowhirl"});
}

TEST_F(SettingsWindowTest, SavesTheDaemonsOptionsWithTheListsSelectionAsItsModule)
{
    auto* list = window->findChild<QListWidget*>("modules");
    // One row more than there are modules: "Random" stands last, which keeps the rows before it
    // equal to the indexes in modules.
    ASSERT_EQ(list->count(), int(modules.size()) + 1);
    EXPECT_EQ(list->item(list->count() - 1)->text(), "Random");
    window->selectModule(indexOf("astrowhirl"));
    window->findChild<QSpinBox*>("startAfter")->setValue(300);
    window->findChild<QSpinBox*>("lockAfter")->setValue(120);
    QLineEdit* command = window->findChild<QLineEdit*>("lockCommand");
    // Selected first, so that the typed keys replace any text already in the field.
    command->selectAll();
    QTest::keyClicks(command, "sh -c true");
    EXPECT_EQ(window->findChild<QLabel*>("saveState")->text(), "");
    // The file is compared whole after this click, so a key stored without having been changed
    // would fail the test. The delays are stored in seconds and the keys stand in alphabetical
    // order.
    QTest::mouseClick(button("saveDaemon"), Qt::LeftButton);
    // Only what was changed: the blank delay stays unstored, at the daemon's default.
    EXPECT_EQ(storeFile("saverhost"),
              "[General]\nidleDelay=300\nlockCommand=sh -c true\nlockDelay=120\nmodule=astrowhirl\n");
    EXPECT_EQ(window->findChild<QLabel*>("saveState")->text(), "Saved");

    // The last row, "Random", names no single module: there is nothing to preview and nothing for
    // Test to run, yet it can be saved.
    window->selectModule(list->count() - 1);
    EXPECT_EQ(window->preview(), nullptr);
    EXPECT_FALSE(button("test")->isEnabled());
    QTest::mouseClick(button("saveDaemon"), Qt::LeftButton);
    // With a line end on both sides the search matches a whole line, not the tail of a longer key
    // or the start of a longer value.
    EXPECT_NE(storeFile("saverhost").find("\nmodule=random\n"), std::string::npos);
}

TEST_F(SettingsWindowTest, ShowsTheStoredOptionsAndKeepsSecondsThatWereNotTouched)
{
    // Written before the new window is made, so that the window starts from these options.
    writeFile(configDir.file("saverhost.ini"), "[General]\nidleDelay=90\nblankDelay=600\nmodule=crawlgrid\n");
    window = std::make_unique<SettingsWindow>(modules, nullptr);
    // Selecting is a step of its own after construction: daemonModule() gives the stored module,
    // and selectDaemonModule() tells whether a row was found for it.
    EXPECT_TRUE(window->selectDaemonModule(window->daemonModule()));
    ASSERT_NE(window->preview(), nullptr);
    EXPECT_EQ(window->preview()->info().moduleName, "crawlgrid");
    // Exactly as stored, in minutes and seconds.
    EXPECT_EQ(window->findChild<QSpinBox*>("startAfter")->text(), "1 min 30 s");
    // 600 seconds make ten whole minutes, so no seconds part is shown, unlike the 90 seconds
    // above.
    EXPECT_EQ(window->findChild<QSpinBox*>("blankAfter")->text(), "10 min");
    // No lock delay is stored, which shows as "Never". That is the value -1 and differs from 0,
    // which locks at once.
    EXPECT_EQ(window->findChild<QSpinBox*>("lockAfter")->text(), "Never");
    window->findChild<QSpinBox*>("lockAfter")->setValue(0);
    EXPECT_EQ(window->findChild<QSpinBox*>("lockAfter")->text(), "At once");
    // Back to the value the window started with, so the save below writes no lockDelay line.
    window->findChild<QSpinBox*>("lockAfter")->setValue(-1);
    window->findChild<QSpinBox*>("blankAfter")->setValue(45);
    EXPECT_EQ(window->findChild<QSpinBox*>("blankAfter")->text(), "45 s");
    QTest::mouseClick(button("saveDaemon"), Qt::LeftButton);
    // The untouched 90 seconds are kept as they were, not rounded to a whole minute; only
    // blankDelay has changed.
    EXPECT_EQ(storeFile("saverhost"), "[General]\nblankDelay=45\nidleDelay=90\nmodule=crawlgrid\n");
}

// The daemon takes a module by either name, in any letter case, and so does the window.
TEST_F(SettingsWindowTest, SelectsTheStoredModuleWhateverItsLetterCase)
{
    // The capital letter makes this differ from the module name "crawlgrid" that the preview
    // reports below.
    writeFile(configDir.file("saverhost.ini"), "[General]\nmodule=Crawlgrid\n");
    window = std::make_unique<SettingsWindow>(modules, nullptr);
    EXPECT_TRUE(window->selectDaemonModule(window->daemonModule()));
    ASSERT_NE(window->preview(), nullptr);
    EXPECT_EQ(window->preview()->info().moduleName, "crawlgrid");
    EXPECT_EQ(window->findChild<QListWidget*>("modules")->currentRow(), indexOf("crawlgrid"));
}

// Typed as people type delays; the arrows go by whole minutes from seconds.
TEST_F(SettingsWindowTest, DelaysAreTypedAndSteppedInMinutesAndSeconds)
{
    auto* start = window->findChild<QSpinBox*>("startAfter");
    // A bare number means minutes, so 5 gives 300 seconds. With units the parts are added: 1 min
    // 30 s is 60 + 30 = 90. The blank before a unit may be left out, as in 2min, which gives 120.
    for (const auto& [typed, seconds] :
         std::vector<std::pair<const char*, int>>{{"5", 300}, {"1 min 30 s", 90}, {"45 s", 45}, {"2min", 120}}) {
        start->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(start, typed);
        // Enter ends the edit, so that the typed text has been read before value() is compared.
        QTest::keyClick(start, Qt::Key_Enter);
        EXPECT_EQ(start->value(), seconds) << typed;
    }
    start->setValue(90);
    // From 90 seconds a step up goes to the next whole minute, 120, not to 90 + 60 = 150. The step
    // down below goes to 60 in the same way, not to 30.
    start->stepBy(1);
    EXPECT_EQ(start->value(), 120);
    start->setValue(90);
    start->stepBy(-1);
    EXPECT_EQ(start->value(), 60);
}

// Closing with changes the person made to the daemon's options asks before they go.
TEST_F(SettingsWindowTest, ClosingWithUnsavedChangesAsksSaveDiscardOrCancel)
{
    // Looked up again at each use, so that no pointer to an earlier question is held across the
    // rounds of the loop.
    const auto prompt = [this] { return window->findChild<QMessageBox*>("unsavedChanges"); };
    // Puts the list on the daemon's own module first, so that the selection is not itself a change
    // to ask about. The save at the end accordingly writes no module line.
    window->selectDaemonModule(window->daemonModule());
    window->close();
    EXPECT_FALSE(window->isVisible()) << "nothing changed, nothing to ask";
    window->show();
    window->findChild<QSpinBox*>("startAfter")->setValue(300);
    // The 300 set once above lasts through both rounds. Cancel keeps the window open and Discard
    // closes it, and neither writes to the store. After show() the edit is still there, so Escape
    // below asks again and Save stores it.
    for (QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Discard}) {
        window->close();
        ASSERT_NE(prompt(), nullptr);
        ASSERT_TRUE(prompt()->isVisible());
        // The question does not block close(): the call returns with the window still open, and
        // the answer clicked below decides whether it goes.
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(prompt()->text().toStdString(), "Save the changes to the daemon's options before closing?");
        QTest::mouseClick(prompt()->button(answer), Qt::LeftButton);
        EXPECT_FALSE(prompt()->isVisible());
        EXPECT_EQ(window->isVisible(), answer == QMessageBox::Cancel);
        EXPECT_EQ(storeFile("saverhost"), "");
        window->show();
    }
    // Escape closes as well, and Save keeps the change.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_TRUE(prompt()->isVisible());
    QTest::mouseClick(prompt()->button(QMessageBox::Save), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(storeFile("saverhost"), "[General]\nidleDelay=300\n");
}

// The window follows the store while it is open, and saves only what the person changed.
TEST_F(SettingsWindowTest, AValueWrittenFromTheCommandLineShowsAndSurvivesSave)
{
    window->selectDaemonModule(window->daemonModule());
    window->findChild<QSpinBox*>("startAfter")->setValue(300);
    // A separate process writes to the same configuration folder, so the open window can learn of
    // the value only through the store.
    const ProcessResult written = runShell(shellQuoted(SAVERHOST_BINARY) + " defaults write saverhost blankDelay 150"
                                           + " --config-dir " + shellQuoted(configDir.str()));
    ASSERT_EQ(written.status, 0) << written.err;
    auto* blank = window->findChild<QSpinBox*>("blankAfter");
    // The change is noticed while the event loop runs, hence the wait. 150 seconds show as 2 min
    // 30 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return blank->text() == "2 min 30 s"; }, 10000)) << blank->text().toStdString();
    EXPECT_EQ(window->findChild<QSpinBox*>("startAfter")->value(), 300) << "the person's edit stays";
    QTest::mouseClick(button("saveDaemon"), Qt::LeftButton);
    // The save merges the edited idleDelay into the file and leaves the blankDelay that the other
    // process wrote.
    EXPECT_EQ(storeFile("saverhost"), "[General]\nblankDelay=150\nidleDelay=300\n");
}

// Lock settings that cannot work are said beside the lock command, and not saved.
TEST_F(SettingsWindowTest, LockSettingsThatCannotWorkAreNotSaved)
{
    auto* problem = window->findChild<QLabel*>("lockProblem");
    // isVisibleTo() tells whether the label would show with its window, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(problem->isVisibleTo(window.get()));
    window->findChild<QSpinBox*>("lockAfter")->setValue(60);
    EXPECT_TRUE(problem->isVisibleTo(window.get()));
    EXPECT_TRUE(problem->text().startsWith("a lock delay of 60 s needs a lock command"))
        << problem->text().toStdString();
    // The click must be refused as a whole: no "Saved" appears and the file stays empty, although
    // the delay by itself is a valid number.
    QTest::mouseClick(button("saveDaemon"), Qt::LeftButton);
    EXPECT_EQ(window->findChild<QLabel*>("saveState")->text(), "");
    EXPECT_EQ(storeFile("saverhost"), "");
    QLineEdit* command = window->findChild<QLineEdit*>("lockCommand");
    QTest::keyClicks(command, "no-such-locker");
    EXPECT_EQ(problem->text().toStdString(), "the lock command's program \"no-such-locker\" is not found in PATH");
    command->clear();
    // The program sh is found in PATH, so the problem goes away. The quotes belong to the command
    // and are stored as typed.
    QTest::keyClicks(command, "sh -c 'exit 0'");
    EXPECT_FALSE(problem->isVisibleTo(window.get()));
    QTest::mouseClick(button("saveDaemon"), Qt::LeftButton);
    EXPECT_EQ(storeFile("saverhost"), "[General]\nlockCommand=sh -c 'exit 0'\nlockDelay=60\n");
}

// At its smallest, nothing lies over the preview; enlarged, the preview is made at the new size.
TEST_F(SettingsWindowTest, ThePreviewFollowsTheAreaAndNothingCoversIt)
{
    window->selectModule(indexOf("crawlgrid"));
    window->resize(1, 1);
    QCoreApplication::processEvents();
    // Both this rectangle and those of the buttons are mapped to the window's coordinates; in
    // their parents' coordinates they could not be compared.
    const QRect preview(window->previewArea()->mapTo(window.get(), QPoint()), window->previewArea()->size());
    for (const char* name : {"options", "test", "saveDaemon"}) {
        const QRect area(button(name)->mapTo(window.get(), QPoint()), button(name)->size());
        EXPECT_FALSE(area.intersects(preview)) << name;
    }
    for (const char* name : {"startAfter", "blankAfter", "lockAfter"})
        EXPECT_LT(window->findChild<QSpinBox*>(name)->width(), window->width() / 3) << name << " is stretched";
    // The longest daemon state, wrapped at this width, shows whole.
    auto* state = window->findChild<QLabel*>("daemonState");
    // Set by hand, so that the longest text is measured whatever state the window found.
    state->setText("No saverhost daemon runs on this display; start it with \"systemctl --user enable --now "
                   "saverhost\" or \"saverhost daemon\".");
    // heightForWidth() gives the height the wrapped text needs at the label's present width; a
    // lower label would cut off lines.
    EXPECT_GE(state->height(), state->heightForWidth(state->width()));
    window->resize(1000, 700);
    // The preview is made anew for the larger area, and preview() can be null meanwhile, so the
    // condition checks it before asking for the picture.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return window->preview() && window->preview()->picture().size() == window->previewArea()->pictureSize();
        },
        10000));
    EXPECT_GT(window->previewArea()->pictureSize().width(), 500);
    EXPECT_EQ(window->windowTitle(), "Screen Savers");
}

TEST_F(SettingsWindowTest, SaysWhetherADaemonRunsOnThisDisplay)
{
    // A server of the test's own, so that a daemon running on the person's display cannot change
    // the result.
    OwnXServer server("320x240");
    ASSERT_FALSE(server.display().empty());
    // Copied into a string, because the pointer from getenv() may not survive the setenv() below.
    // An empty string stands for a variable that was not set.
    const std::string previous = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", server.display().c_str(), 1);
    {
        window = std::make_unique<SettingsWindow>(modules, nullptr);
        auto* state = window->findChild<QLabel*>("daemonState");
        ASSERT_NE(state, nullptr);
        EXPECT_TRUE(state->text().startsWith("No saverhost daemon runs on this display"))
            << state->text().toStdString();
        XConnection connection;
        // The claim makes this test process stand for the daemon, so the label is expected to show
        // its own PID. The claim is declared after the connection it uses and so is released
        // before it, while the server still runs.
        DisplayClaim claim(connection, false);
        // Besides saving, the click renews the daemon's line: the new text is expected directly
        // after it, without a wait.
        QTest::mouseClick(button("saveDaemon"), Qt::LeftButton);
        EXPECT_EQ(state->text().toStdString(),
                  "A saverhost daemon runs on this display (PID " + std::to_string(getpid())
                      + ") and follows these settings.");
    }
    if (previous.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", previous.c_str(), 1);
}

// In a Wayland session the daemon's line looks at the lock of the compositor's socket; no
// compositor needs to run for that.
TEST_F(SettingsWindowTest, SaysWhetherADaemonRunsOnThisWaylandDisplay)
{
    // Serves as the runtime folder, so that the socket's lock is looked for here and not in the
    // session's real folder.
    TempDir runtime;
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    const std::string previousRuntime = previous ? previous : "";
    setenv("XDG_RUNTIME_DIR", runtime.str().c_str(), 1);
    setenv("WAYLAND_DISPLAY", "wayland-9", 1);
    {
        window = std::make_unique<SettingsWindow>(modules, nullptr);
        auto* state = window->findChild<QLabel*>("daemonState");
        ASSERT_NE(state, nullptr);
        EXPECT_TRUE(state->text().startsWith("No saverhost daemon runs on this display"))
            << state->text().toStdString();
        // The same path the window arrives at from XDG_RUNTIME_DIR and WAYLAND_DISPLAY: the
        // folder, then wayland-9. Another name would leave the claim unseen.
        WaylandSessionClaim claim(runtime.file("wayland-9"), false);
        QTest::mouseClick(button("saveDaemon"), Qt::LeftButton);
        EXPECT_EQ(state->text().toStdString(),
                  "A saverhost daemon runs on this display (PID " + std::to_string(getpid())
                      + ") and follows these settings.");
    }
    unsetenv("WAYLAND_DISPLAY");
    if (previousRuntime.empty())
        unsetenv("XDG_RUNTIME_DIR");
    else
        setenv("XDG_RUNTIME_DIR", previousRuntime.c_str(), 1);
}

}  // namespace
