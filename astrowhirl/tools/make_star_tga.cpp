// Writes the built-in star sprite: a 128 x 128, 8-bit, uncompressed greyscale TGA of a soft
// glow with four long and four short rays, black at its border so that the square sprite leaves
// no edge when it is blended additively.
//
//   make_star_tga OUTPUT.tga

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int side = 128;

// A ray along the unit direction (ux, uy) through the centre, fading towards its tip.
double ray(double x, double y, double ux, double uy, double length, double width)
{
    double along = std::abs(x * ux + y * uy) / length;
    if (along >= 1)
        return 0;
    double across = std::abs(x * uy - y * ux);
    double w = width * (0.4 + 0.6 * (1 - along));
    return std::exp(-(across / w) * (across / w)) * std::pow(1 - along, 2.5);
}

double smoothstep(double edge0, double edge1, double x)
{
    double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Brightness at a point of the square [-1, 1]^2.
double brightness(double x, double y)
{
    double r = std::sqrt(x * x + y * y);
    double core = std::exp(-(r / 0.07) * (r / 0.07));
    double glow = 0.55 * std::exp(-(r / 0.25) * (r / 0.25));
    double halo = 0.18 / (1 + (r / 0.12) * (r / 0.12));
    const double d = std::sqrt(0.5);
    double rays = 0.85 * (ray(x, y, 1, 0, 0.98, 0.035) + ray(x, y, 0, 1, 0.98, 0.035))
        + 0.4 * (ray(x, y, d, d, 0.7, 0.025) + ray(x, y, d, -d, 0.7, 0.025));
    double value = core + glow + halo + rays;
    return std::clamp(value, 0.0, 1.0) * (1 - smoothstep(0.8, 1.0, r))
        * (1 - smoothstep(0.9, 1.0, std::max(std::abs(x), std::abs(y))));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_star_tga OUTPUT.tga\n");
        return 2;
    }
    std::vector<std::uint8_t> file = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, side, 0, side, 0, 8, 0};
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            double x = (column + 0.5) / (side / 2.0) - 1;
            double y = (row + 0.5) / (side / 2.0) - 1;
            file.push_back(static_cast<std::uint8_t>(std::lround(255 * brightness(x, y))));
        }
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "make_star_tga: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
