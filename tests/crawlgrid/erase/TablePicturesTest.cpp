// Each entry of the module's table of transitions, called through the table, draws the picture
// that its transition's rules give: the lines, wedges, triangles, dots or squares of its first
// calls, in each direction its set-up can choose, at a call that tells the directions apart.
#include "EraseTestSupport.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <vector>

using namespace saverkit;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double degree = pi / 180;

// What a pixel should be: black, white, or either (too near an edge of a shape to say).
enum class Shade { white, black, either };
using Expected = std::function<Shade(int x, int y)>;

struct PictureCase {
    const char* what;
    int entry;  // in the module's table
    int width, height;
    std::function<bool()> draws;  // the set-up draws the case needs
    int calls;                    // made before the picture is looked at
    std::function<Expected(unsigned seed)> picture;
};

bool coin(int side)
{
    return random_pick(2) == side;
}

Shade shade(bool black)
{
    return black ? Shade::black : Shade::white;
}

// Black on these rows and columns, white elsewhere.
Expected lines(std::set<int> rows, std::set<int> columns)
{
    return [rows, columns](int x, int y) { return shade(rows.count(y) || columns.count(x)); };
}

// The same, for lines stroked between the centres of their end pixels (triple_wipe, quad_wipe):
// those end pixels may go either way.
Expected linesBetweenCentres(std::set<int> rows, std::set<int> columns, int width, int height)
{
    return [=](int x, int y) {
        const bool onRow = rows.count(y), onColumn = columns.count(x);
        const bool rowEnd = x == 0 || x == width - 1, columnEnd = y == 0 || y == height - 1;
        if ((onRow && !rowEnd) || (onColumn && !columnEnd))
            return Shade::black;
        return onRow || onColumn ? Shade::either : Shade::white;
    };
}

std::set<int> range(int from, int to, int step)
{
    std::set<int> values;
    for (int v = from; step > 0 ? v <= to : v >= to; v += step)
        values.insert(v);
    return values;
}

