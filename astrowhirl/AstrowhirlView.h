#pragma once

#include "Star.h"
#include "TextureInfo.h"

#include <saverkit/Bundle.h>
#include <saverkit/Geometry.h>
#include <saverkit/ScreenSaverView.h>
#include <saverkit/SheetOwner.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace saverkit {
class OpenGLView;
class ScreenSaverDefaults;
class Window;
class TextField;
class CheckBox;
class PopUpButton;
class Slider;
}  // namespace saverkit

// The star-whirl screen saver: fifty textured stars drifting inwards along a spiral, drawn
// through OpenGL into a child view.
class AstrowhirlView : public saverkit::ScreenSaverView, public saverkit::SheetOwner {
public:
    static constexpr const char* moduleName = "astrowhirl";
    static constexpr const char* version = "1.1.2";
    static constexpr int starCount = 50;
    // The image folder that lies beside the bundle, and the name the built-in image owns.
    static constexpr const char* imageFolderName = "AstrowhirlImages";
    static constexpr const char* builtInImageName = "star";

    AstrowhirlView();
    ~AstrowhirlView() override;

    // Host entry points.
    bool initWithFrame(saverkit::Rect frame, bool isPreview) override;
    void startAnimation() override;
    void animateOneFrame() override;
    bool hasConfigureSheet() override { return true; }
    saverkit::Window* configureSheet() override;
    void setFrameSize(saverkit::Size newSize) override;

    // Options-sheet actions.
    void updateConfigureSheet(void* sender);
    void closeSheet_save(void* sender);
    void closeSheet_cancel(void* sender);
    void checkUpdates(void* sender);
    // Names the sheet's outlets and actions for the interface file.
    void connectSheet(saverkit::SheetConnector& connector) override;

    // Settings: read with their rules, first-run defaults written when the stamp differs.
    // Returns the stored image name.
    std::string readSettings();
    // Every setting key but "version", from the fields, and the image under `imageName` unless
    // there is none (not synchronized).
    void writeSettings(saverkit::ScreenSaverDefaults* defaults, const std::optional<std::string>& imageName) const;
    // The built-in image first, then the folder's images; resolves the stored image name.
    void buildImageList(const std::string& storedImageName);
    // Switches the view off when it is not on the main screen.
    void applyMainScreenTest();

    // Scene.
    void InitGL(float aspect);
    void ReSizeGLScene(int width, int height);
    void DrawGLScene();
    void BuildList();

    // Texture.
    void LoadGLTextures();
    bool LoadTGA(const char* path);

    // The bundle the view takes its resources and image folder from: its own, unless tests
    // point it at a folder of their own (an empty path restores the real one).
    static saverkit::Bundle moduleBundle();
    static void setBundlePathForTests(const std::string& bundlePath);

    // Fields, in the order the module documents them. Public so that the sheet and the tests
    // see the same state the frame cycle works on.
    saverkit::OpenGLView* _view = nullptr;  // owned by the view hierarchy once added
    bool _viewAllocated = false;
    bool _initedGL = false;
    std::vector<std::string> images;  // full paths, the built-in image first
    std::int32_t selectedImageIndex = 0;
    std::int32_t startMode = 0;
    std::int32_t colorMode = 0;
    bool mainScreenOnly = false;
    bool thisScreenIsOn = false;
    std::int32_t blinkIndex = 0;
    std::int32_t blinkCounter = 0;
    Star star[starCount] = {};
    float zoom = 0;
    float tilt = 0;
    float gSpin = 0;
    TextureInfo texture[1] = {};
    bool listFlag = false;
    std::uint32_t starList = 0;
    saverkit::Window* sheet = nullptr;  // the options sheet window, once its interface file is loaded
    saverkit::TextField* IBversionNumberField = nullptr;
    saverkit::CheckBox* IBstartMode = nullptr;
    saverkit::PopUpButton* IBcolorMode = nullptr;
    saverkit::Slider* IBzoom = nullptr;
    saverkit::Slider* IBtilt = nullptr;
    saverkit::TextField* IBzoomField = nullptr;
    saverkit::TextField* IBtiltField = nullptr;
    saverkit::PopUpButton* IBimages = nullptr;
    saverkit::CheckBox* IBmainScreenOnly = nullptr;
    saverkit::TextField* IBUpdatesInfo = nullptr;
};
