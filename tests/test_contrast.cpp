// Tests of the CONTRAST colours: the foods' marks and colours as drawn, told apart by shape and under simulated colour blindness.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"
#include "game/board.h"
#include "game/food.h"
#include "game/message_interface.h"
#include "game/snake.h"
#include "screens/help_interface.h"

namespace {

using fixture::win;

// ---- Colour science: sRGB, linear RGB, CIE Lab (D65), CIEDE2000, Machado et al. (2009) ----

using Triple = std::array<double, 3>;
using Matrix = std::array<Triple, 3>;

constexpr double PI = 3.14159265358979323846;

// 0x00BBGGRR to linear RGB, each channel in 0 ... 1.
Triple linearOf(Color c) {
    Triple out{};
    for (int i = 0; i < 3; ++i) {
        const double v = static_cast<double>((c >> (8 * i)) & 0xFF) / 255.0;
        out[static_cast<size_t>(i)] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return out;
}

// WCAG 2.x relative luminance and contrast against black.
double luminance(const Triple& lin) { return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]; }
double contrastOnBlack(Color c) { return (luminance(linearOf(c)) + 0.05) / 0.05; }

Triple labOf(const Triple& lin) {
    const double x = 0.4124564 * lin[0] + 0.3575761 * lin[1] + 0.1804375 * lin[2];
    const double y = 0.2126729 * lin[0] + 0.7151522 * lin[1] + 0.0721750 * lin[2];
    const double z = 0.0193339 * lin[0] + 0.1191920 * lin[1] + 0.9503041 * lin[2];
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double fx = f(x / 0.95047), fy = f(y / 1.0), fz = f(z / 1.08883);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double degrees(double radians) { return radians * 180.0 / PI; }
double radians(double degrees) { return degrees * PI / 180.0; }

// CIEDE2000 with kL = kC = kH = 1 (Sharma, Wu and Dalal's formulation).
double ciede2000(const Triple& lab1, const Triple& lab2) {
    const double c1 = std::hypot(lab1[1], lab1[2]), c2 = std::hypot(lab2[1], lab2[2]);
    const double cMean7 = std::pow((c1 + c2) / 2, 7);
    const double g = 0.5 * (1 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * lab1[1], a2 = (1 + g) * lab2[1];
    const double cp1 = std::hypot(a1, lab1[2]), cp2 = std::hypot(a2, lab2[2]);
    auto hue = [](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        const double h = degrees(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(lab1[2], a1), h2 = hue(lab2[2], a2);
    const double dL = lab2[0] - lab1[0], dC = cp2 - cp1;
    double dh = 0;
    if (cp1 * cp2 != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(radians(dh / 2));
    const double lMean = (lab1[0] + lab2[0]) / 2, cpMean = (cp1 + cp2) / 2;
    double hMean = h1 + h2;
    if (cp1 * cp2 != 0) {
        if (std::fabs(h1 - h2) <= 180) hMean = (h1 + h2) / 2;
        else if (h1 + h2 < 360) hMean = (h1 + h2 + 360) / 2;
        else hMean = (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(radians(hMean - 30)) + 0.24 * std::cos(radians(2 * hMean)) +
                     0.32 * std::cos(radians(3 * hMean + 6)) - 0.20 * std::cos(radians(4 * hMean - 63));
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double cpMean7 = std::pow(cpMean, 7);
    const double rC = 2 * std::sqrt(cpMean7 / (cpMean7 + std::pow(25.0, 7)));
    const double sL = 1 + 0.015 * std::pow(lMean - 50, 2) / std::sqrt(20 + std::pow(lMean - 50, 2));
    const double sC = 1 + 0.045 * cpMean, sH = 1 + 0.015 * cpMean * t;
    const double rT = -std::sin(radians(2 * dTheta)) * rC;
    return std::sqrt(std::pow(dL / sL, 2) + std::pow(dC / sC, 2) + std::pow(dH / sH, 2) +
                     rT * (dC / sC) * (dH / sH));
}

// Machado, Oliveira and Fernandes (2009), severity 1.0, on linear RGB.
struct Deficiency {
    const char* name;
    Matrix m;
};
const Deficiency DEFICIENCIES[] = {
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

// What a viewer with the deficiency sees, as Lab.
Triple seenAs(const Matrix& m, Color c) {
    const Triple lin = linearOf(c);
    Triple out{};
    for (size_t i = 0; i < 3; ++i) {
        const double v = m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2];
        out[i] = std::min(1.0, std::max(0.0, v));
    }
    return labOf(out);
}

std::string hex(Color c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return text;
}

// Pairs from Sharma, Wu and Dalal's CIEDE2000 test data, the large
// differences and the hue-angle corner cases among them.
TEST(ColourScience, Ciede2000MatchesSharmasTestData) {
    struct Pair {
        Triple a, b;
        double want;
    };
    const Pair pairs[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
        {{50.0, 2.49, -0.001}, {50.0, -2.49, 0.0009}, 7.1792},
        {{50.0, 2.49, -0.001}, {50.0, -2.49, 0.0011}, 7.2195},
        {{50.0, -0.001, 2.49}, {50.0, 0.0009, -2.49}, 4.8045},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{50.0, 2.5, 0.0}, {61.0, -5.0, 29.0}, 22.8977},
        {{50.0, 2.5, 0.0}, {56.0, -27.0, -3.0}, 31.9030},
        {{50.0, 2.5, 0.0}, {58.0, 24.0, 15.0}, 19.4535},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
        {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const Pair& p : pairs) {
        EXPECT_NEAR(ciede2000(p.a, p.b), p.want, 5e-5) << p.want;
        EXPECT_NEAR(ciede2000(p.b, p.a), p.want, 5e-5) << p.want << ", the other way";
    }
}

TEST(ColourScience, ConversionsAndSimulationsAgreeWithKnownValues) {
    const Triple white = labOf(linearOf(0xFFFFFF));
    EXPECT_NEAR(white[0], 100.0, 0.01);
    EXPECT_NEAR(white[1], 0.0, 0.01);
    EXPECT_NEAR(white[2], 0.0, 0.01);
    const Triple red = labOf(linearOf(0x0000FF));
    EXPECT_NEAR(red[0], 53.24, 0.01);
    EXPECT_NEAR(red[1], 80.09, 0.01);
    EXPECT_NEAR(red[2], 67.20, 0.01);
    EXPECT_NEAR(contrastOnBlack(0xFFFFFF), 21.0, 1e-9);
    EXPECT_NEAR(contrastOnBlack(0x555555), 2.81, 0.01);  // the classic invisible food
    for (const Deficiency& d : DEFICIENCIES) {
        // Greys are seen as they are; a mistyped matrix would tint them.
        for (Color grey : {0xFFFFFFu, 0x808080u, 0x333333u}) {
            EXPECT_LT(ciede2000(seenAs(d.m, grey), labOf(linearOf(grey))), 0.01) << d.name << " " << hex(grey);
        }
    }
    // The confusion the simulations exist for: light green and yellow (the
    // classic speeding and slow foods) come close for protanopes and
    // deuteranopes, as players report.
    for (const Deficiency& d : {DEFICIENCIES[0], DEFICIENCIES[1]}) {
        EXPECT_LT(ciede2000(seenAs(d.m, 0x55FF55), seenAs(d.m, 0x55FFFF)), 10) << d.name;
    }
}

// ---- What the game draws with the contrast colours ----

// A board cell's side in pixels, and so a food mark's.
constexpr int MARK_SIZE = 5;

// A food's mark as drawn: which of its 25 pixels are lit, and in which colour.
struct Drawn {
    std::array<bool, MARK_SIZE * MARK_SIZE> lit{};
    Color colour = 0;
    std::set<Color> colours;  // every lit colour seen
};

// The square of pixel x pixel blocks with its top-left at (left, top), as
// the canvas holds it; every block must be one colour.
Drawn readMark(int left, int top, int pixel) {
    Drawn d;
    for (int row = 0; row < MARK_SIZE; ++row) {
        for (int column = 0; column < MARK_SIZE; ++column) {
            std::set<Color> block;
            for (int j = 0; j < pixel; ++j) {
                for (int i = 0; i < pixel; ++i) {
                    block.insert(headless::canvasPixel(win(left + column * pixel + i), win(top + row * pixel + j)));
                }
            }
            EXPECT_EQ(block.size(), 1u) << "a block of a mark drawn at " << pixel << "x, row " << row << " column "
                                        << column;
            const Color c = *block.begin();
            if (c != 0) {
                d.lit[static_cast<size_t>(row * MARK_SIZE + column)] = true;
                d.colours.insert(c);
                d.colour = c;
            }
        }
    }
    EXPECT_LE(d.colours.size(), 1u) << "one colour per mark";
    return d;
}

std::string picture(const Drawn& d) {
    std::string out;
    for (int i = 0; i < MARK_SIZE * MARK_SIZE; ++i) {
        out += d.lit[static_cast<size_t>(i)] ? '#' : '.';
        if (i % MARK_SIZE == MARK_SIZE - 1) out += '\n';
    }
    return out;
}

constexpr int FIRST_FOOD = static_cast<int>(CELL_NORMAL_FOOD);
constexpr int KINDS = 6;
const char* const KIND_NAMES[KINDS] = {"normal", "invincible", "poisoned", "speeding", "slow", "invisible"};

class ContrastColours : public fixture::GameTest {
protected:
    ContrastColours() { loadData_ = false; }

    void SetUp() override {
        fixture::GameTest::SetUp();
        fixture::setTestRules(4);
        settings.contrastColours = true;
        resetBoard();
    }

    // Each kind drawn on the board by its food, on cells (10, 20), (13, 20), ...
    std::vector<Drawn> drawnFoods() {
        std::vector<Drawn> foods;
        for (int i = 0; i < KINDS; ++i) {
            auto food = makeFood(FIRST_FOOD + i);
            food->init();
            food->x = 10 + 3 * i;
            food->y = 20;
            food->draw();
            foods.push_back(readMark(6 * food->x - 2, 6 * food->y - 2, 1));
        }
        return foods;
    }
};

TEST_F(ContrastColours, FoodsDifferInShapeAndStayApartForColourBlindPlayers) {
    const std::vector<Drawn> foods = drawnFoods();
    for (int i = 0; i < KINDS; ++i) {
        SCOPED_TRACE(KIND_NAMES[i]);
        ASSERT_EQ(foods[static_cast<size_t>(i)].colours.size(), 1u) << "drawn in one colour";
        EXPECT_GE(contrastOnBlack(foods[static_cast<size_t>(i)].colour), 3.0)
            << hex(foods[static_cast<size_t>(i)].colour);
        // The mark stays within its cell: the 1-pixel gaps around it stay black.
        const int left = 6 * (10 + 3 * i) - 2, top = 6 * 20 - 2;
        for (int k = -1; k <= MARK_SIZE; ++k) {
            for (const auto& [x, y] : {std::pair{left + k, top - 1}, std::pair{left + k, top + MARK_SIZE},
                                       std::pair{left - 1, top + k}, std::pair{left + MARK_SIZE, top + k}}) {
                EXPECT_EQ(headless::canvasPixel(win(x), win(y)), 0u) << x << "," << y;
            }
        }
    }
    for (int i = 0; i < KINDS; ++i) {
        for (int j = i + 1; j < KINDS; ++j) {
            const Drawn& a = foods[static_cast<size_t>(i)];
            const Drawn& b = foods[static_cast<size_t>(j)];
            const std::string pair = std::string(KIND_NAMES[i]) + " and " + KIND_NAMES[j];
            int differing = 0;
            for (size_t p = 0; p < a.lit.size(); ++p) differing += a.lit[p] != b.lit[p];
            EXPECT_GE(differing, 5) << pair << ":\n" << picture(a) << "\n" << picture(b);
            for (const Deficiency& d : DEFICIENCIES) {
                const double difference = ciede2000(seenAs(d.m, a.colour), seenAs(d.m, b.colour));
                EXPECT_GE(difference, 20.0) << pair << " (" << hex(a.colour) << ", " << hex(b.colour)
                                            << ") under " << d.name;
            }
        }
    }
}

// The snake under an effect takes its food's colour; the plain and the dead
// snake keep white and light grey, and the invisible one is painted black,
// which is what the effect is.
TEST_F(ContrastColours, TheSnakesEffectsShowTheirFoodsColours) {
    const std::vector<Drawn> foods = drawnFoods();
    Snake snake;
    snake.init();
    for (int effect = EFFECT_NONE; effect <= EFFECT_DEAD; ++effect) {
        SCOPED_TRACE(effect);
        for (Node* n = snake.head; n != nullptr; n = n->next) {
            n->x = 50;
            n->y = 50;
        }
        snake.effect = effect;
        snake.draw();
        const Drawn body = readMark(6 * 50 - 2, 6 * 50 - 2, 1);
        if (effect == EFFECT_INVISIBLE) {
            EXPECT_TRUE(body.colours.empty());
            continue;
        }
        EXPECT_EQ(std::count(body.lit.begin(), body.lit.end(), true), MARK_SIZE * MARK_SIZE) << "a full square";
        EXPECT_GE(contrastOnBlack(body.colour), 3.0) << hex(body.colour);
        if (effect >= EFFECT_INVINCIBLE && effect < EFFECT_INVISIBLE) {
            EXPECT_EQ(hex(body.colour), hex(foods[static_cast<size_t>(effect)].colour));
        }
    }
    snake.effect = EFFECT_NONE;
    snake.draw();
    EXPECT_EQ(readMark(6 * 50 - 2, 6 * 50 - 2, 1).colour, 0xFFFFFFu);
}

// The panel's legend and the help page's food list show each food's mark
// as the board does, each pixel of it doubled, beside the food's name.
TEST_F(ContrastColours, LegendAndHelpPageShowTheBoardsMarks) {
    const std::vector<Drawn> foods = drawnFoods();
    auto sameMark = [](const Drawn& shown, const Drawn& board) {
        EXPECT_EQ(picture(shown), picture(board));
        EXPECT_EQ(hex(shown.colour), hex(board.colour));
    };

    MessageInterface panel;
    panel.paint();
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(KIND_NAMES[row + 1]);
        const LegendRow& r = LEGEND[row];
        sameMark(readMark(r.swatch.left, r.swatch.top, 2), foods[static_cast<size_t>(row + 1)]);
        // The swatch's last column and row stay black; the name is there.
        for (int k = 0; k <= 10; ++k) {
            EXPECT_EQ(headless::canvasPixel(win(r.swatch.right), win(r.swatch.top + k)), 0u);
            EXPECT_EQ(headless::canvasPixel(win(r.swatch.left + k), win(r.swatch.bottom)), 0u);
        }
        EXPECT_TRUE(fixture::shows(r.name, r.text, TEXT_LEFT));
    }

    clearDevice();
    HelpInterface help;
    help.paint();
    for (int row = 0; row < KINDS; ++row) {
        SCOPED_TRACE(KIND_NAMES[row]);
        const FoodLine& line = FOOD_LINES[row];
        sameMark(readMark(80, line.y, 2), foods[static_cast<size_t>(row)]);
        EXPECT_TRUE(fixture::shows(line.text, Rect{100, line.y - 5, 600, line.y + 15}, TEXT_LEFT));
    }
}

}  // namespace
