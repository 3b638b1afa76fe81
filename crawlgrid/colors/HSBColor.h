#pragma once

// A colour as hue, saturation and brightness, each from 0 to 1; hue 0 and 1 are the same hue.
struct HSBColor {
    float hue = 0;
    float saturation = 0;
    float brightness = 0;
};
