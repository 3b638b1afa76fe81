#pragma once

#include "Ant.h"
#include "colors/HSBColor.h"

#include <saverkit/Color.h>
#include <saverkit/Geometry.h>
#include <saverkit/ScreenSaverView.h>
#include <saverkit/SheetOwner.h>

#include <cstdint>

namespace saverkit {
class Window;
class TextField;
class CheckBox;
class PopUpButton;
class ColorWell;
class ScreenSaverDefaults;
}  // namespace saverkit

// The ant-colony screen saver: a grid of cells painted by ants, held, wiped, reseeded.
class Crawlgrid : public saverkit::ScreenSaverView, public saverkit::SheetOwner {
public:
    static constexpr const char* moduleName = "crawlgrid";
    static constexpr const char* version = "1.0.2";

    Crawlgrid();
    ~Crawlgrid() override;

    // Host entry points.
    bool initWithFrame(saverkit::Rect frame, bool isPreview) override;
    void startAnimation() override;
    void stopAnimation() override;
    void animateOneFrame() override;
    bool hasConfigureSheet() override { return true; }
    saverkit::Window* configureSheet() override;

    // Options-sheet actions.
    void updateConfigureSheet(void* sender);
    void closeSheet_save(void* sender);
    void closeSheet_cancel(void* sender);
    void checkUpdates(void* sender);
    // Names the sheet's outlets and actions for the interface file.
    void connectSheet(saverkit::SheetConnector& connector) override;

    // Frame cycle and automaton.
    void allocCrawlgrid();
    void initCrawlgrid();
    void initAnt(Ant* ant, const std::uint8_t* withDNA);
    bool moveAnt(Ant* ant);
    // Works out how each entry of `colors` is painted, once per colour map: drawAnt only copies.
    void prepareCellPaints();
    void drawAnt(saverkit::Point p, int withColor);
    void drawDot(saverkit::Point p);
    void eraseScreen();

    // Settings: read with their bounds, first-run defaults written when the stamp differs.
    void readSettings();
    // Every setting key but "version", from the fields, in the store's key order (not synchronized).
    void writeSettings(saverkit::ScreenSaverDefaults* defaults) const;
    // The cell size and ant count at least 1, the colour count 1 to 256; footSize follows.
    void applySettingBounds();

    // Fields, in the order the module documents them. Public so that the sheet, the erase
    // driver and the tests see the same state the frame cycle works on.
    saverkit::Window* sheet = nullptr;  // the options sheet window, once its interface file is loaded
    saverkit::TextField* IBversionNumberField = nullptr;
    saverkit::TextField* IBUpdatesInfo = nullptr;
    saverkit::CheckBox* IBviewAnt = nullptr;
    saverkit::TextField* IBantSizeField = nullptr;
    saverkit::TextField* IBantNumberField = nullptr;
    saverkit::CheckBox* IBantsCentered = nullptr;
    saverkit::TextField* IBforceDelayField = nullptr;
    saverkit::TextField* IBfreezeDelayField = nullptr;
    saverkit::PopUpButton* IBcolorMode = nullptr;
    saverkit::TextField* IBcolorNumber = nullptr;
    saverkit::ColorWell* IBstartColor = nullptr;
    saverkit::ColorWell* IBendColor = nullptr;
    saverkit::CheckBox* IBtorusMode = nullptr;

    bool viewAnt = false;
    std::int32_t antSize = 0;
    std::int32_t footSize = 0;
    std::int32_t antNumber = 0;
    bool antsCentered = false;
    std::int32_t forceDelay = 0;
    std::int32_t freezeDelay = 0;
    std::int32_t colorMode = 0;
    std::int32_t colorNumber = 0;
    HSBColor startColor;
    HSBColor endColor;
    bool torusMode = false;
    std::int32_t targetTime = 0;
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    bool isErasing = false;
    bool isInited = false;
    bool shouldReAlloc = false;
    bool shouldWait = false;
    HSBColor colors[256] = {};
    std::int32_t ncolors = 0;
    // Each colour's cell as drawAnt paints it: its square, the highlight corner, the light and
    // dark bevel edges and the shadow corner. A table per part, so that small cells, which use
    // only the squares, keep to a few kilobytes of cache.
    struct CellPaints {
        saverkit::FillColor base[256], highlight[256], light[256], dark[256], shadow[256];
    };
    CellPaints cellPaints;
    Ant* ants = nullptr;
    std::uint8_t* board = nullptr;
    std::int32_t width = 0;
    std::int32_t width_b = 0;
    std::int32_t height = 0;
    std::int32_t height_b = 0;

    // Records in `ants` as allocated; a step never goes past it whatever antNumber says.
    std::int32_t allocatedAnts = 0;
    // Tells the erase driver which view drew the pieces of the run in progress; the driver
    // numbers a view on its first erase (0: not yet).
    std::uint64_t eraseSerial = 0;

private:
    // A colony can be seeded and stepped only on a board with cells and with its ants.
    bool hasColony() const { return board && ants && width_b > 0 && height_b > 0; }
};

// Index into `erasers` of the transition eraseScreen is running, or -1 between erases. One
// run at a time for the whole process: every view continues the run in progress.
int erase_mode();
