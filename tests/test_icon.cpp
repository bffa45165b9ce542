// The game's icon: the drawing in code matches the SVG the PNGs are made from, at any size.
#include <gtest/gtest.h>

#include <regex>

#include "fixture.h"
#include "platform/icon.h"

namespace {

TEST(Icon, CodeDrawsTheRectanglesOfTheSvg) {
    const std::string svg = fixture::readFile(fixture::fs::path(SNAKE3_SOURCE_DIR) / "data" / "snake3.svg");
    ASSERT_NE(svg.find("viewBox=\"0 0 256 256\""), std::string::npos);
    ASSERT_NE(svg.find("<rect width=\"256\" height=\"256\" fill=\"#000\"/>"), std::string::npos);
    ASSERT_NE(svg.find("<g fill=\"#fff\">"), std::string::npos);
    const std::regex rect(R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)"/>)re");
    std::vector<std::vector<int>> inSvg;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator(); ++it) {
        inSvg.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
    }
    std::vector<std::vector<int>> inCode;
    for (const IconRect& r : iconRects()) inCode.push_back({r.x, r.y, r.width, r.height});
    EXPECT_EQ(inSvg, inCode);
}

TEST(Icon, PixelsAreTheCoveredShare) {
    // At 64 pixels every edge falls between pixels: 4 design units each.
    const std::vector<std::uint8_t> at64 = iconPixels(64);
    ASSERT_EQ(at64.size(), 64u * 64u);
    struct Pixel {
        int x, y, grey;
    } const pixels[] = {
        {0, 0, 0},     {3, 30, 0},    {4, 30, 255}, {7, 30, 255}, {8, 30, 0},  {59, 59, 255}, {60, 60, 0},
        {12, 12, 255}, {18, 12, 255}, {19, 12, 0},  {20, 12, 255}, {12, 19, 0}, {15, 46, 255}, {24, 46, 0},
    };
    for (const Pixel& p : pixels) {
        EXPECT_EQ(int{at64[static_cast<std::size_t>(p.y) * 64 + p.x]}, p.grey) << p.x << "," << p.y;
    }
    // At 48 pixels the white area is kept, spread over grey edge pixels.
    long whiteArea = 0;
    for (const IconRect& r : iconRects()) whiteArea += static_cast<long>(r.width) * r.height;
    long sum = 0;
    int greys = 0;
    for (std::uint8_t g : iconPixels(48)) {
        sum += g;
        greys += g != 0 && g != 255;
    }
    EXPECT_NEAR(static_cast<double>(sum) / 255, whiteArea * 48.0 * 48.0 / (256.0 * 256.0), 48 * 48 / 255.0);
    EXPECT_GT(greys, 0);
    EXPECT_TRUE(iconPixels(0).empty());
}

}  // namespace