std::set<int> joined(std::set<int> a, const std::set<int>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// The first call of random_lines strokes the first 16 entries of its table: 0 .. lines - 1,
// every position exchanged in turn with a random pick below the count.
std::set<int> firstShuffledLines(unsigned seed, int count)
{
    srandom(seed);
    random_pick(2);
    std::vector<int> table(static_cast<std::size_t>(count));
    std::iota(table.begin(), table.end(), 0);
    for (int k = 0; k < count; ++k)
        std::swap(table[std::size_t(k)], table[std::size_t(random_pick(count))]);
    return std::set<int>(table.begin(), table.begin() + 16);
}

// The first call of random_squares: squares of a side m / (16 + pick), numbered row by row on a
// grid one larger than the view, drawn ten at a time in an order shuffled by random() % count.
Expected firstTenSquares(unsigned seed, int width, int height)
{
    srandom(seed);
    const int side = std::max(1, std::min(width, height) / (16 + random_pick(32)));
    const int columns = width / side + 1, count = columns * (height / side + 1);
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    for (int p = 0; p < count; ++p)
        std::swap(order[std::size_t(p)], order[std::size_t(random() % count)]);
    std::set<std::pair<int, int>> drawn;
    for (int i = 0; i < 10; ++i)
        drawn.insert({order[std::size_t(i)] % columns, order[std::size_t(i)] / columns});
    return [=](int x, int y) { return shade(drawn.count({x / side, y / side}) == 1); };
}

// A pixel's centre about the view's centre (width / 2, height / 2 in whole pixels).
struct Polar {
    double x, y, radius, angle;
};
Polar polar(int x, int y, int width, int height)
{
    const double dx = x + 0.5 - width / 2, dy = y + 0.5 - height / 2;
    return {dx, dy, std::hypot(dx, dy), std::atan2(dy, dx)};
}

// The angle from `from` to `to`, counter-clockwise, in [0, 2 pi).
double turn(double from, double to)
{
    const double t = std::fmod(to - from, 2 * pi);
    return t < 0 ? t + 2 * pi : t;
}

// Distance of a point from the ray that leaves the centre at `angle` (or from the centre itself,
// behind it).
double fromRay(const Polar& p, double angle)
{
    const double along = p.x * std::cos(angle) + p.y * std::sin(angle);
    return along <= 0 ? p.radius : std::abs(p.y * std::cos(angle) - p.x * std::sin(angle));
}

constexpr double edgeMargin = 3;  // pixels either side of a drawn edge that may go either way
// The two-pixel stroke's mitred tip of a narrow wedge reaches up to ten pixels past the centre.
constexpr double centreMargin = 12;

// circle_wipe after `calls` slices of 2 pi / 64 each from its start angle, one unit draw, turning
// counter-clockwise unless its coin says otherwise.
Expected sweptWedge(unsigned seed, int width, int height, int calls)
{
    srandom(seed);
    const double start = unit_random() * 2 * pi;
    const double span = calls * 2 * pi / 64 * (random_pick(2) == 1 ? -1 : 1);
    const double first = span > 0 ? start : start + span, width_ = std::abs(span);
    return [=](int x, int y) {
        const Polar p = polar(x, y, width, height);
        if (p.radius < centreMargin || fromRay(p, first) < edgeMargin || fromRay(p, first + width_) < edgeMargin)
            return Shade::either;
        return shade(turn(first, p.angle) < width_);
    };
}

// three_circle_wipe after `calls` calls: three wedges 2 * 2 degrees * calls wide, on axes 120
// degrees apart from a start angle of one unit draw times 120 degrees.
Expected threeWedges(unsigned seed, int width, int height, int calls)
{
    srandom(seed);
    const double start = unit_random() * 2 * pi / 3, half = calls * 2 * degree;
    return [=](int x, int y) {
        const Polar p = polar(x, y, width, height);
        bool inside = false, nearEdge = p.radius < centreMargin;
        for (double axis : {start, start - 2 * pi / 3, start + 2 * pi / 3}) {
            inside |= turn(axis - half, p.angle) < 2 * half;
            nearEdge |= fromRay(p, axis - half) < edgeMargin || fromRay(p, axis + half) < edgeMargin;
        }
        return nearEdge ? Shade::either : shade(inside);
    };
}

struct Corner {
    double x, y;
};

// Signed distance of (x, y) from the line a -> b, positive on its left.
double leftOf(Corner a, Corner b, double x, double y)
{
    return ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / std::hypot(b.x - a.x, b.y - a.y);
}

// Whether a pixel's centre lies inside a convex polygon by the margin (1), outside it by the
// margin (0), or near its edge (-1).
int insidePolygon(const std::vector<Corner>& corners, int x, int y)
{
    double area = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Corner a = corners[i], b = corners[(i + 1) % corners.size()];
        area += a.x * b.y - b.x * a.y;
    }
    double nearest = 1e9;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const double d = leftOf(corners[i], corners[(i + 1) % corners.size()], x + 0.5, y + 0.5);
        nearest = std::min(nearest, area > 0 ? d : -d);
    }
    return nearest >= edgeMargin ? 1 : nearest <= -edgeMargin ? 0 : -1;
}

// Black inside any of the shapes, white outside all of them, either near one's edge.
Shade inAny(const std::vector<std::vector<Corner>>& shapes, int x, int y)
{
    bool near = false;
    for (const std::vector<Corner>& shape : shapes) {
        const int inside = insidePolygon(shape, x, y);
        if (inside == 1)
            return Shade::black;
        near |= inside == -1;
    }
    return near ? Shade::either : Shade::white;
}

// squaretate after `calls` calls: the four corner triangles of step calls - 1 (each step's hold
// the last ones), mirrored left to right when its coin says so.
Expected cornerTriangles(int width, int height, int calls, bool flip)
{
    const int steps = std::max(width, height) / 10, i = calls - 1;
    const double w = width, h = height, a = double(i * height / steps), b = double(i * width / steps);
    std::vector<std::vector<Corner>> shapes = {
        {{0, 0}, {w, 0}, {0, a}}, {{0, 0}, {0, h}, {b, h}}, {{w, h}, {0, h}, {w, h - a}}, {{w, h}, {w, 0}, {w - b, 0}}};
    if (flip)
        for (std::vector<Corner>& shape : shapes)
            for (Corner& corner : shape)
                corner.x = w - corner.x;
    return [shapes](int x, int y) { return inAny(shapes, x, y); };
}

