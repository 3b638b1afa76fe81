#pragma once

#include <QRect>
#include <QString>

#include <vector>

// The window system may report screens that overlap: a laptop mirrored to a projector reports
// two with one geometry, and some servers report the whole desktop beside the monitors it is
// made of. Views are made only for the screens kept here, so that every visible pixel is drawn
// by exactly one view and the main screen's picture is the one that shows:
//   - screens of identical geometry get one view, the main screen's when one of them is main;
//   - a screen wholly covered by the other kept screens gets none (the largest go first); when
//     it was the main screen, the main screen becomes the kept one holding its top-left corner;
//   - screens that overlap in part each keep their view, the main one stacked on top.

struct ReportedScreen {
    QString name;
    QRect geometry;
    bool primary = false;
};

enum class ScreenFate { View, SameAreaAs, Covered };

struct ScreenChoice {
    ScreenFate fate = ScreenFate::View;
    int sameAs = -1;  // for SameAreaAs: the index of the screen whose view shows the area
};

struct ScreenLayout {
    std::vector<ScreenChoice> choices;  // one per reported screen, in the reported order
    int main = -1;                      // index of the main screen (always kept); -1 for no screens
    std::vector<int> stacking;          // kept screens, bottom first: the main screen is last
};

ScreenLayout layOutScreens(const std::vector<ReportedScreen>& screens);
