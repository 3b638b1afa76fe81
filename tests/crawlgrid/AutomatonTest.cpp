/*
 * Drives single ants and whole colonies across the board and checks positions, cell states and
 * pixels. Settings go into the store first, then a view is made and initCrawlgrid seeds it; tests
 * of single steps overwrite the first ant with place and call moveAnt. A step turns the ant by the
 * DNA entry for its cell's state, advances that state, paints the cell and moves on. The seeding
 * tests instead reset the random generator and compare draws or complete runs, so the number and
 * order of draws matter.
 */
#include "CrawlgridFixture.h"

#include "colors/RandomRule.h"

#include <cstdlib>
#include <cstring>

using namespace saverkit;

namespace {

class Automaton : public CrawlgridTest {
protected:
    // A 1024 x 768 view of 5-pixel cells: 204 x 153 cells, offsets 2 and 1.
    Crawlgrid& makeGridView(bool torus, bool viewAnt = true, int colorNumber = 256)
    {
        // Everything is stored before makeView, because a view takes up the settings when it is
        // created.
        stampStore();
        store()->setInteger(5, "antSize");
        store()->setInteger(1, "antNumber");
        store()->setBool(torus, "torusMode");
        store()->setBool(viewAnt, "viewAnt");
        store()->setInteger(colorNumber, "colorNumber");
        store()->setInteger(3, "colorMode");
        store()->setFloat(1, "startColor.saturation");
        store()->setFloat(1, "startColor.brightness");
        store()->setFloat(1, "endColor.saturation");
        store()->setFloat(1, "endColor.brightness");
        // 204 cells of 5 pixels cover 1020 of 1024, and half of the 4 left over is the offset 2;
        // 153 cells cover 765 of 768, and half of 3 truncates to 1.
        Crawlgrid& view = makeView(1024, 768);
        view.initCrawlgrid();
        return view;
    }

    // Replaces the seeded ant's state. With the whole DNA set to one value the ant turns the same
    // way whatever state its cell has.
    static void place(Ant& ant, int x, int y, int direction, bool turnRight)
    {
        ant.alive = 1;
        ant.x = x;
        ant.y = y;
        ant.direction = direction;
        std::memset(ant.dna, turnRight ? 1 : 0, sizeof ant.dna);
    }