// spiral after `calls` calls from direction 7.5 degrees: piece j joins the centre, the point at
// radius 5 + 2j on the edge 7.5 + 15j degrees and the point 2 pixels further out on the next
// edge (the other way round when flipped); its outer side is a curve within the triangle of
// those two points and the corner where the tangents of their radii meet, on either side of
// the straight line between them. Black within a piece's straight wedge and clear of that
// triangle, white clear of both in every piece.
Expected spiralPieces(int width, int height, int calls, bool flip)
{
    const Corner c{double(width / 2), double(height / 2)};
    std::vector<std::vector<Corner>> wedges, bends;
    for (int j = 0; j < calls; ++j) {
        const double a = (7.5 + 15 * (flip ? -j : j)) * degree, a2 = a + (flip ? -15 : 15) * degree;
        const double r = 5 + 2 * j, r2 = r + 2;
        const Corner p{c.x + r * std::cos(a), c.y + r * std::sin(a)};
        const Corner p2{c.x + r2 * std::cos(a2), c.y + r2 * std::sin(a2)};
        const double m1 = -1 / std::tan(a), q1 = r / std::sin(a), m2 = -1 / std::tan(a2), q2 = r2 / std::sin(a2);
        const Corner k{c.x + (q2 - q1) / (m1 - m2), c.y + (q1 * m2 - q2 * m1) / (m2 - m1)};
        wedges.push_back({c, p, p2});
        bends.push_back({p, k, p2});
    }
    return [=](int x, int y) {
        if (polar(x, y, width, height).radius < centreMargin)
            return Shade::either;
        bool sure = true;
        for (std::size_t j = 0; j < wedges.size(); ++j) {
            const int wedge = insidePolygon(wedges[j], x, y), bend = insidePolygon(bends[j], x, y);
            if (wedge == 1 && bend == 0)
                return Shade::black;
            sure &= wedge == 0 && bend == 0;
        }
        return sure ? Shade::white : Shade::either;
    };
}

// fizzle's first call: steps 0 .. 30 of one random order of the 961 cells of a 31 x 31 block,
// each step a 2 x 2 dot centred on that cell in every block, scrambled there by the block's
// multipliers (its column and row numbers mod 30, plus 1) and its two random skews.
Expected firstFizzleDots(unsigned seed, int width, int height)
{
    srandom(seed);
    std::vector<int> pool(961), order(961);
    std::iota(pool.begin(), pool.end(), 0);
    for (int step = 0; step < 961; ++step) {
        const int k = random_pick(961 - step);
        order[std::size_t(pool[std::size_t(k)])] = step;
        pool[std::size_t(k)] = pool[std::size_t(960 - step)];
    }
    const int nx = (width + 30) / 31, ny = (height + 30) / 31;
    std::vector<int> skewX(static_cast<std::size_t>(nx * ny)), skewY(skewX);
    for (int bx = 0; bx < nx; ++bx)
        for (int by = 0; by < ny; ++by) {
            skewX[std::size_t(by * nx + bx)] = random_pick(31);
            skewY[std::size_t(by * nx + bx)] = random_pick(31);
        }
    std::set<std::pair<int, int>> black;
    for (int step = 0; step < 31; ++step) {
        const int cell = order[std::size_t(step)], cx = cell % 31, cy = cell / 31;
        for (int by = 0; by < ny; ++by)
            for (int bx = 0; bx < nx; ++bx) {
                const int x = 31 * bx + (skewX[std::size_t(by * nx + bx)] + cx * (bx % 30 + 1)) % 31;
                const int y = 31 * by + (skewY[std::size_t(by * nx + bx)] + cy * (by % 30 + 1)) % 31;
                for (int dx : {-1, 0})
                    for (int dy : {-1, 0})
                        black.insert({x + dx, y + dy});
            }
    }
    return [black](int x, int y) { return shade(black.count({x, y}) == 1); };
}

std::string describe(Shade s)
{
    return s == Shade::black ? "black" : "white";
}

