/*
 * Checks the colour and font helpers. colorFromHex is driven by a table of inputs, and its
 * expected colours reuse the same constants that the palette test compares against. The palette
 * accessors are checked against fixed RGB values and must return one shared object. Under the
 * VexloTest fixture, a named font that is not installed must resolve to the system family at the
 * requested pixel size and weight.
 */
#include "VexloTest.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "views/SystemFont.h"

#include <QFontInfo>
#include <QFontMetrics>

namespace vexlo::testing {
namespace {

// One row of the hex table: the raw text given to colorFromHex and the colour it must give,
// compared as full RGBA so alpha counts too.
struct HexCase
{
    const char *text;
    QColor expected;
};

class ColorFromHex : public ::testing::TestWithParam<HexCase>
{};

TEST_P(ColorFromHex, ReadsSixHexDigitsAndNeverFails)
{
    const HexCase c = GetParam();
    const QColor color = colorFromHex(QString::fromUtf8(c.text));
    EXPECT_EQ(color.rgba(), c.expected.rgba())
        << c.text << " gave " << color.name(QColor::HexArgb).toStdString();
    EXPECT_EQ(color.alphaF(), 1.0f);
}

const QColor turquoise(0x33, 0xDD, 0xC2);
// This is the expected result for malformed lengths. The test compares rgba() values, so this gray
// built from floats has to round to the same 8-bit channels that colorFromHex produces.
const QColor gray = QColor::fromRgbF(0.5f, 0.5f, 0.5f);

// Partial reads keep the digits read so far as one number, which fills the low bytes. For example,
// "33DXYZ" reads 0x33D, which splits into green 0x03 and blue 0x3D.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColorFromHex,
    ::testing::Values(HexCase{"33DDC2", turquoise}, HexCase{"  #33ddc2\n", turquoise},
                      HexCase{"\t33ddC2 ", turquoise}, HexCase{"00FF00", QColor(0, 255, 0)},
                      HexCase{"000000", QColor(0, 0, 0)},
                      // Wrong lengths give gray, the number sign counted out first.
                      HexCase{"33DDC", gray}, HexCase{"#33DDC2FF", gray}, HexCase{"", gray},
                      HexCase{"#", gray}, HexCase{"##33DDC2", gray},
                      // Reading stops at the first non-hex character.
                      HexCase{"33XYZW", QColor(0, 0, 0x33)},
                      HexCase{"33DXYZ", QColor(0, 0x03, 0x3D)}, HexCase{"G3DDC2", QColor(0, 0, 0)},
                      HexCase{"FA 956", QColor(0, 0, 0xFA)}));

TEST(Palette, ColoursAreTheNamedHexValuesAndShared)
{
    EXPECT_EQ(turquoiseColor(), turquoise);
    EXPECT_EQ(navyColor(), QColor(0x45, 0x54, 0xAC));
    EXPECT_EQ(lightGrayColor(), QColor(0xF3, 0xF3, 0xF3));
    // Comparing addresses requires the accessor to return a reference to one stored colour, not a
    // fresh value on each call.
    EXPECT_EQ(&turquoiseColor(), &turquoiseColor());
}

class FontsTest : public VexloTest
{};

TEST_F(FontsTest, AMissingNamedFontFallsBackToTheSystemFontOfTheSameSizeAndWeight)
{
    // The assertion stops the test if this font happens to be installed, because the fallback path
    // would then not run.
    ASSERT_FALSE(isNamedFontAvailable(FontName::museoSans900));
    const QFont font = namedFont(FontName::museoSans900, 27);
    EXPECT_EQ(font.family(), systemFontFamily());
    EXPECT_EQ(font.pixelSize(), 27);
    EXPECT_EQ(font.weight(), QFont::Black);
    EXPECT_EQ(namedFont(FontName::helveticaNeueLight, 12).weight(), QFont::Light);
    EXPECT_EQ(namedFont(FontName::bloggerSansBold, 18).weight(), QFont::Bold);
}

TEST_F(FontsTest, TheSystemFontIsTheInstalledFamilyWithCyrillic)
{
    // The stand-in must draw Russian texts itself, not through another fallback.
    const QFont font = systemFont(15);
    EXPECT_EQ(QFontInfo(font).family(), systemFontFamily());
    EXPECT_TRUE(QFontMetrics(font).inFont(QChar(0x0416))); // Ж
}

} // namespace
} // namespace vexlo::testing