    // Drops the alpha byte, so that black compares equal to 0.
    static std::uint32_t rgb(const Crawlgrid& view, int x, int y) { return view.canvas()->pixelAt(x, y) & 0xFFFFFF; }
};

TEST_F(Automaton, AntsAtTheEdgesStopOrWrap)
{
    struct Case {
        bool torus;
        int x, y, direction;
        bool turnRight;
        bool walks;
        int x2, y2, direction2;
    };
    // Headings 0 to 3 are up, right, down and left, with y growing upwards; a right turn adds 1
    // and a left turn subtracts 1, modulo 4. The turn comes before the step: at (10, 0) with
    // heading 1, a right turn gives 2, and the step down wraps to row 152 on the torus or stops at
    // -1 without it.
    const Case cases[] = {
        {false, 3, 4, 0, true, true, 4, 4, 1},     {false, 0, 10, 0, false, false, -1, 10, 3},
        {true, 0, 10, 0, false, true, 203, 10, 3}, {false, 203, 10, 0, true, false, 204, 10, 1},
        {true, 203, 10, 0, true, true, 0, 10, 1},  {false, 10, 0, 1, true, false, 10, -1, 2},
        {true, 10, 0, 1, true, true, 10, 152, 2},  {false, 10, 152, 3, true, false, 10, 153, 0},
        {true, 10, 152, 3, true, true, 10, 0, 0},
    };
    for (const Case& c : cases) {
        Crawlgrid& view = makeGridView(c.torus);
        Ant& ant = view.ants[0];
        place(ant, c.x, c.y, c.direction, c.turnRight);
        // Read before the move, which changes this cell. The board is stored row by row, so (3, 4)
        // is entry 3 + 4 * 204 = 819.
        const std::uint8_t before = view.board[c.x + c.y * view.width_b];
        EXPECT_EQ(view.moveAnt(&ant), c.walks) << c.x << "," << c.y << (c.torus ? " torus" : "");
        EXPECT_EQ(ant.alive, c.walks ? 1 : 0);
        // A stopped ant keeps the coordinate beyond the edge, such as -1 or 204, so its position
        // is no valid board index.
        EXPECT_EQ(ant.x, c.x2) << c.x << "," << c.y;
        EXPECT_EQ(ant.y, c.y2) << c.x << "," << c.y;
        EXPECT_EQ(ant.direction, c.direction2);
        EXPECT_EQ(view.board[c.x + c.y * view.width_b], before + 1) << "the cell left is advanced";
        // A stopped ant does nothing more.
        if (!c.walks) {
            EXPECT_FALSE(view.moveAnt(&ant));
            EXPECT_EQ(ant.x, c.x2);
        }
        // Destroys the view; the references view and ant must not be used after this.
        dropViews();
    }
}

TEST_F(Automaton, CellIsPaintedAtItsOriginAndTheTorusMarkerAtItsMiddle)
{
    Crawlgrid& view = makeGridView(true);
    Ant& ant = view.ants[0];
    // From cell (3, 3) the ant turns right, up into cell (3, 4).
    place(ant, 3, 3, 3, true);
    view.moveAnt(&ant);
    // Cell (3, 3) starts at 2 + 3 * 5 = 17 and 1 + 3 * 5 = 16 and paints 4 pixels each way, so
    // column 21 is the gap. Cell (3, 4) starts at (17, 21), and its middle is 2 further: (19, 23).
    const std::uint32_t painted = rgb(view, 17, 16);
    EXPECT_NE(painted, 0u);
    EXPECT_EQ(rgb(view, 21, 16), 0u) << "one-pixel gap right of the cell";
    EXPECT_EQ(rgb(view, 19, 23), 0xFFFFFFu) << "marker of cell (3, 4)";
    EXPECT_EQ(rgb(view, 18, 23), 0u);

    // The next step paints cell (3, 4) from (17, 21) over its marker.
    view.moveAnt(&ant);
    // Two rows of the cell in one colour: cells of this size have no shaded bottom edge, unlike
    // those of 6 pixels.
    EXPECT_EQ(rgb(view, 18, 21), rgb(view, 18, 22));
    EXPECT_NE(rgb(view, 18, 21), 0u);
    EXPECT_NE(rgb(view, 19, 23), 0xFFFFFFu);
    EXPECT_EQ(rgb(view, 16, 21), 0u);
}

TEST_F(Automaton, BoundedAntsGetNoMarker)
{
    // viewAnt is on by default here, so the missing marker is due to the torus being off.
    Crawlgrid& view = makeGridView(false);
    Ant& ant = view.ants[0];
    place(ant, 3, 3, 3, true);
    view.moveAnt(&ant);
    EXPECT_EQ(rgb(view, 19, 23), 0u);
}

TEST_F(Automaton, OneColourCirclesATwoByTwoBlock)
{
    Crawlgrid& view = makeGridView(true, false, 1);
    EXPECT_EQ(view.ncolors, 1);
    Ant& ant = view.ants[0];
    place(ant, 10, 10, 0, false);
    // Just entry 0 says right, the others left. With one colour the state goes from 0 to (0 + 1) %
    // 1 = 0, so the ant keeps reading entry 0 and the fifth step repeats the first.
    ant.dna[0] = 1;
    const int path[][2] = {{11, 10}, {11, 9}, {10, 9}, {10, 10}, {11, 10}};
    for (const auto& cell : path) {
        view.moveAnt(&ant);
        EXPECT_EQ(ant.x, cell[0]);
        EXPECT_EQ(ant.y, cell[1]);
    }
    for (int x = 10; x <= 11; ++x)
        for (int y = 9; y <= 10; ++y)
            EXPECT_EQ(view.board[x + y * view.width_b], 0);
}

TEST_F(Automaton, CellStatesCycleThroughTheColourCount)
{
    struct Case {
        int ncolors;
        std::uint8_t state, next;
    };
    // With a count of 0 there is no modulus to take: the state simply wraps as a byte, 255 to 0.
    // With 3, state 2 goes to 0.
    const Case cases[] = {{256, 255, 0}, {0, 255, 0}, {0, 7, 8}, {3, 2, 0}, {3, 1, 2}};
    for (const Case& c : cases) {
        Crawlgrid& view = makeGridView(true, false);
        view.ncolors = c.ncolors;
        Ant& ant = view.ants[0];
        place(ant, 50, 50, 0, true);
        view.board[50 + 50 * view.width_b] = c.state;
        view.moveAnt(&ant);
        EXPECT_EQ(view.board[50 + 50 * view.width_b], c.next) << c.ncolors << " colours, state " << int(c.state);
        dropViews();
    }
}

TEST_F(Automaton, CentredAntsShareTheMiddleCell)
{
    stampStore();
    store()->setInteger(5, "antSize");
    store()->setInteger(6, "antNumber");
    store()->setBool(true, "antsCentered");
    Crawlgrid& view = makeView(1024, 768);
    view.initCrawlgrid();
    for (int i = 0; i < 6; ++i) {
        // 204 / 2 = 102, and 153 / 2 truncates to 76.
        EXPECT_EQ(view.ants[i].x, 102);
        EXPECT_EQ(view.ants[i].y, 76);
    }
}

// The draws of a seeding, in order: the colour map's, then per ant x, y, heading and 256 DNA bytes.
TEST_F(Automaton, SeedingDrawsInTheStatedOrder)
{
    for (bool centred : {false, true}) {
        stampStore();
        store()->setInteger(5, "antSize");
        store()->setInteger(3, "antNumber");
        store()->setInteger(0, "colorMode");
        store()->setInteger(50, "colorNumber");
        store()->setBool(centred, "antsCentered");
        Crawlgrid& view = makeView(1024, 768);
        // Seeded after makeView, directly before the call under test, so that the replay below
        // starts from the same point.
        srandom(1234);
        view.initCrawlgrid();

        srandom(1234);
        unit_random();    // saturation
        unit_random();    // brightness
        random_pick(50);  // rotation
        for (int i = 0; i < 3; ++i) {
            const Ant& ant = view.ants[i];
            // random_pick runs only when the ants are not centred, so the replay also demands that
            // centred ants use up no draws for x and y.
            EXPECT_EQ(ant.x, centred ? 102 : random_pick(204));
            EXPECT_EQ(ant.y, centred ? 76 : random_pick(153));
            EXPECT_EQ(ant.direction, random_pick(4));
            for (int k = 0; k < 256; ++k)
                ASSERT_EQ(ant.dna[k], random_pick(2)) << "ant " << i << " dna " << k;
        }
        dropViews();
    }
}

TEST_F(Automaton, ColonySeededAfterTheSameSeedIsTheSameColony)
{
    for (int mode : {0, 1, 2, 3}) {
        std::vector<std::uint32_t> pictures[2];
        std::vector<std::uint8_t> boards[2];
        for (int run = 0; run < 2; ++run) {
            stampStore();
            store()->setInteger(3, "antSize");
            store()->setInteger(8, "antNumber");
            store()->setInteger(mode, "colorMode");
            store()->setInteger(64, "colorNumber");
            store()->setBool(true, "torusMode");
            store()->setBool(true, "viewAnt");
            store()->setInteger(300, "forceDelay");
            Crawlgrid& view = makeView(120, 90);
            // The first frames must follow the seed directly. The fixture's clock stands still, so
            // both runs also see the same time.
            srandom(77);
            for (int frame = 0; frame < 200; ++frame)
                view.animateOneFrame();
            pictures[run] = pixels(view);
            boards[run].assign(view.board, view.board + view.width_b * view.height_b);
            dropViews();
        }
        EXPECT_EQ(pictures[0], pictures[1]) << "colour mode " << mode;
        EXPECT_EQ(boards[0], boards[1]) << "colour mode " << mode;
        // Two boards left untouched would be equal too; this rules that out.
        EXPECT_NE(boards[0], std::vector<std::uint8_t>(boards[0].size(), 0));
    }
}

}  // namespace
