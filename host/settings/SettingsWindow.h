#pragma once

#include "BundleLoader.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class DaemonOptions;
class ModulePreview;
class PreviewArea;
class QCloseEvent;
class QKeyEvent;
class QLabel;
class QListWidget;
class QMessageBox;
class QPushButton;

// saverhost's settings window: the installed modules, a live preview of the selected one, its
// options sheet (Options…) and a full-screen test run (Test); and the daemon's options, whose
// module is the list's selection ("Random" being the last entry), saved with Save. Closing
// it with unsaved changes to the daemon's options asks whether to save them.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    // Runs a module full screen until the user stops it; the window's Test button calls it.
    using TestRun = std::function<void(const BundleInfo& module)>;

    SettingsWindow(std::vector<BundleInfo> modules, TestRun testRun, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // Selects a module by index in the list (skipping nothing): its preview starts. The index
    // after the last module is the "Random" entry.
    void selectModule(int index);
    // Selects the module the daemon shows, by module name or "random"; false when not listed.
    bool selectDaemonModule(const std::string& module);
    // The module saved for the daemon.
    const std::string& daemonModule() const;
    ModulePreview* preview() const { return preview_.get(); }
    PreviewArea* previewArea() const { return previewArea_; }

    static constexpr int framesPerSecond = 30;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showOptions();
    void testModule();
    bool saveDaemonOptions();
    void tick();
    // The module the list's selection stands for: a module name, "random", or the stored one.
    std::string selectedModule() const;
    // Makes the preview again at the preview area's size, unless a sheet of it is open.
    void fitPreview();
    bool sheetIsOpen() const;
    void answerUnsavedChanges(int button);

    std::vector<BundleInfo> modules_;
    TestRun testRun_;
    std::unique_ptr<ModulePreview> preview_;
    QListWidget* list_;
    PreviewArea* previewArea_;
    QPushButton* optionsButton_;
    QPushButton* testButton_;
    QLabel* status_;
    DaemonOptions* daemonOptions_;
    QLabel* saveState_;
    QMessageBox* unsavedChanges_ = nullptr;
    bool closeAnswered_ = false;
    QTimer timer_;
    QTimer fitTimer_;  // a resize is followed once it pauses, not at every step
};
