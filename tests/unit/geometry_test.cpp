/*
 * Checks the pure layout arithmetic: converting twips to pixels and back, centring one box in
 * another, moving a box into an area, and choosing which monitors get a cover. The first two use
 * plain tests. The other two are tables of named cases, each fed through one parameterised body
 * that compares the function's result with the expectation stored in the case. No state is shared,
 * so cases may run in any order.
 */
#include "logic/geometry.h"

#include <gtest/gtest.h>

namespace holdrim {
namespace {

TEST(Geometry, TwipsBecomePixelsAtTheScreensDpi) {
  EXPECT_EQ(twips_to_pixels(6075, 96), 405);
  EXPECT_EQ(twips_to_pixels(6075, 144), 608);  // 607.5 rounds up
  // 2190 * 120 / 1440 is exactly 182.5. Rounding halves to the even number would give 182, so this
  // line, unlike the 607.5 above, tells the two rules apart.
  EXPECT_EQ(twips_to_pixels(2190, 120), 183);  // 182.5
  EXPECT_DOUBLE_EQ(pixels_to_twips(405, 96), 6075);
}

TEST(Geometry, CentringOverhangsEquallyWhenTheInnerBoxIsLarger) {
  // Half the difference in size on each axis: (1000 - 1400) / 2 = -200 and (800 - 1000) / 2 =
  // -100. A negative offset is kept, not clamped to zero.
  auto o = centre({1000, 800}, {1400, 1000});
  EXPECT_DOUBLE_EQ(o.left, -200);
  EXPECT_DOUBLE_EQ(o.top, -100);
  auto i = centre({1000, 800}, {1335, 1095});
  // -167.5: the half twip must survive, so the offset may not be rounded to a whole number.
  EXPECT_DOUBLE_EQ(i.left, 500 - 667.5);
}

struct InsideCase {
  const char* name;
  Rect inner;
  // The expected move, to be added to the box's position, not the place where it ends up.
  Offset by;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of its raw bytes.
void PrintTo(const InsideCase& c, std::ostream* os) { *os << c.name; }
class BringInside : public testing::TestWithParam<InsideCase> {};

// The work area 0,0 to 1000,800 twips; inner is a title bar 400 wide.
TEST_P(BringInside, MovesTheLeastDistanceThatBringsTheBoxInside) {
  const Offset by = bring_inside(GetParam().inner, {0, 0, 1000, 800});
  EXPECT_DOUBLE_EQ(by.left, GetParam().by.left);
  EXPECT_DOUBLE_EQ(by.top, GetParam().by.top);
}
// Off to the right, the right edge decides: 1000 - 1350 = -350. A box 1200 wide cannot fit in
// 1000, so its left edge goes to 0 and the right one overhangs. Each axis moves on its own:
// far_away goes 90000 right and 800 - 90030 = -89230 up.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BringInside,
    testing::Values(InsideCase{"inside", {100, 100, 500, 130}, {0, 0}},
                    InsideCase{"touching_every_edge_it_can", {600, 770, 1000, 800}, {0, 0}},
                    InsideCase{"above", {100, -29.5, 500, 0.5}, {0, 29.5}},
                    InsideCase{"below", {100, 900, 500, 930}, {0, -130}},
                    InsideCase{"left_and_above", {-300, -50, 100, -20}, {300, 50}},
                    InsideCase{"off_to_the_right", {950, 300, 1350, 330}, {-350, 0}},
                    InsideCase{"wider_goes_to_the_left", {200, 0, 1400, 30}, {-200, 0}},
                    InsideCase{"wider_and_left_of_it", {-500, 0, 700, 30}, {500, 0}},
                    InsideCase{"far_away", {-90000, 90000, -89600, 90030}, {90000, -89230}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CoverCase {
  const char* name;
  std::vector<PixelRect> monitors;
  // Also listed in monitors in every case, so the plan has to leave it out itself.
  PixelRect primary;
  std::vector<PixelRect> covers;
};
void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }

class CoverPlan : public testing::TestWithParam<CoverCase> {};

TEST_P(CoverPlan, EveryMonitorButThePrimaryGetsOneCover) {
  const auto& c = GetParam();
  // Vectors compare element by element, so the covers must also come in the order of the monitors.
  EXPECT_EQ(plan_covers(c.monitors, c.primary), c.covers);
}

// In the mirrored case five entries yield one cover: both copies of the primary and the empty
// rectangle drop out, and the repeated second monitor counts once.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CoverPlan,
    testing::Values(CoverCase{"one_monitor", {{0, 0, 1024, 768}}, {0, 0, 1024, 768}, {}},
                    CoverCase{"side_by_side",
                              {{0, 0, 800, 480}, {800, 0, 1440, 480}},
                              {0, 0, 800, 480},
                              {{800, 0, 1440, 480}}},
                    CoverCase{"one_above",
                              {{0, 0, 1920, 1080}, {0, -1200, 1920, -120}},
                              {0, 0, 1920, 1080},
                              {{0, -1200, 1920, -120}}},
                    CoverCase{"different_sizes_negative_origin",
                              {{-1280, 200, 0, 1224}, {0, 0, 2560, 1440}, {2560, 0, 3840, 720}},
                              {0, 0, 2560, 1440},
                              {{-1280, 200, 0, 1224}, {2560, 0, 3840, 720}}},
                    CoverCase{"mirrored_and_duplicate_monitors",
                              {{0, 0, 1024, 768},
                               {0, 0, 1024, 768},
                               {1024, 0, 2048, 768},
                               {1024, 0, 2048, 768},
                               {0, 0, 0, 0}},
                              {0, 0, 1024, 768},
                              {{1024, 0, 2048, 768}}},
                    // A monitor strictly inside the primary one is covered by
                    // the lock screen; one strictly around it is not.
                    CoverCase{"strictly_inside_the_primary",
                              {{0, 0, 1920, 1080}, {100, 50, 900, 650}},
                              {0, 0, 1920, 1080},
                              {}},
                    CoverCase{"strictly_around_the_primary",
                              {{-200, -100, 2120, 1180}, {0, 0, 1920, 1080}},
                              {0, 0, 1920, 1080},
                              {{-200, -100, 2120, 1180}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace holdrim