TEST(TablePictures, EachEntryDrawsItsTransitionInEachDirection)
{
    const std::vector<PictureCase> cases = {
        {"random_lines rows", 0, 40, 30, [] { return coin(1); }, 1,
         [](unsigned seed) { return lines(firstShuffledLines(seed, 30), {}); }},
        {"random_lines columns", 0, 40, 30, [] { return coin(0); }, 1,
         [](unsigned seed) { return lines({}, firstShuffledLines(seed, 40)); }},
        // Step t closes line t - o of band o (16 lines each), higher bands first.
        {"venetian rows", 1, 20, 100, [] { return coin(1) && coin(0); }, 1,
         [](unsigned) {
             return lines({0, 16, 1, 32, 17, 2, 48, 33, 18, 3, 64, 49, 34, 19, 4, 80}, {});
         }},
        {"venetian rows reversed", 1, 20, 100, [] { return coin(1) && coin(1); }, 1,
         [](unsigned) {
             return lines({99, 83, 98, 67, 82, 97, 51, 66, 81, 96, 35, 50, 65, 80, 95, 19}, {});
         }},
        {"venetian columns", 1, 100, 20, [] { return coin(0) && coin(0); }, 1,
         [](unsigned) {
             return lines({}, {0, 16, 1, 32, 17, 2, 48, 33, 18, 3, 64, 49, 34, 19, 4, 80});
         }},
        // On 8 x 40 the first 16 lines are the even columns 0 .. 6 from the left and the even
        // rows 0 .. 22 from the bottom; each flag mirrors its own.
        {"triple_wipe", 2, 8, 40, [] { return coin(0) && coin(0); }, 1,
         [](unsigned) { return linesBetweenCentres(range(0, 22, 2), range(0, 6, 2), 8, 40); }},
        {"triple_wipe flip_x", 2, 8, 40, [] { return coin(1) && coin(0); }, 1,
         [](unsigned) { return linesBetweenCentres(range(0, 22, 2), range(7, 1, -2), 8, 40); }},
        {"triple_wipe flip_y", 2, 8, 40, [] { return coin(0) && coin(1); }, 1,
         [](unsigned) { return linesBetweenCentres(range(39, 17, -2), range(0, 6, 2), 8, 40); }},
        {"triple_wipe both", 2, 8, 40, [] { return coin(1) && coin(1); }, 1,
         [](unsigned) { return linesBetweenCentres(range(39, 17, -2), range(7, 1, -2), 8, 40); }},
        // Two calls (steps 0 .. 7): the even rows upwards from row 0, the odd ones downwards from
        // the top, the even columns rightwards from column 0, the odd ones leftwards from the
        // right. On a view of even sides each flag swaps two sweeps that mirror each other, so
        // the picture is the same whichever way they fall.
        {"quad_wipe", 3, 64, 48, [] { return true; }, 2,
         [](unsigned) {
             return linesBetweenCentres(joined(range(0, 14, 2), range(47, 33, -2)),
                                        joined(range(0, 14, 2), range(63, 49, -2)), 64, 48);
         }},
        // A quarter turn from a start in the first 1/64 of the circle, either way round.
        {"circle_wipe counter-clockwise", 4, 200, 150, [] { return unit_random() < 1 / 64.0f && coin(0); }, 16,
         [](unsigned seed) { return sweptWedge(seed, 200, 150, 16); }},
        {"circle_wipe clockwise", 4, 200, 150, [] { return unit_random() < 1 / 64.0f && coin(1); }, 16,
         [](unsigned seed) { return sweptWedge(seed, 200, 150, 16); }},
        {"three_circle_wipe", 5, 200, 150, [] { return true; }, 15,
         [](unsigned seed) { return threeWedges(seed, 200, 150, 15); }},
        {"squaretate", 6, 200, 200, [] { return coin(0); }, 5,
         [](unsigned) { return cornerTriangles(200, 200, 5, false); }},
        {"squaretate flipped", 6, 200, 200, [] { return coin(1); }, 5,
         [](unsigned) { return cornerTriangles(200, 200, 5, true); }},
        {"fizzle", 7, 93, 62, [] { return true; }, 1, [](unsigned seed) { return firstFizzleDots(seed, 93, 62); }},
        {"random_squares", 8, 64, 48, [] { return true; }, 1,
         [](unsigned seed) { return firstTenSquares(seed, 64, 48); }},
        // A full turn from 7.5 degrees: counter-clockwise, or clockwise when flipped.
        {"spiral", 9, 200, 200, [] { return random_pick(12) == 0 && coin(0); }, 24,
         [](unsigned) { return spiralPieces(200, 200, 24, false); }},
        {"spiral flipped", 9, 200, 200, [] { return random_pick(12) == 0 && coin(1); }, 24,
         [](unsigned) { return spiralPieces(200, 200, 24, true); }},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.what);
        Paper paper(c.width, c.height);
        const unsigned seed = seedWhere(c.draws);
        for (int call = 0; call < c.calls; ++call)
            ASSERT_EQ(erasers[c.entry](c.width, c.height), 1) << "ended at call " << call + 1;
        const Expected expected = c.picture(seed);
        int wrong = 0, black = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                black += paper.isBlack(x, y);
                const Shade want = expected(x, y);
                if (want != Shade::either && paper.isBlack(x, y) != (want == Shade::black) && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is not " << describe(want);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(black, 0);
        ASSERT_GT(callsToFinish(erasers[c.entry], c.width, c.height), 0);
    }
}

}  // namespace
