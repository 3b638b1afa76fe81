#pragma once

#include "BundleLoader.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class ModulePreview;
class PreviewArea;
class QLabel;
class QListWidget;
class QPushButton;

// saverhost's settings window: the installed modules, a live preview of the selected one, its
// options sheet (Options…) and a full-screen test run (Test).
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    // Runs a module full screen until the user stops it; the window's Test button calls it.
    using TestRun = std::function<void(const BundleInfo& module)>;

    SettingsWindow(std::vector<BundleInfo> modules, TestRun testRun, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // Selects a module by index in the list (skipping nothing): its preview starts.
    void selectModule(int index);
    ModulePreview* preview() const { return preview_.get(); }
    PreviewArea* previewArea() const { return previewArea_; }

    // The preview's picture size: a small screen, shown scaled in the preview area.
    static constexpr int previewWidth = 480;
    static constexpr int previewHeight = 300;
    static constexpr int framesPerSecond = 30;

private:
    void showOptions();
    void testModule();
    void tick();

    std::vector<BundleInfo> modules_;
    TestRun testRun_;
    std::unique_ptr<ModulePreview> preview_;
    QListWidget* list_;
    PreviewArea* previewArea_;
    QPushButton* optionsButton_;
    QPushButton* testButton_;
    QLabel* status_;
    QTimer timer_;
};
